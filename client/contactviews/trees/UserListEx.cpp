/*
 * Extends the contact list with a drop marker line painted over the rows during a drag, and with a
 * callback when a click or key moves the caret.
 */
#include "contactviews/trees/UserListEx.h"

#include <QPainter>

namespace {
const QColor kMarkerColour(147, 147, 147);
}  // namespace

void CUserListEx::SetDropMarker(const QPoint& start, const QPoint& end) {
  // Repeated calls with an unchanged line cost no repaint.
  if (start == m_markerStart && end == m_markerEnd) return;
  m_markerStart = start;
  m_markerEnd = end;
  viewport()->update();
}

void CUserListEx::paintEvent(QPaintEvent* event) {
  // The rows go first, or they would cover the marker.
  CUserList::paintEvent(event);
  if (!IsDragging() || !HasDropMarker()) return;
  QPainter dc(viewport());
  dc.setPen(QPen(kMarkerColour, 1));
  dc.drawLine(m_markerStart, m_markerEnd);
}

void CUserListEx::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) {
  // Read before the base class handles the press, which may move the caret.
  const HTREEITEM before = GetSelectedItem();
  CUserList::OnLButtonDown(point, modifiers);
  NotifyIfCaretMoved(before);
}

void CUserListEx::keyPressEvent(QKeyEvent* event) {
  const HTREEITEM before = GetSelectedItem();
  CUserList::keyPressEvent(event);
  NotifyIfCaretMoved(before);
}

void CUserListEx::NotifyIfCaretMoved(HTREEITEM before) {
  // Pressing on the item already selected reports nothing.
  if (GetSelectedItem() != before && m_onCaretChanged) m_onCaretChanged();
}
