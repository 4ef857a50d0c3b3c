#pragma once
// The colours of roles every window shares, taken from the current skin: the one selection
// colour of every list, tree and grid, the lighter colour of the row under the mouse, and the
// colour of links.

#include "WinTypes.h"

// The skin's selected-row colour ([qcolor] clr1); RGB(209, 229, 255) before a skin's colours
// are loaded.
COLORREF SelectedRowColour();
// The skin's hot-row colour ([qcolor] clr2), lighter than the selected row; RGB(232, 242, 255)
// before a skin's colours are loaded.
COLORREF HotRowColour();
// The skin's link colour ([qcolor] clr17); RGB(0, 106, 180) before a skin's colours are
// loaded.
COLORREF LinkColour();
