/*
 * Turns a client size and a picture size into the rectangle to paint and the part of the picture
 * to paint there. FitPicture centres a picture that fits and otherwise either shrinks it whole or
 * cuts a source out of it. PanSource and FitPicture's zoom branch both end in ClampSource, so a
 * moved or resized source stays at the picture's edges. Nothing is stored here: the caller passes
 * the current source and zoom in each time.
 */
#include "PictureFit.h"

#include <algorithm>
#include <cstdint>

#include "Percentage.h"

namespace {

constexpr int kSide = 5;
constexpr int kTop = 45;

// The product is taken in 64 bits because a side times a percentage or another side can exceed an
// int. A zero denominator gives 0.
int Scaled(int value, int numerator, int denominator) {
  return denominator == 0 ? 0 : int(std::int64_t(value) * numerator / denominator);
}

}  // namespace

PictureFit FitPicture(FitMode mode, QSize client, QSize picture, int zoom, const QRect& source) {
  const int W = client.width();
  const int H = client.height();
  // QRect's corner points are inclusive, hence the extra -1: an 800 x 600 client gives an area of
  // 790 x 550.
  const QRect area(QPoint(kSide, kTop), QPoint(W - kSide - 1, H - kSide - 1));
  int w = picture.width();
  int h = picture.height();
  if (mode == FitMode::kZoom) {
    w = Scaled(w, zoom, 100);
    h = Scaled(h, zoom, 100);
  }
  PictureFit fit{QRect(), mode == FitMode::kZoom ? source : QRect(QPoint(0, 0), picture)};
  const int centredLeft = (W - w) / 2;
  const int centredTop = (H - kSide - h - kTop) / 2 + kTop;
  if (w <= W - 2 * kSide && h <= H - kTop - kSide) {
    fit.display = QRect(centredLeft, centredTop, w, h);
    if (mode == FitMode::kZoom) fit.source = QRect(QPoint(0, 0), picture);
    return fit;
  }
  const int areaW = area.width();
  const int areaH = area.height();
  if (mode == FitMode::kFit) {
    // The side that overshoots more fills the area. For 1600 x 800 in 790 x 550 the width does
    // (2.03 against 1.45), so the height becomes 800 * 790 / 1600 = 395.
    if (float(h) / float(areaH) <= float(w) / float(areaW)) {
      const int shownH = Scaled(h, areaW, w);
      fit.display = QRect(area.left(), area.top() + (areaH - shownH) / 2, areaW, shownH);
    } else {
      const int shownW = Scaled(w, areaH, h);
      fit.display = QRect((W - shownW) / 2, area.top(), shownW, areaH);
    }
    return fit;
  }
  // Zoom mode, larger than the area in at least one direction.
  QRect display;
  QRect src = source;
  if (w <= areaW) {
    // setLeft keeps the right edge and so changes the width; the width must be set after it.
    display.setLeft(centredLeft);
    display.setWidth(w);
    src.setLeft(0);
    src.setWidth(picture.width());
  } else {
    display.setLeft(area.left());
    display.setWidth(areaW);
    // The source is measured in unzoomed pixels: 1000 wide at 200% in an area of 790 shows 1000 *
    // 790 / 2000 = 395 of them.
    const int width = Scaled(picture.width(), areaW, w);
    src.setWidth(width);
  }
  if (h <= areaH) {
    display.setTop(centredTop);
    display.setHeight(h);
    src.setTop(0);
    src.setHeight(picture.height());
  } else {
    display.setTop(area.top());
    display.setHeight(areaH);
    src.setHeight(Scaled(picture.height(), areaH, h));
  }
  fit.display = display;
  // Zooming out widens the source from its old origin, which can push it past the picture's edge.
  fit.source = ClampSource(src, picture);
  return fit;
}

int FittedZoom(const QRect& display, QSize client, QSize picture) {
  if (picture.width() <= 0 || picture.height() <= 0) return 100;
  if (display.width() == client.width() - 2 * kSide)
    return PercentOf(display.width(), picture.width());
  return PercentOf(display.height(), picture.height());
}

QRect ClampSource(const QRect& source, QSize picture) {
  QRect clamped = source;
  // The moves keep the size. The origin is corrected last, so a source larger than the picture
  // starts at 0.
  if (clamped.right() >= picture.width()) clamped.moveRight(picture.width() - 1);
  if (clamped.bottom() >= picture.height()) clamped.moveBottom(picture.height() - 1);
  if (clamped.left() < 0) clamped.moveLeft(0);
  if (clamped.top() < 0) clamped.moveTop(0);
  return clamped;
}

QRect PanSource(const QRect& source, QPoint from, QPoint to, QSize picture) {
  // Dragging right by 10 moves the source left by 10.
  return ClampSource(source.translated(from - to), picture);
}

int ZoomedIn(int zoom) {
  return zoom < kMaxZoom ? std::min(zoom + kZoomStep, kMaxZoom) : zoom;
}

int ZoomedOut(int zoom) {
  return zoom > kMinZoom ? std::max(zoom - kZoomStep, kMinZoom) : zoom;
}
