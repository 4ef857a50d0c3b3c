#pragma once
// A hollow rectangle on its two points.

#include "HStrokeLine.h"

class HStrokeRect : public HStrokeLine {
 public:
  HStrokeRect() : HStrokeLine(kRect, 4) {}
  std::unique_ptr<HStroke> Clone() const override { return std::make_unique<HStrokeRect>(*this); }

  // Hit on a band about 5 pixels wide along the border of the rectangle as stored (first
  // point top-left); a rectangle stored the other way round is never hit.
  bool HitTest(const QPoint& pt) const override;
  void DrawShape(QPainter* dc) override;

 protected:
  HStrokeRect(int type, int trackerKind) : HStrokeLine(type, trackerKind) {}
};
