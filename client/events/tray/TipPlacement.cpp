/*
 * Works out which screen the tray pop-up belongs to, where it stands there and when it must be
 * placed again. TaskbarSideOf is the base: TrayScreen uses it to find a screen with a panel, and
 * PlaceTip uses it to choose the corner. The results depend on the arguments alone.
 */
#include "TipPlacement.h"

#include <algorithm>

namespace {

// Windows-style edges: right and bottom just outside the rectangle.
int RightEdge(const QRect& r) {
  return r.x() + r.width();
}

int BottomEdge(const QRect& r) {
  return r.y() + r.height();
}

}  // namespace

TaskbarSide TaskbarSideOf(const QRect& screen, const QRect& workArea) {
  // The first edge that falls short decides: a work area ending at 1040 on a screen ending at 1080
  // gives Bottom, even if its left edge is moved in too.
  if (BottomEdge(workArea) < BottomEdge(screen)) return TaskbarSide::Bottom;
  if (RightEdge(workArea) < RightEdge(screen)) return TaskbarSide::Right;
  if (workArea.x() > screen.x()) return TaskbarSide::Left;
  if (workArea.y() > screen.y()) return TaskbarSide::Top;
  return TaskbarSide::None;
}

ScreenAreas TrayScreen(const std::vector<ScreenAreas>& screens, std::optional<QPoint> trayPoint,
                       std::size_t primary) {
  if (trayPoint) {
    for (const ScreenAreas& areas : screens)
      if (areas.screen.contains(*trayPoint)) return areas;
  }
  for (const ScreenAreas& areas : screens)
    if (TaskbarSideOf(areas.screen, areas.workArea) != TaskbarSide::None) return areas;
  if (primary < screens.size()) return screens[primary];
  return screens.empty() ? ScreenAreas{} : screens.front();
}

TipPlacement PlaceTip(int notices, const QRect& screen, const QRect& workArea) {
  TipPlacement tip;
  tip.rows = std::clamp(notices, 1, TipPlacement::kMaxRows);
  tip.framed = notices > TipPlacement::kMaxRows;
  const int h = tip.rows * TipPlacement::kRowHeight;
  // The default is the lower right corner, 5 pixels from the right edge and 2 from the bottom. In
  // a work area of 1920 x 1040, three rows give h = 72, left 1605, top 886 and a window 152 high
  // that ends at 1038.
  int left = RightEdge(workArea) - 315;
  int top = BottomEdge(workArea) - h - 82;
  switch (TaskbarSideOf(screen, workArea)) {
    case TaskbarSide::Left:
      left = workArea.x() + 5;
      break;
    case TaskbarSide::Top:
      top = workArea.y() + 5;
      break;
    case TaskbarSide::Bottom:
    case TaskbarSide::Right:
    case TaskbarSide::None:
      break;
  }
  const int height = h + 80;
  tip.window = QRect(left, top, TipPlacement::kWidth, height);
  tip.list = QRect(20, 40, 270, h);
  tip.stopFlashing = QRect(20, height - 32, 50, 15);
  tip.viewAll = QRect(243, height - 32, 50, 15);
  return tip;
}

TipUpdate DecideTipUpdate(int notices, int rowsShown, bool onlyWhenChanged) {
  TipUpdate update;
  if (notices <= 0) return update;
  if (onlyWhenChanged) {
    if (notices == rowsShown) return update;
    // Beyond ten notices the row count stays at ten, so going from 10 to 15 needs no new
    // placement.
    if (rowsShown == TipPlacement::kMaxRows && notices >= TipPlacement::kMaxRows) return update;
    update.grew = rowsShown < notices;
  }
  update.place = true;
  return update;
}
