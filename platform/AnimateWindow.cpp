/*
 * Shows or hides a widget by sliding, rolling or fading it. AnimationFrameAt computes position,
 * visible part and opacity purely from the elapsed time, and ApplyFrame puts them on the widget.
 * AnimateWindow applies the first frame itself and leaves the later ones to the caller's timeline.
 */
#include "AnimateWindow.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "AnimationTimeline.h"

namespace {

struct AxisPart {
  int offset = 0;  // added to the window's position on the axis
  int start = 0;   // first shown pixel in the window's coordinates
  int length = 0;  // shown pixels
};

// One axis of a slide or roll: direction +1 starts at the low edge, -1 at the high edge, 0
// does not move on this axis.
AxisPart AxisAt(int direction, int size, double shown, bool slide) {
  if (direction == 0) return {0, 0, size};
  const int length = static_cast<int>(std::lround(shown * size));
  const int hidden = size - length;
  // With size 200 and a quarter shown, length is 50 and hidden 150. A slide moves the window by
  // -150 and shows it from pixel 150, so its far edge appears at the original place; a roll stays
  // put and shows pixels 0 to 49.
  if (direction > 0) return {slide ? -hidden : 0, slide ? hidden : 0, length};
  return {slide ? hidden : 0, slide ? 0 : hidden, length};
}

int Direction(std::uint32_t flags, std::uint32_t positive, std::uint32_t negative) {
  // The positive flag wins when both are set.
  if (flags & positive) return 1;
  if (flags & negative) return -1;
  return 0;
}

void ApplyFrame(QWidget* window, const QRect& geometry, const WindowAnimationFrame& frame) {
  // An empty region is handled by hiding, as setting an empty mask would not hide the window.
  if (frame.visible.isEmpty()) {
    window->hide();
    return;
  }
  window->move(frame.pos);
  if (frame.visible == QRect(QPoint(0, 0), geometry.size()))
    window->clearMask();
  else
    window->setMask(frame.visible);
  window->setWindowOpacity(frame.opacity);
  if (!window->isVisible()) window->show();
}

}  // namespace

WindowAnimationFrame AnimationFrameAt(const QRect& geometry, std::uint32_t flags, int elapsedMs,
                                      int durationMs) {
  const double progress =
      durationMs <= 0 ? 1.0 : std::clamp(static_cast<double>(elapsedMs) / durationMs, 0.0, 1.0);
  // Hiding plays the same frames backwards.
  const double shown = (flags & AW_HIDE) ? 1.0 - progress : progress;
  WindowAnimationFrame frame;
  frame.pos = geometry.topLeft();
  if (flags & AW_BLEND) {
    frame.visible = shown > 0.0 ? QRect(QPoint(0, 0), geometry.size()) : QRect();
    frame.opacity = shown;
    return frame;
  }
  const bool slide = (flags & AW_SLIDE) != 0;
  const AxisPart x =
      AxisAt(Direction(flags, AW_HOR_POSITIVE, AW_HOR_NEGATIVE), geometry.width(), shown, slide);
  const AxisPart y =
      AxisAt(Direction(flags, AW_VER_POSITIVE, AW_VER_NEGATIVE), geometry.height(), shown, slide);
  frame.pos += QPoint(x.offset, y.offset);
  frame.visible = QRect(x.start, y.start, x.length, y.length);
  return frame;
}

bool AnimateWindow(QWidget* window, int durationMs, std::uint32_t flags,
                   AnimationTimeline& timeline) {
  if (!window) return false;
  const bool hide = (flags & AW_HIDE) != 0;
  // Only a visible window can be hidden and only a hidden one shown; otherwise nothing is changed.
  if (window->isVisible() != hide) return false;
  const QRect geometry(window->pos(), window->size());
  // Becomes null if the widget is destroyed while the timeline still runs, which turns later
  // frames into no-ops.
  QPointer<QWidget> guard = window;
  const auto frameAt = [guard, geometry, flags, durationMs, hide](int elapsedMs) {
    if (!guard) return;
    if (elapsedMs < durationMs) {
      ApplyFrame(guard, geometry, AnimationFrameAt(geometry, flags, elapsedMs, durationMs));
      return;
    }
    // The end: the window whole at its place.
    guard->move(geometry.topLeft());
    guard->clearMask();
    guard->setWindowOpacity(1.0);
    guard->setVisible(!hide);
  };
  // With a duration of 0 or less this call already takes the final branch, so no timeline is
  // needed.
  frameAt(0);
  if (durationMs > 0) timeline.Start(durationMs, frameAt);
  return true;
}
