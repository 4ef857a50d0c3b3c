// The desktop backends under the offscreen platform: the pointer and the program's windows as
// Qt reports them, and an idle time that an offscreen desktop cannot tell.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "QtDesktopProbe.h"
#include "TestSupport.h"
#include "Wnd.h"
#include "XcbIdleTimeSource.h"

TEST(DesktopBackends, IdleTimeIsUnknownWithoutAnX11Desktop) {
  ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  XcbIdleTimeSource idle;
  EXPECT_FALSE(idle.IdleMs().has_value());
  EXPECT_FALSE(idle.IdleMs().has_value());
}

TEST(DesktopBackends, ProbeFindsTheProgramsWindowsOnly) {
  CWnd window;
  window.setGeometry(200, 150, 300, 200);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &window; }));
  QWidget stranger;  // a window that is not one of the program's CWnd
  stranger.setGeometry(700, 150, 100, 100);
  stranger.show();

  QtDesktopProbe probe;
  QCursor::setPos(QPoint(250, 180));
  EXPECT_EQ(probe.CursorPos(), QPoint(250, 180));
  EXPECT_EQ(probe.ForegroundWindow(), window.GetSafeHwnd());
  EXPECT_EQ(probe.WindowAt(QPoint(250, 180)), window.GetSafeHwnd());
  EXPECT_EQ(probe.WindowAt(QPoint(10, 10)), HWND{});
  EXPECT_EQ(probe.WindowAt(QPoint(750, 200)), HWND{});

  QApplication::setActiveWindow(&stranger);
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &stranger; }));
  EXPECT_EQ(probe.ForegroundWindow(), HWND{});
}
