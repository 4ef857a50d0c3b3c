// The kept skin strip: the same pixels as the strip drawn from the skin picture, drawn again
// only for a new size, another picture or changed pixels; a part the caller covers is left
// as it was.

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <QPainter>

#include "SkinDraw.h"
#include "SkinStripCache.h"

namespace {

// A 60 x 40 skin picture whose corners, edges and centre differ, half transparent in places.
QImage SkinPicture(int shade) {
  QImage picture(60, 40, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgba((x * 4 + shade) & 255, (y * 6) & 255, (x ^ y) * 3 & 255,
                                   (x + y) % 3 ? 255 : 128));
  return picture;
}

// What an opaque skinned window's buffer shows after the strip: black, then the pieces.
QImage Painted(const QSize& size, const std::function<void(QPainter*)>& draw) {
  QImage target(size, QImage::Format_RGB32);
  target.fill(Qt::black);
  QPainter painter(&target);
  draw(&painter);
  painter.end();
  return target;
}

TEST(SkinStripCache, KeepsTheStripsPixelsAndDrawsItAgainOnlyWhenSomethingChanged) {
  QImage skin = SkinPicture(0);
  const QImage other = SkinPicture(90);
  SkinStripCache cache;
  struct Step {
    const char* name;
    QSize size;
    const QImage* picture;
    bool changePixels;  // the skin picture is edited before the step
    int renders;        // the cache's renders after the step
  };
  const std::vector<Step> steps = {
      {"first paint", {200, 120}, &skin, false, 1},
      {"same again", {200, 120}, &skin, false, 1},
      {"wider", {331, 120}, &skin, false, 2},
      {"smaller than the picture", {40, 30}, &skin, false, 3},
      {"another picture", {40, 30}, &other, false, 4},
      {"the first picture's pixels changed", {40, 30}, &skin, true, 5},
      {"same again after the change", {40, 30}, &skin, false, 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.changePixels) skin.setPixel(30, 20, qRgba(1, 2, 3, 255));
    const QImage kept = Painted(step.size, [&](QPainter* dc) {
      cache.Draw(dc, step.size, step.picture, 60, 40, 10, 12, 14, 8);
    });
    const QImage drawn = Painted(step.size, [&](QPainter* dc) {
      DrawSlicePieces(dc, *step.picture,
                      ComputeSkinStripPieces(step.size.width(), step.size.height(), 60, 40, 10,
                                             12, 14, 8),
                      false);
    });
    EXPECT_EQ(kept, drawn);
    EXPECT_EQ(cache.Renders(), step.renders);
  }
  // Nothing to draw from: nothing drawn, the painter left as it was.
  const QImage blank = Painted({50, 50}, [&](QPainter* dc) {
    cache.Draw(dc, {50, 50}, nullptr, 60, 40, 10, 12, 14, 8);
  });
  EXPECT_EQ(blank.pixel(25, 25), qRgb(0, 0, 0));
  EXPECT_EQ(cache.Renders(), 5);
}

TEST(SkinStripCache, LeavesTheCoveredPartAsItWasAndDrawsTheRest) {
  const QImage skin = SkinPicture(0);
  const QSize size(200, 120);
  const QImage whole = Painted(size, [&](QPainter* dc) {
    SkinStripCache().Draw(dc, size, &skin, 60, 40, 10, 12, 14, 8);
  });
  const struct {
    const char* name;
    QRect covered;
  } cases[] = {
      {"inside", {38, 45, 124, 60}},
      {"one pixel", {5, 5, 1, 1}},
      {"touching every edge", {0, 0, 200, 120}},
      {"along the left and top edges", {0, 0, 50, 30}},
      {"along the right and bottom edges", {150, 90, 50, 30}},
      {"partly outside", {180, -20, 60, 200}},
      {"outside", {300, 300, 20, 20}},
      {"empty", {}},
  };
  SkinStripCache cache;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage drawn = Painted(size, [&](QPainter* dc) {
      cache.Draw(dc, size, &skin, 60, 40, 10, 12, 14, 8, c.covered);
    });
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        const QRgb expected = c.covered.contains(x, y) ? qRgb(0, 0, 0) : whole.pixel(x, y);
        ASSERT_EQ(drawn.pixel(x, y), expected) << x << "," << y;
      }
  }
  EXPECT_EQ(cache.Renders(), 1);
}

}  // namespace
