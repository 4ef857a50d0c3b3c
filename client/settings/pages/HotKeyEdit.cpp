/*
 * Replaces normal typing by key capture: each key press becomes one complete text, not an added
 * character.
 */
#include "HotKeyEdit.h"

#include <QKeyEvent>

#include "HotKeyCapture.h"

void HotKeyEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      QLineEdit::keyPressEvent(event);
      return;
    default:
      break;
  }
  // Accepted even without capture, so the ignored key does not travel on to the parent widget.
  event->accept();
  if (!m_capture) return;
  setText(CaptureHotKeyText(event->key(), event->modifiers()));
  setCursorPosition(static_cast<int>(text().size()));
}
