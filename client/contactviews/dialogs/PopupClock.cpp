/*
 * Runs a pop-up's tick on one QTimer.
 */
#include "contactviews/dialogs/PopupClock.h"

#include <QCursor>

void QtPopupClock::Start(int periodMs, std::function<void()> tick) {
  // Otherwise a second Start would leave the earlier tick connected too.
  m_timer.disconnect();
  QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(tick));
  m_timer.start(periodMs);
}

void QtPopupClock::Stop() {
  m_timer.stop();
}

QPoint QtPopupClock::CursorPos() const {
  return QCursor::pos();
}
