/*
 * Repaints when the line's end points change and draws the line after the base tree has painted,
 * so that it lies over the rows.
 */
#include "QuickReplyTreeEx.h"

#include <QPainter>

void CQuickReplyTreeEx::SetInsertionLine(const QPoint& start, const QPoint& end) {
  if (start == m_lineStart && end == m_lineEnd) return;
  m_lineStart = start;
  m_lineEnd = end;
  viewport()->update();
}

void CQuickReplyTreeEx::paintEvent(QPaintEvent* event) {
  CQuickReplyTree::paintEvent(event);
  if (!HasInsertionLine()) return;
  QPainter dc(viewport());
  dc.setPen(QPen(QColor(147, 147, 147), 1));
  dc.drawLine(m_lineStart, m_lineEnd);
}
