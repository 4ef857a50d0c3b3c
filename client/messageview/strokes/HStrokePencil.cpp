/*
 * Records a trace as dots and stamps a filled circle on those inside the clip. Track extends the
 * dots before adding the point, since it needs the previous last point. Draw replaces
 * HStroke::Draw, so no handles appear and the tracker's rectangle stays a limit.
 */
#include "HStrokePencil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

void HStrokePencil::AddLineDots(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return;
  // An upright line has no slope to divide by.
  if (x1 == x2) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      m_dots.emplace_back(x1, y);
    return;
  }
  const float k = static_cast<float>(y1 - y2) / static_cast<float>(x1 - x2);
  const float b = static_cast<float>(y1) - static_cast<float>(x1) * k;
  // Stepping along the longer side leaves no gaps: (0, 0) to (4, 2) gives y 0, 0, 1, 1, 2 for x 0
  // to 4.
  if (std::abs(y1 - y2) < std::abs(x1 - x2)) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
      m_dots.emplace_back(x, static_cast<int>(b + k * static_cast<float>(x)));
  } else {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      m_dots.emplace_back(static_cast<int>((static_cast<float>(y) - b) / k), y);
  }
}

void HStrokePencil::Track(QPainter* dc, const QPoint& pt) {
  if (m_points.empty()) return;
  if (m_points.size() >= 2) {
    const QPoint last = m_points.back();
    AddLineDots(last.x(), last.y(), pt.x(), pt.y());
  } else {
    m_dots.push_back(pt);
  }
  AddPoint(pt.x(), pt.y());
  Draw(dc);
}

QRect HStrokePencil::DotClipRect() const {
  const QRect& limit = m_tracker.m_rect;
  // Shrinking by the dot radius keeps circles inside the limit: pen width 3 turns 100 x 80 at (0,
  // 0) into 94 x 74 at (3, 3).
  return QRect(limit.left() + m_nPenWidth, limit.top() + m_nPenWidth,
               limit.width() - 2 * m_nPenWidth, limit.height() - 2 * m_nPenWidth);
}

void HStrokePencil::Draw(QPainter* dc) {
  if (!dc) return;
  const QRect clip = DotClipRect();
  if (clip.isEmpty()) return;
  const int w = m_nPenWidth;
  dc->save();
  dc->setPen(QPen(ColorFromRef(m_crColor), 1));
  dc->setBrush(ColorFromRef(m_crColor));
  for (const QPoint& dot : m_dots)
    if (clip.contains(dot)) dc->drawEllipse(QRect(dot.x() - w, dot.y() - w, 2 * w, 2 * w));
  dc->restore();
}
