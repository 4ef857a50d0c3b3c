// The desktop backends under the offscreen platform: the pointer and the program's windows as
// Qt reports them, and an idle time that an offscreen desktop cannot tell.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

#include "InputActivityFilter.h"
#include "QtDesktopProbe.h"
#include "TestSupport.h"
#include "Wnd.h"
#include "XcbIdleTimeSource.h"

// Meaningful only off X11, hence the check of the platform first. The second call shows that the
// answer stays unknown after a first failure instead of turning into some number.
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
  // Activation arrives through the event loop, so the probe is asked only after Qt reports it.
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &window; }));
  QWidget stranger;  // a window that is not one of the program's CWnd
  stranger.setGeometry(700, 150, 100, 100);
  stranger.show();

  QtDesktopProbe probe;
  QCursor::setPos(QPoint(250, 180));
  EXPECT_EQ(probe.CursorPos(), QPoint(250, 180));
  EXPECT_EQ(probe.ForegroundWindow(), window.GetSafeHwnd());
  // The window covers x 200 to 499 and y 150 to 349, so (250, 180) hits it and (10, 10) hits
  // nothing. (750, 200) lies on the stranger, which must look like empty desktop.
  EXPECT_EQ(probe.WindowAt(QPoint(250, 180)), window.GetSafeHwnd());
  EXPECT_EQ(probe.WindowAt(QPoint(10, 10)), HWND{});
  EXPECT_EQ(probe.WindowAt(QPoint(750, 200)), HWND{});

  QApplication::setActiveWindow(&stranger);
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &stranger; }));
  EXPECT_EQ(probe.ForegroundWindow(), HWND{});
}

namespace {

void Send(QWidget& widget, QEvent&& event) {
  // sendEvent delivers at once and takes no ownership, so a temporary will do; application-wide
  // event filters see the event on its way.
  QCoreApplication::sendEvent(&widget, &event);
}

QMouseEvent Mouse(QEvent::Type type) {
  const QPointF at(20, 20);
  return QMouseEvent(type, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
}

}  // namespace

TEST(DesktopBackends, InputFilterSeesTheUsersInputOnly) {
  int inputs = 0;
  InputActivityFilter filter([&] { ++inputs; });
  QWidget widget;
  widget.resize(100, 100);
  widget.show();
  struct Case {
    const char* what;
    std::function<void()> send;
    int counted;
  };
  // A keystroke counts once, at the press. The resize asks for a size other than the first 100 by
  // 100, as an unchanged one would send no event.
  const Case cases[] = {
      {"key", [&] { Send(widget, QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier)); }, 1},
      {"key release",
       [&] { Send(widget, QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier)); }, 0},
      {"mouse button", [&] { Send(widget, Mouse(QEvent::MouseButtonPress)); }, 1},
      {"pointer move", [&] { Send(widget, Mouse(QEvent::MouseMove)); }, 1},
      {"repaint", [&] { widget.repaint(); }, 0},
      {"resize", [&] { widget.resize(120, 120); }, 0},
  };
  for (const Case& c : cases) {
    // Also drops whatever showing the widget or an earlier case added.
    inputs = 0;
    c.send();
    EXPECT_EQ(inputs, c.counted) << c.what;
  }
}
