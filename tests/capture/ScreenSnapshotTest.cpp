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
  // The override-redirect window is left out; the pattern window and its child are found.
  ASSERT_EQ(snapshot->windows.size(), 1u);
  EXPECT_EQ(snapshot->windows[0].rect, PatternScreen::kWindow);
  ASSERT_EQ(snapshot->windows[0].childRects.size(), 1u);
  EXPECT_EQ(snapshot->windows[0].childRects[0], PatternScreen::kChild);
  const QSize size = snapshot->screen.size();
  EXPECT_EQ(CaptureGeometry::WindowRectAt(snapshot->windows, {300, 300}, size),
            PatternScreen::kWindow);
  EXPECT_EQ(CaptureGeometry::WindowRectAt(snapshot->windows, {80, 80}, size),
            PatternScreen::kChild);
  EXPECT_EQ(CaptureGeometry::WindowRectAt(snapshot->windows, {650, 150}, size), QRect());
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
