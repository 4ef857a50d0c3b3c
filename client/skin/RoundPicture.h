#pragma once
// Pictures of people and groups are shown round in every list, card and pop-up.

#include <QImage>
#include <QPainter>
#include <QRect>

// The picture scaled into dest and cut to the circle inscribed in it; a null picture draws
// nothing.
void DrawRoundPicture(QPainter* dc, const QRect& dest, const QImage& picture);
