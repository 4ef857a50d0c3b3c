/*
 * Tests and draws an ellipse from its bounding box alone; the test uses the fact that rim points
 * have a constant sum of distances to the two foci.
 */
#include "HStrokeEllipse.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

bool HStrokeEllipse::HitTest(const QPoint& pt) const {
  if (m_points.size() < 2) return false;
  const QPoint& a = m_points[0];
  const QPoint& b = m_points[1];
  const double axisX = std::abs(a.x() - b.x());
  const double axisY = std::abs(a.y() - b.y());
  // Centre-to-focus distance: a box from (0, 0) to (100, 60) gives 40, so the foci are (10, 30)
  // and (90, 30); the rim point (50, 0) is 50 from each, 100 in all. A circle gives 0.
  const double half = std::sqrt(std::abs(axisX * axisX - axisY * axisY)) / 2;
  double cx, cy, f1x, f1y, f2x, f2y;
  if (axisX > axisY) {
    cx = (a.x() + b.x()) * 0.5;
    cy = (a.y() + b.y()) / 2;
    f1x = cx - half, f2x = cx + half, f1y = f2y = cy;
  } else {
    cx = (a.x() + b.x()) / 2;
    cy = (a.y() + b.y()) / 2;
    f1y = cy - half, f2y = cy + half, f1x = f2x = cx;
  }
  const double d1 = std::hypot(pt.x() - f1x, pt.y() - f1y);
  const double d2 = std::hypot(pt.x() - f2x, pt.y() - f2y);
  return std::abs(d1 + d2 - std::max(axisX, axisY)) < 4.0 * m_nPenWidth;
}

void HStrokeEllipse::DrawShape(QPainter* dc) {
  if (m_points.size() < 2) return;
  dc->setBrush(Qt::NoBrush);
  dc->drawEllipse(SpanRect(m_points[0], m_points[1]));
}
