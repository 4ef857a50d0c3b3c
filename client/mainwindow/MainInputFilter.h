#pragma once
// What the main window does with a key or a click before the element under it sees it: F1
// opens the help page, the space bar is swallowed outside the search box, a click in the
// search strip opens the search box and a click elsewhere closes the drop list. Pure functions
// of the message; the window acts on their answer.

#include <QRect>

#include "WinTypes.h"

enum class MainKeyAction {
  Pass,      // the key goes on to its target
  Swallow,   // nobody sees it
  OpenHelp,  // the help page opens (the help command) and nobody sees the key
};

// A key message (WM_KEYDOWN or WM_SYSKEYDOWN with a Qt key code), with whether the keyboard
// focus is in the search box.
MainKeyAction ClassifyMainWindowKey(UINT message, int key, bool focusInSearchBox);

// The strip of the search box in client coordinates: x from 1 to width - 1, y from 129 to 158
// (right and bottom exclusive).
QRect SearchStripRect(int clientWidth);
