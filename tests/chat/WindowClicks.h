#pragma once
// Clicks on a conversation window's elements as the user makes them, and keys for the pop-up
// menu such a click runs.

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <functional>

#include "ChatDlg.h"
#include "ExControl.h"
#include "SkinTestSupport.h"

// A click on the element at the offset from its top-left corner (its middle by default).
inline void ClickElement(CChatDlg* window, int id, QPoint offset = QPoint(-1, -1)) {
  const QRect rect = window->Element(id)->ClientRect();
  const QPoint at = offset.x() < 0 ? rect.center() : rect.topLeft() + offset;
  MoveMouse(window, at);
  PressMouse(window, at);
  ReleaseMouse(window, at);
  ProcessEvents();
}

// Runs the action on the next pop-up menu once it is open (looked for every few milliseconds,
// while the window's click runs the menu).
inline void WhenMenuOpens(std::function<void(QMenu*)> action) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    action(menu);
  });
  poll->start();
}

inline void MenuKey(QMenu* menu, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(menu, &press);
}
