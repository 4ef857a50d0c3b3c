#pragma once
// A hollow ellipse inscribed in the rectangle of its two points.

#include "HStrokeLine.h"

class HStrokeEllipse : public HStrokeLine {
 public:
  HStrokeEllipse() : HStrokeLine(kEllipse, 3) {}
  std::unique_ptr<HStroke> Clone() const override {
    return std::make_unique<HStrokeEllipse>(*this);
  }

  // Hit when the distances to the two foci add up to the longer axis within 4 pen widths.
  bool HitTest(const QPoint& pt) const override;
  void DrawShape(QPainter* dc) override;
};
