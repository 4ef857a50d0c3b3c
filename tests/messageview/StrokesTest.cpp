// The annotation strokes: their point rules, hit tests, geometry changes and what they paint.

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

#include "HStrokeEllipse.h"
#include "HStrokeLine.h"
#include "HStrokePencil.h"
#include "HStrokePoly.h"
#include "HStrokeRect.h"
#include "HStrokeSelect.h"
#include "HStrokeText.h"

namespace {

// RGB32 pixels read back with full alpha, just as qRgb builds them, so tests can compare them
// directly.
QImage WhiteCanvas(int w = 120, int h = 80) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Counts exact matches and ignores alpha. Pixels blended by smoothing do not count.
int CountColour(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
  return count;
}

// Goes through AddPoint, so the stroke's own point rule applies: four points given to an
// HStrokeRect leave two.
template <class T>
std::unique_ptr<T> Make(std::initializer_list<QPoint> points, int penWidth = 1) {
  auto stroke = std::make_unique<T>();
  stroke->m_nPenWidth = penWidth;
  for (const QPoint& p : points)
    stroke->AddPoint(p.x(), p.y());
  return stroke;
}

}  // namespace

TEST(Strokes, TypeCodesDefaultsAndTrackerKinds) {
  // The type code and the tracker kind are separate numbers: the poly stroke is type 2 with kind
  // 4, and the text stroke is type 5 with kind 1.
  const struct {
    std::unique_ptr<HStroke> stroke;
    int type;
    int kind;
  } cases[] = {
      {std::make_unique<HStrokeLine>(), 1, 1},    {std::make_unique<HStrokePoly>(), 2, 4},
      {std::make_unique<HStrokeEllipse>(), 3, 3}, {std::make_unique<HStrokeRect>(), 4, 4},
      {std::make_unique<HStrokeText>(), 5, 1},    {std::make_unique<HStrokeSelect>(), 6, 4},
      {std::make_unique<HStrokePencil>(), 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.stroke->m_nType, c.type);
    EXPECT_EQ(c.stroke->m_tracker.m_nKind, c.kind);
    EXPECT_EQ(c.stroke->m_nPenStyle, 0);
    EXPECT_EQ(c.stroke->m_nPenWidth, 1);
    EXPECT_EQ(c.stroke->m_nFontHeight, 12);
    EXPECT_EQ(c.stroke->m_crColor, RGB(255, 0, 0));
    EXPECT_FALSE(c.stroke->m_bHidden);
    // Cloning goes through the base class, and the copy must still carry the code of its concrete
    // type.
    EXPECT_EQ(c.stroke->Clone()->m_nType, c.type);
  }
}

// The first point stays and each later one replaces the second, so (1,1), (5,5), (9,9), (7,3) ends
// as (1,1) and (7,3).
TEST(Strokes, LineFamilyKeepsTwoPointsAndOthersAppend) {
  auto line = Make<HStrokeRect>({{1, 1}, {5, 5}, {9, 9}, {7, 3}});
  ASSERT_EQ(line->m_points.size(), 2u);
  EXPECT_EQ(line->m_points[1], QPoint(7, 3));
  auto poly = Make<HStrokePoly>({{1, 1}, {5, 5}, {9, 9}});
  EXPECT_EQ(poly->m_points.size(), 3u);
}

TEST(Strokes, ArrowHeadIsNeverLongerThanTheArrow) {
  const struct {
    QPoint from, tip;
    bool made;
    QPoint wing1, wing2;
  } cases[] = {
      // Head size 12 at 15 degrees: cos 0.9659, sin 0.2588.
      {{0, 0}, {100, 0}, true, {88, 3}, {88, -3}},
      {{0, 0}, {6, 0}, true, {0, 1}, {0, -1}},  // head as long as the arrow
      {{0, 0}, {0, 100}, true, {-3, 88}, {3, 88}},
      {{5, 5}, {5, 5}, false, {}, {}},  // the two points coincide: no head
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tip.x() << "," << c.tip.y());
    QPoint w1, w2;
    ASSERT_EQ(HStrokeLine::ArrowWings(c.from, c.tip, w1, w2), c.made);
    // Without a head there are no wings to compare.
    if (!c.made) continue;
    EXPECT_EQ(w1, c.wing1);
    EXPECT_EQ(w2, c.wing2);
  }
}

// A rectangle is hit on a band inside its border: with the left edge at 10, x 14 hits and 15 does
// not. The right and bottom edges are outside, so (49,39) hits and (50,39) does not. An ellipse is
// hit near its curve, not in its middle, and a poly stroke on a point it holds, not one pixel
// beside it.
TEST(Strokes, HitTestTable) {
  auto horizontal = Make<HStrokeLine>({{10, 20}, {60, 20}}, 1);
  auto vertical = Make<HStrokeLine>({{30, 0}, {30, 60}}, 3);
  auto rect = Make<HStrokeRect>({{10, 10}, {50, 40}});
  auto reversedRect = Make<HStrokeRect>({{50, 40}, {10, 10}});
  auto ellipse = Make<HStrokeEllipse>({{0, 0}, {40, 20}}, 1);
  auto poly = Make<HStrokePoly>({{1, 1}, {8, 3}, {4, 9}});
  auto pencil = Make<HStrokePencil>({{1, 1}, {8, 3}});
  // The table borrows the strokes; the unique pointers above own them and outlive it.
  const struct {
    const HStroke* stroke;
    QPoint pt;
    bool hit;
  } cases[] = {
      {horizontal.get(), {30, 20}, true},    {horizontal.get(), {30, 21}, false},
      {horizontal.get(), {10, 20}, false},  // strictly between the ends
      {horizontal.get(), {59, 20}, true},    {vertical.get(), {30, 30}, false},
      {rect.get(), {10, 10}, true},          {rect.get(), {14, 25}, true},
      {rect.get(), {15, 25}, false},         {rect.get(), {49, 39}, true},
      {rect.get(), {50, 39}, false},         {reversedRect.get(), {10, 10}, false},
      {reversedRect.get(), {30, 10}, false}, {ellipse.get(), {0, 10}, true},
      {ellipse.get(), {20, 0}, true},        {ellipse.get(), {20, 10}, false},
      {ellipse.get(), {20, 2}, true},        {poly.get(), {8, 3}, true},
      {poly.get(), {8, 4}, false},           {pencil.get(), {1, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "type " << c.stroke->m_nType << " at " << c.pt.x() << "," << c.pt.y());
    EXPECT_EQ(c.stroke->HitTest(c.pt), c.hit);
  }
}

TEST(Strokes, SetRectKeepsTheDiagonalAndOffsetMovesEveryPoint) {
  auto falling = Make<HStrokeLine>({{0, 0}, {10, 10}});
  falling->SetRect(5, 6, 25, 36);
  EXPECT_EQ(falling->m_points[0], QPoint(5, 6));
  EXPECT_EQ(falling->m_points[1], QPoint(25, 36));
  // An arrow drawn right to left: the head moves to the other end.
  auto leftward = Make<HStrokeLine>({{40, 10}, {0, 10}});
  // Both ends have the same y, so there is no rising diagonal to keep and the first point goes to
  // the left top corner.
  leftward->SetRect(0, 10, 40, 10);
  EXPECT_EQ(leftward->m_points[0], QPoint(0, 10));
  EXPECT_EQ(leftward->m_points[1], QPoint(40, 10));
  auto rising = Make<HStrokeLine>({{0, 10}, {10, 0}});
  // The first point was at the bottom left, so it takes the new rectangle's bottom left (0,30) and
  // the second takes the top right (20,0).
  rising->SetRect(0, 0, 20, 30);
  EXPECT_EQ(rising->m_points[0], QPoint(0, 30));
  EXPECT_EQ(rising->m_points[1], QPoint(20, 0));
  auto single = Make<HStrokeLine>({{3, 3}});
  // A stroke with a single point has no diagonal, and SetRect leaves it alone.
  single->SetRect(0, 0, 9, 9);
  EXPECT_EQ(single->m_points[0], QPoint(3, 3));
  auto poly = Make<HStrokePoly>({{1, 1}, {2, 5}, {7, 3}});
  poly->Offset(10, -1);
  EXPECT_EQ(poly->m_points, (std::vector<QPoint>{{11, 0}, {12, 4}, {17, 2}}));
}

// There is one dot per step along the longer axis, both ends included, and none when the ends
// coincide. The other coordinate is cut down: from (0,0) to (4,1) y stays 0 up to x 3, where 3/4
// gives 0, and becomes 1 at the last dot. The upright line drawn upwards still lists its dots from
// the smaller y.
TEST(Strokes, PencilLineDotsTable) {
  const struct {
    QPoint a, b;
    std::vector<QPoint> dots;
  } cases[] = {
      {{4, 4}, {4, 4}, {}},
      {{2, 5}, {2, 2}, {{2, 2}, {2, 3}, {2, 4}, {2, 5}}},
      {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
      {{0, 0}, {1, 3}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
      {{3, 0}, {0, 3}, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},  // |dx| = |dy| steps along y
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.a.x() << "," << c.a.y() << " to " << c.b.x() << "," << c.b.y());
    HStrokePencil pencil;
    pencil.AddLineDots(c.a.x(), c.a.y(), c.b.x(), c.b.y());
    EXPECT_EQ(pencil.m_dots, c.dots);
  }
}

// Track also works without a painter and then only updates the points and dots.
TEST(Strokes, PencilTrackFillsTheGapsButNeverDotsTheFirstPoint) {
  HStrokePencil pencil;
  pencil.Track(nullptr, {5, 5});  // no first point yet: nothing
  EXPECT_TRUE(pencil.m_points.empty());
  pencil.AddPoint(1, 1);
  // The first move adds only its own end as a dot; the gap from (1,1) is not filled.
  pencil.Track(nullptr, {3, 1});
  EXPECT_EQ(pencil.m_dots, (std::vector<QPoint>{{3, 1}}));
  pencil.Track(nullptr, {6, 1});
  // From the second move on the gap is filled with both ends, so (3,1) appears twice.
  EXPECT_EQ(pencil.m_dots, (std::vector<QPoint>{{3, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
  // One point from AddPoint and one from each of the two moves after it; the early Track added
  // none.
  EXPECT_EQ(pencil.m_points.size(), 3u);
}

TEST(Strokes, PencilDrawsOnlyInsideItsLimit) {
  HStrokePencil pencil;
  pencil.m_nPenWidth = 2;
  pencil.m_crColor = RGB(0, 0, 255);
  // Set directly, so the test does not depend on how tracking makes dots.
  pencil.m_dots = {{20, 20}, {3, 3}, {100, 20}};
  QImage image = WhiteCanvas();
  {
    // The painter has its own block so that it has finished with the image before the pixels are
    // read.
    QPainter dc(&image);
    pencil.Draw(&dc);  // empty limit: nothing
  }
  EXPECT_EQ(CountColour(image, qRgb(0, 0, 255)), 0);
  pencil.m_tracker.m_rect = QRect(0, 0, 60, 60);
  {
    QPainter dc(&image);
    pencil.Draw(&dc);
  }
  EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 255));  // 3 >= 0 + pen width
  EXPECT_EQ(image.pixel(100, 20), qRgb(255, 255, 255));
  // The limit now starts at 4, so with a pen 2 wide a dot needs at least 6, and the one at 3 is
  // left out.
  pencil.m_tracker.m_rect = QRect(4, 4, 60, 60);
  QImage second = WhiteCanvas();
  {
    QPainter dc(&second);
    pencil.Draw(&dc);
  }
  EXPECT_EQ(second.pixel(3, 3), qRgb(255, 255, 255));  // closer than a pen width to the edge
}

TEST(Strokes, ShapesPaintInTheirColour) {
  auto arrow = Make<HStrokeLine>({{10, 40}, {100, 40}}, 2);
  auto rect = Make<HStrokeRect>({{10, 10}, {60, 50}}, 1);
  auto ellipse = Make<HStrokeEllipse>({{10, 10}, {90, 70}}, 1);
  auto select = Make<HStrokeSelect>({{10, 10}, {90, 70}}, 1);
  auto text = Make<HStrokeText>({{5, 5}, {115, 75}});
  text->m_strText = QStringLiteral("涂鸦\r\nAB");
  text->m_nFontHeight = 20;
  // The strokes have different types, so they are cast to their base to share one list.
  for (HStroke* s : {static_cast<HStroke*>(arrow.get()), static_cast<HStroke*>(rect.get()),
                     static_cast<HStroke*>(ellipse.get()), static_cast<HStroke*>(text.get())})
    s->m_crColor = RGB(0, 128, 0);
  // Given a colour it must not paint in: drawing sets the select stroke to a red dashed pen, as
  // checked below.
  select->m_crColor = RGB(0, 128, 0);

  QImage a = WhiteCanvas();
  {
    QPainter dc(&a);
    arrow->Draw(&dc);
  }
  EXPECT_EQ(a.pixel(50, 40), qRgb(0, 128, 0));
  // Ten pixels behind the tip a head opening 15 degrees to each side reaches about 2.7 pixels from
  // the shaft, so y 42 is inside. The shaft alone, 2 wide, would not reach it.
  EXPECT_EQ(a.pixel(90, 42), qRgb(0, 128, 0));  // inside the filled head
  EXPECT_EQ(a.pixel(50, 44), qRgb(255, 255, 255));

  QImage r = WhiteCanvas();
  {
    QPainter dc(&r);
    rect->Draw(&dc);
  }
  EXPECT_EQ(r.pixel(10, 30), qRgb(0, 128, 0));
  EXPECT_EQ(r.pixel(35, 30), qRgb(255, 255, 255));  // hollow

  QImage e = WhiteCanvas();
  {
    QPainter dc(&e);
    ellipse->Draw(&dc);
  }
  // A lower bound, since the exact pixels of a curve depend on how Qt draws it.
  EXPECT_GT(CountColour(e, qRgb(0, 128, 0)), 100);
  EXPECT_EQ(e.pixel(50, 40), qRgb(255, 255, 255));

  QImage s = WhiteCanvas();
  {
    QPainter dc(&s);
    select->Draw(&dc);
  }
  EXPECT_EQ(select->m_crColor, RGB(255, 0, 0));
  EXPECT_EQ(select->m_nPenStyle, HStroke::kPenDash);
  EXPECT_GT(CountColour(s, qRgb(255, 0, 0)), 50);
  EXPECT_EQ(CountColour(s, qRgb(0, 128, 0)), 0);

  QImage t = WhiteCanvas();
  {
    QPainter dc(&t);
    text->Draw(&dc);
  }
  int inked = 0, secondLine = 0;
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x)
      if (t.pixel(x, y) != qRgb(255, 255, 255)) {
        ++inked;
        // The text starts at y 5 and its font is 20 high, so ink from y 25 down belongs to the
        // second line.
        if (y >= 25) ++secondLine;
        EXPECT_TRUE(x >= 5 && y >= 5) << x << "," << y;
      }
  EXPECT_GT(inked, 20);
  EXPECT_GT(secondLine, 5);  // the line break makes a second line
}

TEST(Strokes, TrackingRedrawsInPlaceAndErasesTheOldLook) {
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(Qt::black);
  auto rect = Make<HStrokeRect>({{10, 10}});
  {
    QPainter dc(&image);
    // In this mode drawing the same thing twice restores the image. Red on black leaves the
    // inverse of red, 00FFFF, and a second red stroke turns that back into 000000.
    dc.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    rect->Track(&dc, {40, 40});  // second point: drawn
  }
  ASSERT_EQ(rect->m_points.size(), 2u);
  // The left edge at x 10, read before the next move changes the image.
  const QRgb drawnOld = image.pixel(10, 25);
  EXPECT_NE(drawnOld, qRgb(0, 0, 0));
  {
    // No raster mode is set on this painter, so the erasing checked below rests on what Track sets
    // itself.
    QPainter dc(&image);
    rect->Track(&dc, {80, 70});
  }
  EXPECT_EQ(rect->m_points[1], QPoint(80, 70));
  // The old rectangle ended at y 40, so ink at y 60 can only come from the new one.
  EXPECT_NE(image.pixel(10, 60), qRgb(0, 0, 0));  // the new look
  // The new rectangle runs from x 10 to 80, so x 40 is now in its hollow middle.
  EXPECT_EQ(image.pixel(40, 25), qRgb(0, 0, 0));  // the old right edge is gone
}
