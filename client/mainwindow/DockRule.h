#pragma once
// Docking at the top screen edge: a window pushed against the top edge slides up until only
// its bottom two pixels show, and slides fully into view when the pointer comes onto it.

#include <QPoint>

#include <optional>

// A window's rectangle: right and bottom lie just outside it.
struct DockRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool Contains(const QPoint& point) const {
    return point.x() >= left && point.x() < right && point.y() >= top && point.y() < bottom;
  }
  bool operator==(const DockRect&) const = default;
};

struct DockState {
  DockRect window;
  QPoint cursor;
  bool visible = true;
  bool keepInFront = false;   // the user keeps the window in front of others anyway
  bool popupInFront = false;  // the pop-up recorded by the main window has the focus
};

struct DockAction {
  enum class Topmost { kUnchanged, kTopmost, kNotTopmost };
  std::optional<DockRect> moveTo;
  Topmost topmost = Topmost::kUnchanged;
  bool operator==(const DockAction&) const = default;
};

// The smallest height of a window that slides out.
inline constexpr int kDockedShownHeight = 620;

// One step of the docking timer. A window that already stands where the step would move it
// is left alone, so that a docked window at rest is not moved or redrawn.
DockAction DockStep(const DockState& state);
