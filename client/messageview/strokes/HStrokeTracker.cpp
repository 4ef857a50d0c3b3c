/*
 * Works out the eight handle squares of a stroke's frame and paints them. Drawing asks for each
 * square by number, so position and colour both hang on the same numbering.
 */
#include "HStrokeTracker.h"

#include <QPainter>

QRect HStrokeTracker::HandleRect(int handle) const {
  const int n = m_nHandleSize;
  const bool inside = (m_nStyle & kResizeOutside) == 0;
  const int left = inside ? m_rect.left() : m_rect.left() - n;
  const int top = inside ? m_rect.top() : m_rect.top() - n;
  // With left 10, width 100 and size 6, the right handles start at 104 inside or 110 outside; the
  // middle ones start at 57 either way.
  const int right = inside ? m_rect.left() + m_rect.width() - n : m_rect.left() + m_rect.width();
  const int bottom = inside ? m_rect.top() + m_rect.height() - n : m_rect.top() + m_rect.height();
  const int midX = m_rect.left() + (m_rect.width() - n) / 2;
  const int midY = m_rect.top() + (m_rect.height() - n) / 2;
  static constexpr struct {
    int x, y;  // 0 left or top, 1 middle, 2 right or bottom
  } kPlaces[8] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
  // A number outside 0 to 7 gives an empty rectangle instead of reading past the table.
  if (handle < 0 || handle > 7) return {};
  const int xs[3] = {left, midX, right};
  const int ys[3] = {top, midY, bottom};
  return QRect(xs[kPlaces[handle].x], ys[kPlaces[handle].y], n, n);
}

void HStrokeTracker::Draw(QPainter* dc) const {
  if (!dc || (m_nStyle & (kResizeInside | kResizeOutside)) == 0) return;
  for (int handle = 0; handle < 8; ++handle) {
    bool black = true;
    if (m_nKind == 1)
      black = m_bReversed ? (handle == 1 || handle == 3) : (handle == 0 || handle == 2);
    const QRect box = HandleRect(handle);
    dc->fillRect(box, black ? Qt::black : Qt::white);
    if (!black) {
      dc->setPen(QPen(Qt::black, 1));
      dc->setBrush(Qt::NoBrush);
      // A one-pixel pen draws one pixel beyond the given width and height, so the shrink keeps the
      // outline within the box.
      dc->drawRect(box.adjusted(0, 0, -1, -1));
    }
  }
}
