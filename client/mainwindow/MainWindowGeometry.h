#pragma once
// Where the main window opens and how its size is held within its limits: 309 to 574 pixels
// wide, at least 600 high.

#include <QRect>

// What setup.ini [kivdlg] keeps of the window.
struct SavedWindowPlace {
  bool firstOpen = true;  // IsFirstOpen
  int xpos = 0;
  int ypos = 0;
  int xlen = 309;
  int ylen = 687;
};

// How much of the window's width and height a later opening keeps on the available area.
inline constexpr int kMainWindowMinShown = 100;

// The first opening: at the right edge of the screen (x = screen width - 319, y = 20),
// 309 x 687. Later openings: the saved place with the width held to 309 ... 574 and the height
// raised to 600; a left edge beyond the screen moves the window so that it ends at the edge.
// A saved place off or almost off the available area (the screen less the desktop's panels;
// none when empty) is then brought back onto it: the top edge within the area, and at least
// kMainWindowMinShown pixels of the width and of the height on it.
QRect MainWindowOpenRect(const SavedWindowPlace& saved, int screenWidth, const QRect& available);

// The edges being dragged while the window is sized.
enum class SizingEdge { Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

// The dragged rectangle held to the limits: the dragged edges give way, the opposite edges stay.
QRect HoldSizingRect(SizingEdge edge, const QRect& dragged);
