#pragma once
// The full-size viewer's drawing of a picture scaled into its display rectangle.

#include <QImage>
#include <QPainter>
#include <QRect>

// Draws the source rectangle of picture scaled into display with smoothing: the same pixels
// as one QPainter::drawImage with SmoothPixmapTransform; nothing for an empty rectangle or a
// null picture. On a painter that only moves by whole pixels a stretched picture is drawn in
// bands of rows on the calling thread: Qt's raster engine (6.4) hands a stretched fill of 96
// rows or more to the process's thread pool and waits for it, and at a window's sizes the
// hand-off costs more than it saves (a 480 x 360 picture into 464 x 348: 0.27-0.41 ms handed
// off, 0.25 ms in bands, on a loaded machine; 1900 x 1000: 2.2-3.0 ms either way).
void DrawScaledPicture(QPainter& dc, const QRect& display, const QImage& picture,
                       const QRect& source);
