#pragma once
// The lines of a short notice: its text cut into paragraphs at every line feed (empty ones
// dropped), each paragraph wrapped to a pixel width character by character, a character that
// would make the line wider starting the next line. The width of a character comes from the
// caller (the font's metrics in the windows), so the wrapping does not hang on one font.

#include <QString>
#include <QStringList>

#include <functional>

using CharWidth = std::function<int(const QString& character)>;

// Appends the lines of text wrapped to width to lines; a surrogate pair is one character.
void WrapTextToWidth(const QString& text, QStringList& lines, int width,
                     const CharWidth& charWidth);

// The top of the first of several lines drawn in a notice bubble: 62 for two lines, 58 for
// three, 52 for four or more (each line 16 pixels below the one before).
int NoticeLinesTop(int count);
