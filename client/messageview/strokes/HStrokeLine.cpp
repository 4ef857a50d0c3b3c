/*
 * Draws an arrow and gives two-point strokes their hit test and rubber-band tracking. TrackWith
 * calls the virtual Draw around AddPoint, so a subclass's own look is what gets erased and
 * redrawn. Draw adds the head and leaves the shaft and handles to HStroke::Draw, which calls
 * DrawShape.
 */
#include "HStrokeLine.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdlib>

bool HStrokeLine::ArrowWings(const QPoint& from, const QPoint& tip, QPoint& wing1, QPoint& wing2) {
  const double dx = tip.x() - from.x();
  const double dy = tip.y() - from.y();
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) return false;
  const double ux = dx / len;
  const double uy = dy / len;
  const double h = len >= kHeadSize ? kHeadSize : len;
  const double c = std::cos(kHeadHalfAngle);
  const double s = std::sin(kHeadHalfAngle);
  // Steps back h from the tip along the direction turned by the half-angle either way, truncated
  // to whole pixels: (0, 0) to (100, 0) gives the wings (88, 3) and (88, -3).
  wing1 = QPoint(static_cast<int>(tip.x() - h * (c * ux + s * uy)),
                 static_cast<int>(tip.y() - h * (c * uy - s * ux)));
  wing2 = QPoint(static_cast<int>(tip.x() - h * (c * ux - s * uy)),
                 static_cast<int>(tip.y() - h * (c * uy + s * ux)));
  return true;
}

bool HStrokeLine::HitTest(const QPoint& pt) const {
  if (m_points.size() < 2) return false;
  const QPoint& a = m_points[0];
  const QPoint& b = m_points[1];
  // The cross product is the line's length times the distance of pt from it, so no division or
  // root is needed. From (0, 0) to (100, 0) with pen width 2 the tolerance is 200: (50, 1) gives
  // 100 and hits, (50, 2) gives 200 and misses.
  const long long cross = static_cast<long long>(pt.x() - a.x()) * (pt.y() - b.y()) -
                          static_cast<long long>(pt.x() - b.x()) * (pt.y() - a.y());
  const long long tolerance =
      static_cast<long long>(std::abs(a.y() - b.y()) + std::abs(b.x() - a.x())) * m_nPenWidth;
  return -tolerance < cross && cross < tolerance &&
         static_cast<long long>(pt.x() - b.x()) * (pt.x() - a.x()) < 0;
}

void HStrokeLine::AddPoint(int x, int y) {
  if (m_points.size() < 2)
    m_points.emplace_back(x, y);
  else
    m_points[1] = QPoint(x, y);
}

void HStrokeLine::TrackWith(QPainter* dc, const QPoint& pt, int rasterOp) {
  if (m_points.empty()) return;
  if (m_points.size() == 1) {
    AddPoint(pt.x(), pt.y());
    Draw(dc);
    return;
  }
  if (!dc) {
    AddPoint(pt.x(), pt.y());
    return;
  }
  const QPainter::CompositionMode old = dc->compositionMode();
  dc->setCompositionMode(static_cast<QPainter::CompositionMode>(rasterOp));
  // Draws the old look over itself, so it must precede AddPoint, which moves the end.
  Draw(dc);
  AddPoint(pt.x(), pt.y());
  Draw(dc);
  dc->setCompositionMode(old);
}

void HStrokeLine::Track(QPainter* dc, const QPoint& pt) {
  TrackWith(dc, pt, QPainter::RasterOp_NotSourceXorDestination);
}

void HStrokeLine::Draw(QPainter* dc) {
  if (!dc || m_points.size() < 2) return;
  // Set before HStroke::Draw, where the tracker may be drawn.
  m_tracker.m_bReversed = Rising() ? 1 : 0;
  QPoint wing1, wing2;
  if (m_tracker.m_nKind == 1 && m_points.size() == 2 &&
      ArrowWings(m_points[0], m_points[1], wing1, wing2)) {
    dc->save();
    dc->setPen(StrokePen());
    const QPolygon head({m_points[1], wing1, wing2});
    const double dx = m_points[1].x() - m_points[0].x();
    const double dy = m_points[1].y() - m_points[0].y();
    dc->setBrush(std::sqrt(dx * dx + dy * dy) > 1 ? QBrush(ColorFromRef(m_crColor))
                                                  : QBrush(Qt::NoBrush));
    dc->drawPolygon(head);
    dc->restore();
  }
  HStroke::Draw(dc);
}

void HStrokeLine::DrawShape(QPainter* dc) {
  // Reads two points unchecked; Draw has already ruled out fewer.
  dc->drawLine(m_points[0], m_points[1]);
}
