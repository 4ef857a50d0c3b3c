#pragma once
// The message of the group-created prompt: wrapped character by character at 268 pixels, and
// placed by its number of lines (one line at y 75; two at 65 and 83; three at 55, 73 and 91;
// four or more: 50, 68, 86 and 104, ending 15 pixels before the right edge, the fourth 35
// pixels before it when more lines follow, which are not drawn). Pure functions.

#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <vector>

inline constexpr int kPromptWrapWidth = 268;

std::vector<QString> WrapPromptText(const QString& text, const QFontMetrics& metrics,
                                    int maxWidth = kPromptWrapWidth);

// The rectangles of the lines drawn (at most four), from x 82, 16 pixels high, for a prompt
// of the width.
std::vector<QRect> PromptLineRects(int lineCount, int width);
