#pragma once
// A polyline through all its points, in the order they were added.

#include "HStroke.h"

class HStrokePoly : public HStroke {
 public:
  HStrokePoly() : HStroke(kPoly, 4) {}
  std::unique_ptr<HStroke> Clone() const override { return std::make_unique<HStrokePoly>(*this); }

  // Hit only on one of the points exactly.
  bool HitTest(const QPoint& pt) const override;
  void Track(QPainter* dc, const QPoint& pt) override;
  void DrawShape(QPainter* dc) override;
};
