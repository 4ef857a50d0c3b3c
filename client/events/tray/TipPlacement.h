#pragma once
// Where the message box's tray pop-up stands and how it is laid out: one 24-pixel row per
// pending notice (at most 10), placed by the side of the screen the desktop's panel takes
// (read from the screen's whole area against its work area) of the screen the tray is on.
// Pure functions.

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

enum class TaskbarSide { None, Bottom, Right, Left, Top };

// The panel's side: the work area's edge that stops short of the screen's edge, bottom and
// right before left and top; None when the work area is the whole screen.
TaskbarSide TaskbarSideOf(const QRect& screen, const QRect& workArea);

struct TipPlacement {
  static constexpr int kRowHeight = 24;
  static constexpr int kMaxRows = 10;
  static constexpr int kWidth = 310;

  int rows = 0;         // rows shown, 1 to 10
  QRect window;         // on the screen
  QRect list;           // in the window
  QRect stopFlashing;   // link "取消闪烁", in the window
  QRect viewAll;        // link "查看全部", in the window
  bool framed = false;  // more notices than rows: a frame around the list
};

// One screen of the desktop: its whole area and its work area (without the desktop's panels),
// in the desktop's coordinates.
struct ScreenAreas {
  QRect screen;
  QRect workArea;
};

// The screen the tray is on: the one holding the tray's point (the icon's place or the pointer
// of the last click on it); without a point on any screen, the first screen with a panel, else
// the primary one. Empty areas when there are no screens.
ScreenAreas TrayScreen(const std::vector<ScreenAreas>& screens, std::optional<QPoint> trayPoint,
                       std::size_t primary);

// The pop-up for this many pending notices (at least 1) on the screen.
TipPlacement PlaceTip(int notices, const QRect& screen, const QRect& workArea);

// Whether a placement is due for this many notices while rowsShown rows show (0 when never
// placed); with onlyWhenChanged only when the number of rows would change. grew: the list
// gets more rows than it had.
struct TipUpdate {
  bool place = false;
  bool grew = false;
};
TipUpdate DecideTipUpdate(int notices, int rowsShown, bool onlyWhenChanged);
