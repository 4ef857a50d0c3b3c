// Round pictures: drawn from the kept round forms, the same pixels as the picture drawn under a
// clip to the circle; a form made again only for another picture, size, ratio or tone.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "PictureHelpers.h"
#include "RoundPicture.h"
#include "RoundPictureCache.h"

namespace {

// A picture whose pixels all differ in colour, half transparent in a band when asked.
QImage Picture(int width, int height, bool translucent, int shade = 0) {
  QImage picture(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, qRgba((x * 5 + shade) & 255, (y * 7) & 255, ((x ^ y) * 3) & 255,
                                   translucent && (x + y) % 20 < 8 ? 110 : 255));
  return picture;
}

// The picture drawn as the lists drew it before the forms were kept: scaled into dest under
// an antialiased clip to the inscribed circle.
void DrawClipped(QPainter& dc, const QRect& dest, const QImage& picture) {
  QPainterPath round;
  round.addEllipse(QRectF(dest));
  dc.save();
  dc.setRenderHint(QPainter::Antialiasing);
  dc.setRenderHint(QPainter::SmoothPixmapTransform);
  dc.setClipPath(round, Qt::IntersectClip);
  dc.drawImage(dest, picture);
  dc.restore();
}

QImage Ground(const QColor& colour) {
  QImage target(90, 80, QImage::Format_ARGB32_Premultiplied);
  target.fill(colour);
  return target;
}

// The largest difference of one channel between two images of the same size.
int LargestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return largest;
}

TEST(RoundPicture, KeptFormsDrawTheSamePixelsAsThePictureUnderAClipToTheCircle) {
  struct Case {
    const char* name;
    QImage picture;
    QRect dest;
    PictureTone tone;
    QColor ground;
  };
  const std::vector<Case> cases = {
      {"tree avatar, 60 to 38", Picture(60, 60, false), {26, 4, 38, 38}, PictureTone::kColour,
       Qt::white},
      {"grey avatar on a dark row", Picture(60, 60, false), {26, 4, 38, 38}, PictureTone::kGrey,
       QColor(30, 40, 50)},
      {"translucent picture", Picture(60, 60, true), {10, 10, 38, 38}, PictureTone::kColour,
       QColor(200, 230, 255)},
      {"pop-up icon, 60 to 20", Picture(60, 60, false), {3, 5, 20, 20}, PictureTone::kColour,
       Qt::white},
      {"wide picture in an oval", Picture(100, 50, false), {0, 0, 45, 30}, PictureTone::kColour,
       Qt::white},
      {"same size, no scaling", Picture(40, 40, true), {7, 9, 40, 40}, PictureTone::kGrey,
       Qt::black},
      {"enlarged", Picture(20, 20, false), {30, 20, 50, 50}, PictureTone::kColour, Qt::white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoundPictureCache::Instance().Clear();
    QImage expected = Ground(c.ground);
    {
      QPainter dc(&expected);
      DrawClipped(dc, c.dest,
                  c.tone == PictureTone::kGrey ? MakeBitmapGray(c.picture) : c.picture);
    }
    for (int paint = 0; paint < 2; ++paint) {  // made, then drawn from the kept form
      QImage drawn = Ground(c.ground);
      {
        QPainter dc(&drawn);
        DrawRoundPicture(&dc, c.dest, c.picture, c.tone);
      }
      EXPECT_LE(LargestDifference(drawn, expected), 1) << "paint " << paint;
      // The corners of the square stay the ground.
      EXPECT_EQ(drawn.pixel(c.dest.topLeft()), Ground(c.ground).pixel(0, 0));
      EXPECT_EQ(drawn.pixel(c.dest.bottomRight()), Ground(c.ground).pixel(0, 0));
    }
    EXPECT_EQ(RoundPictureCache::Instance().Size(), 1u);
  }
}

TEST(RoundPicture, APainterThatScalesDrawsUnderTheClipAndKeepsNoForm) {
  RoundPictureCache::Instance().Clear();
  const QImage picture = Picture(60, 60, false);
  QImage expected = Ground(Qt::white), drawn = Ground(Qt::white);
  for (QImage* target : {&expected, &drawn}) {
    QPainter dc(target);
    dc.scale(1.5, 1.5);
    if (target == &expected)
      DrawClipped(dc, {4, 4, 38, 38}, picture);
    else
      DrawRoundPicture(&dc, {4, 4, 38, 38}, picture);
  }
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(RoundPictureCache::Instance().Size(), 0u);
}

TEST(RoundPictureCache, MakesAFormOncePerPictureSizeRatioAndToneAndDropsTheLeastRecent) {
  QImage first = Picture(60, 60, false);
  const QImage second = Picture(60, 60, false, 99);
  const QImage third = Picture(60, 60, true);
  RoundPictureCache cache(3);
  struct Step {
    const char* name;
    const QImage* picture;
    QSize size;
    qreal ratio;
    PictureTone tone;
    bool changePixels;  // the first picture is edited before the step
    int sameAs;         // the earlier step whose kept form is drawn; -1: a new form is made
    std::size_t kept;
  };
  const QSize small(38, 38);
  const std::vector<Step> steps = {
      {"first", &first, small, 1, PictureTone::kColour, false, -1, 1},
      {"again", &first, small, 1, PictureTone::kColour, false, 0, 1},
      {"another size", &first, {60, 60}, 1, PictureTone::kColour, false, -1, 2},
      {"another ratio", &first, small, 2, PictureTone::kColour, false, -1, 3},
      {"first again, the most recent now", &first, small, 1, PictureTone::kColour, false, 0, 3},
      {"grey: the least recent (another size) leaves", &first, small, 1, PictureTone::kGrey,
       false, -1, 3},
      {"first again, still kept", &first, small, 1, PictureTone::kColour, false, 0, 3},
      {"another size again, made anew", &first, {60, 60}, 1, PictureTone::kColour, false, -1,
       3},
      {"another picture", &second, small, 1, PictureTone::kColour, false, -1, 3},
      {"changed pixels", &first, small, 1, PictureTone::kColour, true, -1, 3},
      {"a third picture", &third, small, 1, PictureTone::kColour, false, -1, 3},
  };
  std::vector<qint64> forms;  // the form of each step
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.changePixels) first.setPixel(30, 30, qRgba(1, 2, 3, 255));
    const QImage form = cache.RoundForm(*step.picture, step.size, step.ratio, step.tone);
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form.size(), (QSizeF(step.size) * step.ratio).toSize());
    EXPECT_EQ(form.devicePixelRatio(), step.ratio);
    if (step.sameAs >= 0) {
      EXPECT_EQ(form.cacheKey(), forms[static_cast<std::size_t>(step.sameAs)]);
    } else {
      EXPECT_EQ(std::count(forms.begin(), forms.end(), form.cacheKey()), 0);
    }
    EXPECT_EQ(cache.Size(), step.kept);
    forms.push_back(form.cacheKey());
  }
  EXPECT_TRUE(cache.RoundForm(QImage(), small, 1, PictureTone::kColour).isNull());
  EXPECT_TRUE(cache.RoundForm(first, QSize(0, 38), 1, PictureTone::kColour).isNull());
  cache.SetCapacity(1);
  EXPECT_EQ(cache.Size(), 1u);
}

}  // namespace
