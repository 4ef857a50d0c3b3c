#include "DockRule.h"

#include <algorithm>

DockAction DockStep(const DockState& state) {
  const DockRect& window = state.window;
  DockAction action;
  if (window.Contains(state.cursor)) {
    if (window.top <= 1) {
      const int height = std::max(window.bottom - window.top, kDockedShownHeight);
      action.moveTo = DockRect{window.left, 0, window.right, height};
    }
    if (window.top < 0 && state.visible && !state.keepInFront)
      action.topmost = DockAction::Topmost::kNotTopmost;
    return action;
  }
  if (window.top >= 2 || state.popupInFront) return action;
  action.moveTo = DockRect{window.left, window.top - window.bottom + 2, window.right, 2};
  if (window.bottom != 2 && state.visible && !state.keepInFront)
    action.topmost = DockAction::Topmost::kTopmost;
  return action;
}
