/*
 * Works out the rectangles and positions for selecting a part of the screen: what lies under the
 * pointer, how a drag changes the selection, and where tool bar, panels and text box go. The
 * functions keep no state; each result follows from the arguments alone. HitTest and DragHandle
 * share one numbering, so the number found at the press can be passed on to the drag.
 */
#include "CaptureGeometry.h"

#include <algorithm>

namespace CaptureGeometry {

namespace {

// Edges with the right and bottom ones exclusive, the way the selection is dragged.
struct Edges {
  int left, top, right, bottom;
};

// QRect::right() is left + width - 1, so the edges are added up instead: left 10 and width 5 give
// the edge 15, not 14.
Edges EdgesOf(const QRect& rect) {
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Puts swapped edges back in order after a drag has crossed the opposite side.
QRect Normalised(const Edges& e) {
  return QRect(QPoint(std::min(e.left, e.right), std::min(e.top, e.bottom)),
               QSize(std::abs(e.right - e.left), std::abs(e.bottom - e.top)));
}

}  // namespace

// The first window containing the point wins, so the list must run from front to back; its
// children are searched from the last to the first. The result is cut to the screen, and is empty
// when nothing is hit.
QRect WindowRectAt(const std::vector<CaptureWindowRect>& windows, const QPoint& point,
                   const QSize& screen) {
  QRect found;
  for (const CaptureWindowRect& window : windows) {
    if (!window.rect.contains(point)) continue;
    found = window.rect;
    for (auto child = window.childRects.rbegin(); child != window.childRects.rend(); ++child) {
      if (child->contains(point)) {
        found = *child;
        break;
      }
    }
    break;
  }
  if (found.isEmpty()) return {};
  return found.intersected(QRect(QPoint(0, 0), screen));
}

// Handles lie outside the selection and touch it: 0 to 3 are the corners clockwise from the top
// left, 4 to 7 the middles of the top, right, bottom and left sides.
QRect HandleRect(const QRect& selection, int handle) {
  const Edges e = EdgesOf(selection);
  const int s = kHandleSize;
  const int midX = (e.left + e.right) / 2 - s / 2;
  const int midY = (e.top + e.bottom) / 2 - s / 2;
  switch (handle) {
    case 0:
      return QRect(e.left - s, e.top - s, s, s);
    case 1:
      return QRect(e.right, e.top - s, s, s);
    case 2:
      return QRect(e.right, e.bottom, s, s);
    case 3:
      return QRect(e.left - s, e.bottom, s, s);
    case 4:
      return QRect(midX, e.top - s, s, s);
    case 5:
      return QRect(e.right, midY, s, s);
    case 6:
      return QRect(midX, e.bottom, s, s);
    case 7:
      return QRect(e.left - s, midY, s, s);
    default:
      return {};
  }
}

// Gives 0 to 7 for a handle, 8 for the inside and -1 for a miss. Where handles overlap on a small
// selection, the lower number wins.
int HitTest(const QRect& selection, const QPoint& point) {
  if (selection.isEmpty()) return -1;
  for (int handle = 0; handle < 8; ++handle)
    if (HandleRect(selection, handle).contains(point)) return handle;
  return selection.contains(point) ? 8 : -1;
}

// With edges 10 and 20, moving handle 7 by 15 puts the left edge at 25; the result then starts at
// 20 and is 5 wide.
QRect DragHandle(const QRect& selection, int handle, const QPoint& delta) {
  Edges e = EdgesOf(selection);
  const int dx = delta.x(), dy = delta.y();
  switch (handle) {
    case 0:
      e.left += dx;
      e.top += dy;
      break;
    case 1:
      e.right += dx;
      e.top += dy;
      break;
    case 2:
      e.right += dx;
      e.bottom += dy;
      break;
    case 3:
      e.left += dx;
      e.bottom += dy;
      break;
    case 4:
      e.top += dy;
      break;
    case 5:
      e.right += dx;
      break;
    case 6:
      e.bottom += dy;
      break;
    case 7:
      e.left += dx;
      break;
    case 8:
      return selection.translated(delta);
    default:
      return selection;
  }
  return Normalised(e);
}

// Only moves the selection and never resizes it, so it is expected to fit the screen.
QRect KeepOnScreen(const QRect& selection, const QSize& screen) {
  QRect kept = selection;
  if (kept.left() < 0)
    kept.moveLeft(0);
  else if (kept.left() + kept.width() > screen.width())
    kept.moveLeft(screen.width() - kept.width());
  if (kept.top() < 0)
    kept.moveTop(0);
  else if (kept.top() + kept.height() > screen.height())
    kept.moveTop(screen.height() - kept.height());
  return kept;
}

// The inset applies only to points outside. For x from 0 to 99 and inset 3, a point at x 120 moves
// to 96, while one at 98 stays.
QPoint ClampIntoSelection(const QPoint& point, const QRect& selection, int inset) {
  if (selection.contains(point)) return point;
  const QRect inner = selection.adjusted(inset, inset, -inset, -inset);
  // The inner std::max keeps the upper bound from falling below the lower one in a tiny selection,
  // which std::clamp does not allow.
  return QPoint(std::clamp(point.x(), inner.left(), std::max(inner.left(), inner.right())),
                std::clamp(point.y(), inner.top(), std::max(inner.top(), inner.bottom())));
}

int ClampInset(int tool, int penWidth) {
  return (tool == 3 || tool == 4) && penWidth == 8 ? 3 : 0;
}

QRect TextBoxRect(const QPoint& point, const QRect& selection) {
  const Edges e = EdgesOf(selection);
  const int roomRight = e.right - point.x();
  const int roomBelow = e.bottom - point.y();
  int x = point.x(), width = 60;
  if (roomRight <= 30) {
    x = e.right - 30;
    width = 30;
  } else if (roomRight <= 60) {
    x = e.right - 60;
  }
  // Near the bottom the x and width found above are dropped for a narrow box. With right edge 200
  // and bottom 100, the point (150, 40) gives x 140 and width 60, but (150, 90) gives x 150, y 75
  // and width 30.
  if (roomBelow > 25) return QRect(x, point.y(), width, 25);
  return QRect(roomRight > 30 ? point.x() : e.right - 30, e.bottom - 25, 30, 25);
}

ToolBarPlace PlaceToolBar(const QRect& selection, const QSize& screen, const QSize& toolBar,
                          const QSize& panel, bool panelShown) {
  const Edges e = EdgesOf(selection);
  // Room for the bar and, when shown, the panel beyond it: heights 30 and 40 need 85. The bar goes
  // below the selection if that fits, else above it, else inside at the top.
  const int needed = toolBar.height() + 10 + (panelShown ? panel.height() + 5 : 0);
  ToolBarPlace place;
  int top;
  bool inside = false;
  if (e.bottom < screen.height() - needed) {
    top = e.bottom + 10;
  } else if (needed < e.top) {
    top = e.top - toolBar.height() - 10;
    place.above = true;
  } else {
    top = e.top + 10;
    inside = true;
  }
  const int right = std::min(e.right, screen.width());
  int left = right - toolBar.width();
  // A selection too narrow to hold the bar gets it alongside, on the left if there is room, else
  // on the right.
  if (inside && selection.width() < toolBar.width() + 4)
    left = e.left >= toolBar.width() ? e.left - toolBar.width() : e.right;
  place.toolBar = QPoint(std::max(0, left), std::max(0, top));
  const int panelTop = place.above ? place.toolBar.y() - panel.height() - 5
                                   : place.toolBar.y() + toolBar.height() + 5;
  const int panelLeft = place.toolBar.x() + toolBar.width() - panel.width();
  place.panel = QPoint(std::max(0, panelLeft), std::max(0, panelTop));
  return place;
}

QPoint PanelUnderToolBar(const QRect& toolBar, int panelWidth, const QSize& screen) {
  const int x = std::max(0, std::min(toolBar.left(), screen.width() - panelWidth));
  const int bottom = toolBar.top() + toolBar.height();
  // With the bar's bottom at 730, a screen 800 high puts the panel at 735; one 768 high puts it 43
  // above the bar's top.
  const int y = bottom + 43 < screen.height() ? bottom + 5 : toolBar.top() - 43;
  return QPoint(x, y);
}

QPoint HintPanelPlace(bool right, const QSize& screen) {
  return right ? QPoint(screen.width() - 285, 10) : QPoint(10, 10);
}

bool NearHintPanel(const QRect& panel, const QPoint& point) {
  // The margin makes a point up to 7 pixels outside the panel count as near.
  return panel.adjusted(-7, -7, 7, 7).contains(point);
}

}  // namespace CaptureGeometry
