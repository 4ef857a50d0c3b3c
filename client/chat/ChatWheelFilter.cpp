/*
 * Walks from the widget under the wheel up through its parents to the nearest ChatWheelTarget, and
 * swallows the event only when that target took it.
 */
#include "ChatWheelFilter.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include "ChatWheelTarget.h"

void ChatWheelFilter::Install() {
  static QPointer<ChatWheelFilter> filter;
  if (filter || !qApp) return;
  filter = new ChatWheelFilter(qApp);
  qApp->installEventFilter(filter);
}

bool ChatWheelFilter::eventFilter(QObject* receiver, QEvent* event) {
  if (event->type() != QEvent::Wheel || m_forwarding || !receiver->isWidgetType()) return false;
  for (QWidget* w = static_cast<QWidget*>(receiver); w; w = w->parentWidget()) {
    auto* chat = dynamic_cast<ChatWheelTarget*>(w);
    if (!chat) continue;
    // A wheel event sent on from within RouteWheel passes this filter too; the flag lets it
    // through instead of routing it again.
    m_forwarding = true;
    const bool routed = chat->RouteWheel(*static_cast<QWheelEvent*>(event));
    m_forwarding = false;
    return routed;
  }
  return false;
}
