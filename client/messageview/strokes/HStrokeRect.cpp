#include "HStrokeRect.h"

#include <QPainter>

namespace {

// Whether the point lies in the rectangle (left, top) to (right, bottom), exclusive of the
// right and bottom edges; an inverted rectangle holds nothing.
bool InStoredRect(const QPoint& pt, int left, int top, int right, int bottom) {
  return pt.x() >= left && pt.x() < right && pt.y() >= top && pt.y() < bottom;
}

}  // namespace

bool HStrokeRect::HitTest(const QPoint& pt) const {
  if (m_points.size() < 2) return false;
  const QPoint& a = m_points[0];
  const QPoint& b = m_points[1];
  return InStoredRect(pt, a.x(), a.y(), b.x(), b.y()) &&
         !InStoredRect(pt, a.x() + 5, a.y() + 5, b.x() - 5, b.y() - 5);
}

void HStrokeRect::DrawShape(QPainter* dc) {
  if (m_points.size() < 2) return;
  dc->setBrush(Qt::NoBrush);
  dc->drawRect(SpanRect(m_points[0], m_points[1]));
}
