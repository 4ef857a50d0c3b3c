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
      m_start = at.x();
      m_window.setCursor(Qt::SizeHorCursor);
      return true;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      if (m_dragging) {
        MoveLine(m_rules.limit(at.x()));
        return true;
      }
      if (m_rules.inZone(at)) {
        m_window.setCursor(Qt::SizeHorCursor);
        return true;
      }
      if (m_window.cursor().shape() == Qt::SizeHorCursor) m_window.unsetCursor();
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

void CSplitterDrag::MoveLine(int x) {
  const QRect span = m_rules.span();
  m_line->setGeometry(x, span.top(), 1, span.height());
  m_line->show();
  m_line->raise();
}

void CSplitterDrag::End(QPoint at) {
  m_dragging = false;
  m_window.unsetCursor();
  m_line->hide();
  // A press and release without a move leaves the splitter where it was.
  if (at.x() != m_start) m_rules.dropped(m_rules.limit(at.x()));
}
