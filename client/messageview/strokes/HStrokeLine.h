#pragma once
// A straight arrow from the first to the second point with a filled head at the second; also
// the base of the other two-point strokes (rectangle, ellipse, text, selection), which share
// its point rule: the second point added replaces itself from then on.

#include "HStroke.h"

class HStrokeLine : public HStroke {
 public:
  static constexpr int kHeadSize = 12;
  static constexpr double kHeadHalfAngle = 3.1415926 / 12;

  HStrokeLine() : HStroke(kLine, 1) {}
  std::unique_ptr<HStroke> Clone() const override { return std::make_unique<HStrokeLine>(*this); }

  // Hit within about a pen width of the line, strictly between the two x coordinates (a
  // vertical line is never hit).
  bool HitTest(const QPoint& pt) const override;
  void AddPoint(int x, int y) override;
  // With two points the previous look is erased by drawing it again in not-xor, then the new
  // look drawn the same way; with one point the point is added and the stroke drawn.
  void Track(QPainter* dc, const QPoint& pt) override;
  // Needs two points; arrows (tracker kind 1) get their head, then the shape.
  void Draw(QPainter* dc) override;
  void DrawShape(QPainter* dc) override;

  // The two wing points of a head from `from` to `tip` (head size, half-angle); none when the
  // points coincide. The head is never longer than the arrow.
  static bool ArrowWings(const QPoint& from, const QPoint& tip, QPoint& wing1, QPoint& wing2);

 protected:
  HStrokeLine(int type, int trackerKind) : HStroke(type, trackerKind) {}
  // Track with the given raster operation (not-xor for the shapes, xor for text).
  void TrackWith(QPainter* dc, const QPoint& pt, int rasterOp);
};
