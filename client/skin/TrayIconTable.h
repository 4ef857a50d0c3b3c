#pragma once
// The tables of the tray icon: which icon of the icon pack each slot shows, the status menu of
// the right button, and the tip's length limit.

#include <QString>

#include <vector>

#include "WinTypes.h"

// Slots of the tray icon table.
enum TrayIconSlot {
  kTrayOffline = 0,
  kTrayAway = 1,
  kTrayOnline = 2,
  kTraySender = 3,  // the sender's picture, filled by the main window
  kTrayBlank = 4,
  kTrayOfflineMessage = 5,
  kTrayFriendCheck = 6,
  kTrayGroupCheck = 7,
  kTrayIconCount = 8,
};

// The icon pack entry of a slot for a tray style (0 generic status icons, 1 boy, 2 girl);
// empty for the sender slot and slots out of range.
QString TrayIconName(int slot, int trayStyle);

// One line of the status menu; command 0 is a separator.
struct TrayMenuLine {
  QString text;
  UINT command;
  int iconCell;  // cell of the menu sprite, -1 none
};
// The status menu, top to bottom.
const std::vector<TrayMenuLine>& TrayMenuLines();

// The tip as the notification area holds it: at most 127 characters, never ending in half
// of a surrogate pair.
QString CutTrayTip(const QString& text);
constexpr int kTrayTipMax = 127;
