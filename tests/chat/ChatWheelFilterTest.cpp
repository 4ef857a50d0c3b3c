// The wheel filter over plain windows: a wheel turned over any widget of a window that takes
// the wheel goes to that window, which may route it or leave it where it was turned; the wheel
// the window forwards itself passes through; other windows keep their wheel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include "ChatWheelFilter.h"
#include "ChatWheelTarget.h"

namespace {

// A window that takes the wheel: it counts what reaches it and, when routing, forwards the
// wheel to its list as the chat window does.
class WheelWindow final : public QWidget, public ChatWheelTarget {
 public:
  WheelWindow() : list(new QWidget(this)), button(new QWidget(this)) {}
  bool RouteWheel(const QWheelEvent& event) override {
    ++routed;
    if (!routes) return false;
    QWheelEvent forwarded(event.position(), event.globalPosition(), event.pixelDelta(),
                          event.angleDelta(), event.buttons(), event.modifiers(), event.phase(),
                          event.inverted());
    QApplication::sendEvent(list, &forwarded);
    return true;
  }
  QWidget* list;
  QWidget* button;
  bool routes = true;
  int routed = 0;
};

// A widget that counts the wheels that reach it.
class WheelCounter final : public QObject {
 public:
  explicit WheelCounter(QObject* watched) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Wheel) ++wheels;
    return false;
  }
  int wheels = 0;
};

bool Turn(QWidget* widget) {
  QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
  return wheel.isAccepted();
}

TEST(ChatWheelFilter, TheWindowUnderTheWheelRoutesItOnce) {
  ChatWheelFilter::Install();
  ChatWheelFilter::Install();
  WheelWindow window;
  WheelCounter onList(window.list);
  WheelCounter onButton(window.button);
  Turn(window.button);
  // Once, though installed twice; the forwarded wheel reaches the list without coming back.
  EXPECT_EQ(window.routed, 1);
  EXPECT_EQ(onList.wheels, 1);
  EXPECT_EQ(onButton.wheels, 0);
  // A window that leaves the wheel: the widget under it gets it.
  window.routes = false;
  Turn(window.button);
  EXPECT_EQ(window.routed, 2);
  EXPECT_EQ(onButton.wheels, 1);
  EXPECT_EQ(onList.wheels, 1);
}

TEST(ChatWheelFilter, OtherWindowsKeepTheirWheel) {
  ChatWheelFilter::Install();
  QWidget plain;
  auto* child = new QWidget(&plain);
  WheelCounter onChild(child);
  Turn(child);
  EXPECT_EQ(onChild.wheels, 1);
}

}  // namespace
