/*
 * Works out one docking step purely from the state passed in and returns the move and the topmost
 * change for the caller to apply.
 */
#include "DockRule.h"

#include <algorithm>

DockAction DockStep(const DockState& state) {
  const DockRect& window = state.window;
  DockAction action;
  if (window.Contains(state.cursor)) {
    if (window.top <= 1) {
      const int height = std::max(window.bottom - window.top, kDockedShownHeight);
      const DockRect shown{window.left, 0, window.right, height};
      if (shown != window) action.moveTo = shown;
    }
    if (window.top < 0 && state.visible && !state.keepInFront)
      action.topmost = DockAction::Topmost::kNotTopmost;
    return action;
  }
  // Already hidden: at rest.
  if (window.top >= 2 || window.bottom == 2 || state.popupInFront) return action;
  // The height survives the slide: top 0 and bottom 700 become -698 and 2, from which the slide
  // back gets 700 again.
  action.moveTo = DockRect{window.left, window.top - window.bottom + 2, window.right, 2};
  if (state.visible && !state.keepInFront) action.topmost = DockAction::Topmost::kTopmost;
  return action;
}
