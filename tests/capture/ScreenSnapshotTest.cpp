// The frozen screen and its windows, read from an X server of the test's own that shows a test
// pattern.

#include <gtest/gtest.h>

#include "CaptureGeometry.h"
#include "PatternScreen.h"
#include "ScreenSnapshot.h"

namespace {

TEST(ScreenSnapshot, HoldsTheScreenPixelsAndTheShownWindowsTopFirst) {
  PatternScreen screen;
  ASSERT_TRUE(screen.Shown()) << screen.Failure().toStdString();
  QString failure;
  const auto snapshot = TakeX11Snapshot(screen.DisplayName().c_str(), failure);
  ASSERT_TRUE(snapshot) << failure.toStdString();
  ASSERT_EQ(snapshot->screen.size(), XServer::kScreenSize);
  for (const QPoint at : {QPoint(50, 50), QPoint(449, 349), QPoint(200, 130), QPoint(75, 75)})
    EXPECT_EQ(snapshot->screen.pixel(at), PatternScreen::PatternAt(at.x(), at.y()))
        << at.x() << "," << at.y();
  // The override-redirect, tool-tip, shadow and minimised windows are left out; without a
  // window manager's list the root's children give the order, top first.
  ASSERT_EQ(snapshot->windows.size(), 2u);
  EXPECT_EQ(snapshot->windows[0].rect, PatternScreen::kWindow);
  EXPECT_EQ(snapshot->windows[1].rect, PatternScreen::kAbove);
  EXPECT_TRUE(snapshot->windows[1].childRects.empty());
  ASSERT_EQ(snapshot->windows[0].childRects.size(), 1u);
  EXPECT_EQ(snapshot->windows[0].childRects[0], PatternScreen::kChild);
  const QSize size = snapshot->screen.size();
  EXPECT_EQ(CaptureGeometry::WindowRectAt(snapshot->windows, {300, 300}, size),
            PatternScreen::kWindow);
  EXPECT_EQ(CaptureGeometry::WindowRectAt(snapshot->windows, {80, 80}, size),
            PatternScreen::kChild);
  EXPECT_EQ(CaptureGeometry::WindowRectAt(snapshot->windows, {650, 150}, size), QRect());
  EXPECT_EQ(CaptureGeometry::WindowRectAt(snapshot->windows, {850, 150}, size), QRect());
  EXPECT_EQ(CaptureGeometry::WindowRectAt(snapshot->windows, {400, 300}, size),
            PatternScreen::kWindow);
}

TEST(ScreenSnapshot, AWindowManagersStackingListGivesTheOrderAndTheWindows) {
  PatternScreen screen;
  ASSERT_TRUE(screen.Shown()) << screen.Failure().toStdString();
  struct Case {
    bool aboveOnTop;
    QRect front;
  };
  for (const Case c : {Case{true, PatternScreen::kAbove}, Case{false, PatternScreen::kWindow}}) {
    screen.PublishStacking(c.aboveOnTop);
    QString failure;
    const auto snapshot = TakeX11Snapshot(screen.DisplayName().c_str(), failure);
    ASSERT_TRUE(snapshot) << failure.toStdString();
    ASSERT_EQ(snapshot->windows.size(), 2u);
    EXPECT_EQ(snapshot->windows[0].rect, c.front);
    EXPECT_EQ(CaptureGeometry::WindowRectAt(snapshot->windows, {400, 300}, snapshot->screen.size()),
              c.front);
  }
}

TEST(ScreenSnapshot, FailsWithAReasonWithoutAnXDisplayOrOffTheX11Desktop) {
  QString failure;
  EXPECT_FALSE(TakeX11Snapshot(":999999", failure));
  EXPECT_FALSE(failure.isEmpty());
  // The tests run on the offscreen platform, which has no screen to read.
  failure.clear();
  EXPECT_FALSE(TakeDesktopSnapshot(failure));
  EXPECT_TRUE(failure.contains(QLatin1String("X11"))) << failure.toStdString();
}

}  // namespace
