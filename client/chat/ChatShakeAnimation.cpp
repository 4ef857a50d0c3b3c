// The shake's jump: each step puts the window (or its content) at the next place around where
// it stood; the seventh step of each round puts it back.

#include "ChatShakeAnimation.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

constexpr int kStepMs = 30;

// Where the first six steps of each round put the window, from where it stood (each step
// moves it on from the step before); the seventh puts it back.
constexpr QPoint kShakeOffsets[] = {{-5, 5}, {-10, 5}, {-15, -5}, {-15, -15}, {-5, -25}, {5, -30}};

}  // namespace

ChatShakeAnimation::ChatShakeAnimation(QWidget& window, bool movesContent)
    : m_window(window), m_movesContent(movesContent) {
  m_timer.setInterval(kStepMs);
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
}

bool ChatShakeAnimation::PlatformMovesContent() {
  return QGuiApplication::platformName().startsWith(u"wayland");
}

void ChatShakeAnimation::Start() {
  // A shake that comes during another jumps around the same place: the window stands off it
  // now.
  if (!Running()) m_origin = m_movesContent ? QPoint() : m_window.pos();
  m_step = 0;
  m_timer.start();
}

void ChatShakeAnimation::Step() {
  if (m_step == 0) {
    m_window.raise();
    m_window.activateWindow();
  }
  if (m_step >= kSteps) {
    m_timer.stop();
    return;
  }
  const int phase = m_step % 7;
  // The seventh step of each round ends where the window stood.
  const QPoint at = phase == 6 ? m_origin : m_origin + kShakeOffsets[phase];
  if (m_movesContent) {
    const QPoint delta = at - m_origin;
    for (QWidget* child : m_window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      child->move(child->pos() + delta - m_contentOffset);
    m_contentOffset = delta;
  } else {
    m_window.move(at);
  }
  ++m_step;
}
