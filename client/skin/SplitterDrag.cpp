/*
 * Runs a splitter drag as a small state machine fed by Handle: a press in the zone starts it,
 * moves place the line through the limit rule, and the release reports the final place. Nothing is
 * resized here; the dropped rule does that work.
 */
#include "SplitterDrag.h"

#include <QFrame>
#include <QPalette>

CSplitterDrag::CSplitterDrag(QWidget& window, Rules rules)
    : m_window(window), m_rules(std::move(rules)), m_line(new QFrame(&window)) {
  m_line->setFrameShape(QFrame::NoFrame);
  m_line->setAutoFillBackground(true);
  QPalette line = m_line->palette();
  line.setColor(QPalette::Window, QColor(0x60, 0x60, 0x60));
  m_line->setPalette(line);
  m_line->hide();
}

bool CSplitterDrag::LineShown() const {
  return m_line->isVisible();
}

bool CSplitterDrag::Handle(UINT message, QPoint at) {
  switch (message) {
    case WM_LBUTTONDOWN:
      if (!m_rules.inZone(at)) return false;
      m_dragging = true;
      // The raw mouse coordinate, not the limited one, because End compares it with the raw
      // release point.
      m_start = Along(at);
      m_window.setCursor(Cursor());
      return true;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      // The zone is not asked during a drag, so the mouse may leave it.
      if (m_dragging) {
        MoveLine(m_rules.limit(Along(at)));
        return true;
      }
      if (m_rules.inZone(at)) {
        m_window.setCursor(Cursor());
        return true;
      }
      // Another cursor shape set on the window is left alone.
      if (m_window.cursor().shape() == Cursor()) m_window.unsetCursor();
      return false;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      if (!m_dragging) return false;
      End(at);
      return true;
    default:
      return false;
  }
}

void CSplitterDrag::MoveLine(int place) {
  const QRect span = m_rules.span();
  if (m_rules.line == Qt::Vertical)
    m_line->setGeometry(place, span.top(), 1, span.height());
  else
    m_line->setGeometry(span.left(), place, span.width(), 1);
  m_line->show();
  m_line->raise();
}

// The drag state is cleared before dropped runs. Pressed at 100 and released at 140 with a limit
// of 120, it reports 120.
void CSplitterDrag::End(QPoint at) {
  m_dragging = false;
  m_window.unsetCursor();
  m_line->hide();
  // A press and release without a move leaves the splitter where it was.
  if (Along(at) != m_start) m_rules.dropped(m_rules.limit(Along(at)));
}
