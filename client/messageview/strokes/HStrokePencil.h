#pragma once
// A free-hand pencil trace: a filled dot of radius pen width for every recorded dot. While
// the mouse moves, the dots between the last point and the new one are filled in. The
// tracker's rectangle limits the trace: dots closer than a pen width to its edges, or outside
// it, are not drawn (an empty rectangle draws nothing).

#include "HStroke.h"

class HStrokePencil : public HStroke {
 public:
  HStrokePencil() : HStroke(kPencil, 7) {}
  std::unique_ptr<HStroke> Clone() const override { return std::make_unique<HStrokePencil>(*this); }

  // Two or more points: the dots from the last point to pt, then pt; one point: pt and a dot
  // at pt. The first point never becomes a dot by itself.
  void Track(QPainter* dc, const QPoint& pt) override;
  void Draw(QPainter* dc) override;

  // The dots of the straight line from (x1, y1) to (x2, y2), both ends included, one per step
  // along the longer direction; none for a single point.
  void AddLineDots(int x1, int y1, int x2, int y2);
  // The limiting rectangle, shrunk by the pen width, in which dots are drawn.
  QRect DotClipRect() const;

  std::vector<QPoint> m_dots;
};
