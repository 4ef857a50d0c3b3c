#pragma once
// Shows or hides a top-level window with a short animation, in place of AnimateWindow: a
// slide or a roll from one edge, or a fade. The window animates at the place where it stands
// when the call comes; the frames come from the timeline the caller gives (the machine's or a
// test's), which must outlive the animation or stop it. UI thread.

#include <QPoint>
#include <QRect>

#include <cstdint>

class AnimationTimeline;
class QWidget;

constexpr std::uint32_t AW_HOR_POSITIVE = 0x00000001;  // from left to right
constexpr std::uint32_t AW_HOR_NEGATIVE = 0x00000002;  // from right to left
constexpr std::uint32_t AW_VER_POSITIVE = 0x00000004;  // from top to bottom
constexpr std::uint32_t AW_VER_NEGATIVE = 0x00000008;  // from bottom to top
constexpr std::uint32_t AW_HIDE = 0x00010000;          // hide instead of show
constexpr std::uint32_t AW_SLIDE = 0x00040000;         // slide instead of roll
constexpr std::uint32_t AW_BLEND = 0x00080000;         // fade instead of slide or roll

// One frame: where the window's top-left corner stands, which part of the window (in its own
// coordinates) shows, and how opaque it is. An empty part: nothing shows.
struct WindowAnimationFrame {
  QPoint pos;
  QRect visible;
  double opacity = 1.0;
};

// The frame elapsedMs into an animation of durationMs of a window whose place is geometry.
// A roll uncovers the window in place from the edge it starts at; a slide moves the window
// in behind that edge, so that the part first shown is the one nearest the direction of
// travel (a slide upwards first shows the window's top rows at the bottom of its place).
// Without a direction a slide or roll shows the whole window at once.
WindowAnimationFrame AnimationFrameAt(const QRect& geometry, std::uint32_t flags, int elapsedMs,
                                      int durationMs);

// Starts the animation and returns true; false (and nothing happens) without a window, when
// asked to show a window that is shown or to hide one that is hidden. When it ends the window
// stands at its place, whole and opaque, shown or (AW_HIDE) hidden.
bool AnimateWindow(QWidget* window, int durationMs, std::uint32_t flags,
                   AnimationTimeline& timeline);
