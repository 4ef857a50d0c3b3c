#pragma once
// Breaking text into lines that fit a width.

#include <QFontMetrics>
#include <QString>
#include <QStringList>

// Appends the lines of text to lines: measured character by character, a line ends before
// the first character whose accumulated width would exceed widthLimit, and that character
// starts the next line. A line holds at least one character, so a character wider than the
// limit gets a line of its own. The last non-empty line is appended last; an empty text
// appends nothing.
void WrapTextToWidth(const QString& text, QStringList& lines, int widthLimit,
                     const QFontMetrics& metrics);
// The same for the wrapped labels of the windows, where closing punctuation ("。", "，", "！",
// ")" ...) never starts a line: the character before it moves to the next line with it.
void WrapLabelText(const QString& text, QStringList& lines, int widthLimit,
                   const QFontMetrics& metrics);
