// Keeping a window in front: the flag reaches the platform window while the window stays shown
// and keeps its native window.

#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "WindowOrder.h"

TEST(WindowOrderTest, TheFrontFlagChangesWithoutHidingTheWindow) {
  QWidget window;
  window.resize(100, 80);
  window.show();
  ASSERT_NE(window.windowHandle(), nullptr);
  const WId native = window.winId();
  for (const bool topmost : {true, false, true}) {
    SCOPED_TRACE(topmost);
    ASSERT_TRUE(SetWindowTopmost(&window, topmost));
    EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost);
    EXPECT_EQ(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), topmost);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.winId(), native);
  }
  // A child asks for its top-level window.
  QWidget child(&window);
  ASSERT_TRUE(SetWindowTopmost(&child, false));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(SetWindowTopmost(nullptr, true));
}
