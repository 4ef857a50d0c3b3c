#include "PictureDraw.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Below the raster engine's 96 rows per hand-off.
constexpr int kBandRows = 64;

bool MovesByWholePixels(const QTransform& transform) {
  return transform.type() <= QTransform::TxTranslate &&
         transform.dx() == std::floor(transform.dx()) &&
         transform.dy() == std::floor(transform.dy());
}

}  // namespace

void DrawScaledPicture(QPainter& dc, const QRect& display, const QImage& picture,
                       const QRect& source) {
  if (display.isEmpty() || source.isEmpty() || picture.isNull()) return;
  dc.save();
  dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF target(display);
  const QRectF from(source);
  if (display.size() == source.size() || display.height() <= kBandRows ||
      !MovesByWholePixels(dc.deviceTransform())) {
    dc.drawImage(target, picture, from);
  } else {
    // Every band draws the whole mapping, clipped to its rows, so each pixel is sampled
    // exactly as in one drawing.
    for (int top = display.top(); top <= display.bottom(); top += kBandRows) {
      dc.save();
      dc.setClipRect(QRect(display.left(), top, display.width(),
                           std::min(kBandRows, display.bottom() + 1 - top)),
                     Qt::IntersectClip);
      dc.drawImage(target, picture, from);
      dc.restore();
    }
  }
  dc.restore();
}
