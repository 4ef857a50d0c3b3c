// The viewer's scaled drawing of a picture gives the same pixels as one smoothed drawImage of
// the same rectangles: downscaled (slightly and four times) and upscaled, panned, unscaled,
// with transparency, tall enough to be drawn in bands, under a clip and on a moved or scaled
// painter.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>
#include <tuple>

#include "PictureDraw.h"

namespace {

// The colours change from pixel to pixel, so a shift of a row or column or a seam between bands
// alters the result; a plain fill would hide it.
QImage Picture(QSize size, bool alpha) {
  QImage picture(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const int a = alpha ? (x * 3 + y) % 256 : 255;
      // setPixel stores the value as given, so the premultiplied format needs colours already
      // multiplied by their alpha. With alpha 255 this changes nothing, and the opaque format can
      // share the code.
      picture.setPixel(
          x, y,
          qPremultiply(qRgba((x * 7 + y) & 255, (y * 5 + (x >> 2)) & 255, ((x ^ y) * 3) & 255, a)));
    }
  return picture;
}

// A window's buffer with a pattern under the picture, then the drawing.
QImage Drawn(QSize window, const std::function<void(QPainter&)>& draw) {
  // The pattern underneath makes blending of transparent pixels visible and shows any pixel drawn
  // outside the expected area.
  QImage target(window, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < window.height(); ++y)
    for (int x = 0; x < window.width(); ++x)
      target.setPixel(x, y, qRgb((x * 11) & 255, (y * 13) & 255, 90));
  QPainter painter(&target);
  draw(painter);
  painter.end();
  return target;
}

// Each case is drawn twice on equal backgrounds, by DrawScaledPicture and by one plain drawImage,
// and the two images must match exactly, with no tolerance.
TEST(PictureDraw, DrawsTheSamePixelsAsOneSmoothedDrawing) {
  struct Case {
    const char* name;
    QSize picture;
    bool alpha;
    QRect display;
    QRect source;
    QRegion clip;      // empty: none
    QPoint translate;  // the painter's move
    qreal scale = 1;   // the painter's scale
  };
  const QSize window(620, 460);
  // The heights 64 and 65 stand for one full band and a band with a single row left over. In the
  // far-corner case the source ends exactly at the picture's edge: 595 + 305 = 900 and 495 + 205 =
  // 700.
  const Case cases[] = {
      {"fitted downscale", {480, 360}, false, {38, 45, 464, 348}, {0, 0, 480, 360}, {}, {}},
      {"strong downscale", {2400, 1600}, false, {10, 45, 600, 400}, {0, 0, 2400, 1600}, {}, {}},
      {"zoomed upscale", {200, 150}, false, {5, 45, 610, 410}, {20, 10, 135, 100}, {}, {}},
      {"zoomed and panned to the far corner",
       {900, 700},
       false,
       {5, 45, 610, 410},
       {595, 495, 305, 205},
       {},
       {}},
      {"unscaled", {300, 200}, false, {160, 130, 300, 200}, {0, 0, 300, 200}, {}, {}},
      {"transparency", {480, 360}, true, {38, 45, 464, 348}, {0, 0, 480, 360}, {}, {}},
      {"one band", {80, 60}, false, {40, 45, 200, 64}, {0, 0, 80, 60}, {}, {}},
      {"a band and a row", {80, 60}, true, {40, 45, 200, 65}, {0, 0, 80, 60}, {}, {}},
      {"under a clip",
       {480, 360},
       true,
       {38, 45, 464, 348},
       {0, 0, 480, 360},
       QRegion(50, 100, 300, 131) + QRegion(200, 90, 40, 300),
       {}},
      {"moved painter", {480, 360}, false, {8, 15, 464, 348}, {0, 0, 480, 360}, {}, {30, 30}},
      {"scaled painter", {480, 360}, true, {10, 10, 300, 200}, {0, 0, 480, 360}, {}, {}, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage picture = Picture(c.picture, c.alpha);
    // Both drawings get the same painter state. The move comes before the scale, so it is not
    // scaled itself: the moved case turns (8, 15) into (38, 45), the place of the fitted
    // downscale.
    const auto prepare = [&](QPainter& dc) {
      dc.translate(c.translate);
      dc.scale(c.scale, c.scale);
      if (!c.clip.isEmpty()) dc.setClipRegion(c.clip);
    };
    const QImage banded = Drawn(window, [&](QPainter& dc) {
      prepare(dc);
      DrawScaledPicture(dc, c.display, picture, c.source);
    });
    const QImage plain = Drawn(window, [&](QPainter& dc) {
      prepare(dc);
      // Smoothing is switched on for the reference alone, so DrawScaledPicture has to arrange its
      // own.
      dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
      dc.drawImage(QRectF(c.display), picture, QRectF(c.source));
    });
    EXPECT_EQ(banded, plain);
    // The picture was drawn at all.
    EXPECT_NE(banded, Drawn(window, [](QPainter&) {}));
  }
}

// Each case empties one input, the display, the source or the picture, and keeps the other two
// usable. The background must then come back unchanged.
TEST(PictureDraw, NothingIsDrawnWithoutAPictureOrARectangle) {
  const QImage picture = Picture({40, 30}, false);
  const QImage untouched = Drawn({100, 100}, [](QPainter&) {});
  for (const auto& [display, source, image] :
       {std::tuple{QRect(), QRect(0, 0, 40, 30), picture},
        std::tuple{QRect(10, 10, 50, 50), QRect(), picture},
        std::tuple{QRect(10, 10, 50, 50), QRect(0, 0, 40, 30), QImage()}})
    EXPECT_EQ(
        Drawn({100, 100}, [&](QPainter& dc) { DrawScaledPicture(dc, display, image, source); }),
        untouched);
}

}  // namespace
