/*
 * Computes the main window's rectangle when it opens and while the user drags an edge. Both
 * functions hold the width to 309 to 574 pixels and the height to at least 600, with no upper
 * limit on the height. They touch no window and only return the rectangle to use.
 */
#include "MainWindowGeometry.h"

#include <algorithm>

namespace {

constexpr int kMinWidth = 309;
constexpr int kMaxWidth = 574;
constexpr int kMinHeight = 600;

}  // namespace

QRect MainWindowOpenRect(const SavedWindowPlace& saved, int screenWidth, const QRect& available) {
  // The first opening ignores the saved values and the available area. On a 1920 wide screen x is
  // 1601, and the right edge at 1910 leaves a gap of 10.
  if (saved.firstOpen) return QRect(screenWidth - 319, 20, 309, 687);
  const int width = std::clamp(saved.xlen, kMinWidth, kMaxWidth);
  const int height = std::max(saved.ylen, kMinHeight);
  int x = saved.xpos > screenWidth ? screenWidth - width : saved.xpos;
  int y = saved.ypos;
  if (!available.isEmpty()) {
    // Right and bottom one past the area's last pixel.
    const int right = available.left() + available.width();
    const int bottom = available.top() + available.height();
    // The max comes last, so the left limit wins if both cannot hold. For y the same order keeps
    // the top edge from going above the area.
    x = std::max(std::min(x, right - kMainWindowMinShown),
                 available.left() + kMainWindowMinShown - width);
    y = std::max(std::min(y, bottom - kMainWindowMinShown), available.top());
  }
  return QRect(x, y, width, height);
}

// The corrected size is applied to the dragged side while the opposite side stays put. Dragging
// Left to x 500 with width 200 gives right 700, width 309 and left 391; resizing from the left
// would otherwise push the window along.
QRect HoldSizingRect(SizingEdge edge, const QRect& dragged) {
  // Windows rectangles: right and bottom lie one past the last pixel.
  int left = dragged.left();
  int top = dragged.top();
  int right = dragged.left() + dragged.width();
  int bottom = dragged.top() + dragged.height();
  const int width = std::clamp(right - left, kMinWidth, kMaxWidth);
  const int height = std::max(bottom - top, kMinHeight);
  switch (edge) {
    case SizingEdge::Left:
    case SizingEdge::Top:
    case SizingEdge::TopLeft:
      left = right - width;
      top = bottom - height;
      break;
    case SizingEdge::Right:
    case SizingEdge::Bottom:
    case SizingEdge::BottomRight:
      right = left + width;
      bottom = top + height;
      break;
    case SizingEdge::TopRight:
      right = left + width;
      top = bottom - height;
      break;
    case SizingEdge::BottomLeft:
      left = right - width;
      bottom = top + height;
      break;
  }
  return QRect(left, top, right - left, bottom - top);
}
