#pragma once
// A text laid out in the rectangle of its two points as stored: the text's own line breaks
// ("\r\n", put in by the owner) make the lines; the drawing wraps nothing and shows only what
// falls inside the rectangle. Drawn in the stroke's colour with a "宋体" font of the stroke's
// font height, weight 400, on a transparent background.

#include "HStrokeLine.h"

class HStrokeText : public HStrokeLine {
 public:
  HStrokeText() : HStrokeLine(kText, 1) {}
  std::unique_ptr<HStroke> Clone() const override { return std::make_unique<HStrokeText>(*this); }

  // As the line's, but with xor.
  void Track(QPainter* dc, const QPoint& pt) override;
  void Draw(QPainter* dc) override;
};
