#pragma once
// The percentage of a progress bar, drawn over the bar: the part over the empty track in the
// text colour, the part over the done part in whichever of the text colour and white stands
// out more from the done part's colour, so that the figure reads on a dark fill as on a light
// one. Every progress bar of the program draws its figure so.

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>

// The colour the figure takes over a fill of the given colour.
QColor FigureColourOnFill(const QColor& fill, const QColor& text);

// Draws figure in rect (Qt alignment flags, one line, cut with an ellipsis when too wide);
// done is the rectangle of the done part, fill its colour.
void DrawProgressFigure(QPainter* dc, const QRect& rect, int alignment, const QString& figure,
                        const QRect& done, const QColor& fill, const QColor& text);
