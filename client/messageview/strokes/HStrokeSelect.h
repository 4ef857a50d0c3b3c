#pragma once
// The dashed red selection frame: a rectangle that always draws red and dashed.

#include "HStrokeRect.h"

class HStrokeSelect : public HStrokeRect {
 public:
  HStrokeSelect() : HStrokeRect(kSelect, 4) {}
  std::unique_ptr<HStroke> Clone() const override { return std::make_unique<HStrokeSelect>(*this); }

  void Draw(QPainter* dc) override;
};
