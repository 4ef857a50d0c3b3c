/*
 * Hit-tests by an exact search through the stored points and draws them as one open polyline with
 * the pen HStroke::Draw has set; fewer than two draw nothing.
 */
#include "HStrokePoly.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

bool HStrokePoly::HitTest(const QPoint& pt) const {
  return std::find(m_points.begin(), m_points.end(), pt) != m_points.end();
}

void HStrokePoly::Track(QPainter* dc, const QPoint& pt) {
  if (m_points.size() < 2) AddPoint(pt.x(), pt.y());
  Draw(dc);
  AddPoint(pt.x(), pt.y());
}

void HStrokePoly::DrawShape(QPainter* dc) {
  if (m_points.size() < 2) return;
  dc->drawPolyline(QPolygon(QList<QPoint>(m_points.begin(), m_points.end())));
}
