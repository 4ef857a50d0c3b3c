/*
 * Stops the blinking through one single-shot timer that a key press, mouse press or input-method
 * event starts afresh. The filter sits on the application object and so sees the events of all its
 * windows.
 */
#include "CaretRest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CaretRest::CaretRest(int restMs) : m_flashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
  m_rest.setSingleShot(true);
  m_rest.setInterval(restMs);
  QObject::connect(&m_rest, &QTimer::timeout, this, [this] { Rest(); });
  qApp->installEventFilter(this);
  m_rest.start();
}

CaretRest::~CaretRest() {
  // The caret blinks again as it did.
  Wake();
}

void CaretRest::Rest() {
  if (m_flashTime <= 0) return;  // a caret that never blinks has nothing to stop
  m_resting = true;
  QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void CaretRest::Wake() {
  // Input while the caret still blinks only restarts the timer and leaves the flash time alone.
  if (!m_resting) return;
  m_resting = false;
  QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

bool CaretRest::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
      Wake();
      m_rest.start();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
