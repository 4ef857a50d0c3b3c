// Showing and hiding a window with a slide, a roll or a fade: the frames by direction, and a
// real window stepped through a slide on a timeline of the test.

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "AnimateWindow.h"
#include "AnimationTimeline.h"
#include "ManualTimeline.h"
#include "TestSupport.h"

namespace {

const QRect kPlace(100, 200, 40, 80);  // x, y, width, height

struct FrameCase {
  const char* name;
  std::uint32_t flags;
  int elapsed;
  QPoint pos;
  QRect visible;
  double opacity;
};

}  // namespace

TEST(AnimateWindowFrames, EachDirectionUncoversTheWindowFromItsEdge) {
  const std::uint32_t slideUp = AW_SLIDE | AW_VER_NEGATIVE;
  // A slide shows the rows nearest its direction of travel first, a roll uncovers the window
  // in place.
  const FrameCase cases[] = {
      {"slide up, start", slideUp, 0, {100, 280}, {0, 0, 40, 0}, 1.0},
      {"slide up, quarter", slideUp, 250, {100, 260}, {0, 0, 40, 20}, 1.0},
      {"slide up, end", slideUp, 1000, {100, 200}, {0, 0, 40, 80}, 1.0},
      {"past the end", slideUp, 1500, {100, 200}, {0, 0, 40, 80}, 1.0},
      {"slide down", AW_SLIDE | AW_VER_POSITIVE, 250, {100, 140}, {0, 60, 40, 20}, 1.0},
      {"roll up", AW_VER_NEGATIVE, 250, {100, 200}, {0, 60, 40, 20}, 1.0},
      {"roll down", AW_VER_POSITIVE, 250, {100, 200}, {0, 0, 40, 20}, 1.0},
      {"slide right", AW_SLIDE | AW_HOR_POSITIVE, 500, {80, 200}, {20, 0, 20, 80}, 1.0},
      {"slide left", AW_SLIDE | AW_HOR_NEGATIVE, 500, {120, 200}, {0, 0, 20, 80}, 1.0},
      {"slide up, hiding", slideUp | AW_HIDE, 750, {100, 260}, {0, 0, 40, 20}, 1.0},
      {"fade in, halfway", AW_BLEND, 500, {100, 200}, {0, 0, 40, 80}, 0.5},
      {"fade out, end", AW_BLEND | AW_HIDE, 1000, {100, 200}, {}, 0.0},
      {"no direction: at once", AW_SLIDE, 1, {100, 200}, {0, 0, 40, 80}, 1.0},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowAnimationFrame frame = AnimationFrameAt(kPlace, c.flags, c.elapsed, 1000);
    EXPECT_EQ(frame.pos, c.pos);
    EXPECT_EQ(frame.visible, c.visible);
    EXPECT_DOUBLE_EQ(frame.opacity, c.opacity);
  }
}

TEST(AnimateWindow, ASlideUpRisesFromTheBottomOfItsPlaceAndEndsWholeThere) {
  QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  window.resize(kPlace.size());
  window.move(kPlace.topLeft());
  ManualTimeline timeline;
  ASSERT_TRUE(AnimateWindow(&window, 1000, AW_SLIDE | AW_VER_NEGATIVE, timeline));
  EXPECT_TRUE(timeline.Running());
  EXPECT_EQ(timeline.Duration(), 1000);
  EXPECT_FALSE(window.isVisible());  // nothing of it shows yet

  timeline.Step(500);
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.pos(), QPoint(100, 240));
  EXPECT_EQ(window.mask(), QRegion(0, 0, 40, 40));
  // The shown part lies in the bottom half of the window's place.
  EXPECT_EQ(window.mask().boundingRect().translated(window.pos()), QRect(100, 240, 40, 40));

  timeline.Finish();
  EXPECT_FALSE(timeline.Running());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.pos(), kPlace.topLeft());
  EXPECT_TRUE(window.mask().isEmpty());
  EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);

  // Showing a shown window does nothing; hiding it slides it away and ends hidden in place.
  EXPECT_FALSE(AnimateWindow(&window, 1000, AW_SLIDE | AW_VER_NEGATIVE, timeline));
  ASSERT_TRUE(AnimateWindow(&window, 1000, AW_SLIDE | AW_VER_POSITIVE | AW_HIDE, timeline));
  timeline.Step(500);
  EXPECT_EQ(window.pos(), QPoint(100, 160));
  timeline.Finish();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.pos(), kPlace.topLeft());
  EXPECT_FALSE(AnimateWindow(&window, 1000, AW_HIDE | AW_BLEND, timeline));
  EXPECT_FALSE(AnimateWindow(nullptr, 1000, AW_BLEND, timeline));
}

TEST(AnimateWindow, AWindowClosedDuringTheSlideTakesNoFurtherFrames) {
  auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  window->setGeometry(kPlace);
  ManualTimeline timeline;
  ASSERT_TRUE(AnimateWindow(window.get(), 1000, AW_SLIDE | AW_VER_NEGATIVE, timeline));
  timeline.Step(100);
  window.reset();
  timeline.Step(600);  // would touch the destroyed window
  timeline.Finish();
  EXPECT_FALSE(timeline.Running());
}

TEST(AnimationTimeline, TheMachinesFramesRiseToTheDurationAndARestartTakesOver) {
  QtAnimationTimeline timeline;
  std::vector<int> first;
  timeline.Start(10000, [&](int elapsed) { first.push_back(elapsed); });
  std::vector<int> second;
  timeline.Start(60, [&](int elapsed) { second.push_back(elapsed); });
  ASSERT_TRUE(WaitUntil([&] { return !second.empty() && second.back() == 60; }));
  EXPECT_TRUE(std::is_sorted(second.begin(), second.end()));
  EXPECT_GE(second.front(), 0);
  // The first run's function heard at most the frame of its start, none of the second run.
  EXPECT_LE(first.size(), 1u);
}
