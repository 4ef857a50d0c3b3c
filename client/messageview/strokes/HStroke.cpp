/*
 * Supplies the geometry, pen and drawing frame that strokes share. Draw sets up the painter, calls
 * the subclass's DrawShape and then adds the handles, so a DrawShape may rely on the pen being
 * set.
 */
#include "HStroke.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

QRect HStroke::SpanRect(const QPoint& a, const QPoint& b) {
  return QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
               std::abs(a.y() - b.y()));
}

bool HStroke::Rising() const {
  const QPoint& a = m_points[0];
  const QPoint& b = m_points[1];
  // Client y grows downwards, so opposite signs mean rising; a level or upright stroke gives 0 and
  // counts as not rising. The product is widened to avoid overflow.
  return static_cast<long long>(a.y() - b.y()) * (a.x() - b.x()) < 0;
}

void HStroke::SetRect(int left, int top, int right, int bottom) {
  if (m_points.size() < 2) return;
  // Read before the points change: (0, 10) to (10, 0) rises, so SetRect(5, 5, 25, 15) yields (5,
  // 15) and (25, 5).
  const bool rising = Rising();
  m_points[0].setX(left);
  m_points[1].setX(right);
  m_points[0].setY(rising ? bottom : top);
  m_points[1].setY(rising ? top : bottom);
}

void HStroke::Offset(int dx, int dy) {
  for (QPoint& point : m_points)
    point += QPoint(dx, dy);
}

void HStroke::AddPoint(int x, int y) {
  m_points.emplace_back(x, y);
}

QPen HStroke::StrokePen() const {
  QPen pen(ColorFromRef(m_crColor));
  pen.setWidth(std::max(1, m_nPenWidth));
  pen.setStyle(m_nPenStyle == kPenDash ? Qt::DashLine : Qt::SolidLine);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void HStroke::Draw(QPainter* dc) {
  if (!dc) return;
  dc->save();
  dc->setPen(StrokePen());
  dc->setBrush(Qt::NoBrush);
  DrawShape(dc);
  if ((m_bMarked || m_bSelected) && m_points.size() == 2) {
    m_tracker.m_nStyle = HStrokeTracker::kResizeInside;
    m_tracker.m_rect = SpanRect(m_points[0], m_points[1]);
    m_tracker.Draw(dc);
  }
  dc->restore();
}
