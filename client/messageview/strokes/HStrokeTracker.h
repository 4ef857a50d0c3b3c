#pragma once
// The move and resize frame carried by every annotation stroke. The strokes only draw it (its
// handles) while they are marked or selected; the capture window moves and sizes strokes
// through its rectangle.

#include <QRect>

class QPainter;

class HStrokeTracker {
 public:
  enum Style {
    kSolidLine = 1,
    kDottedLine = 2,
    kHatchedBorder = 4,
    kResizeInside = 8,
    kResizeOutside = 16
  };

  explicit HStrokeTracker(int kind) : m_nKind(kind) {}

  // The eight handle squares, numbered top-left 0, top-right 1, bottom-right 2, bottom-left 3,
  // top 4, right 5, bottom 6, left 7: inside the rectangle with kResizeInside, else outside.
  QRect HandleRect(int handle) const;
  // Paints the handles in black; for kind 1 (a line's frame) the two handles on the line's ends
  // stay black (0 and 2, or 1 and 3 when the line rises) and the others are white.
  void Draw(QPainter* dc) const;

  QRect m_rect;  // normalised; right and bottom are exclusive
  int m_nStyle = kResizeInside;
  int m_nHandleSize = 6;
  int m_bReversed = 0;  // the stroke runs along the rising diagonal
  int m_nKind;
};
