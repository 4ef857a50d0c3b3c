#pragma once
// What the main window does with a key or a mouse message before the element or child window
// under it sees it: F1 opens the help page, the space bar is swallowed outside the search box,
// a click in the search strip opens the search box and a click elsewhere closes the drop list,
// a double click on the caption strip is kept from the window, contacts dragged out of a pane
// are dropped on a chat window, the pointer resting on the weather area shows the weather tip
// and the wheel over the content area scrolls the list of the visible pane. Pure functions of
// the message and the window's state; the window acts on their answer.

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

#include "MainWindowTabs.h"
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

// A left double click at a screen point: true when the window keeps it to itself. The caption
// strip is the top 30 pixels of the client area (client, in screen coordinates) left of the
// skin button's left edge - 10; there a double click would maximise or restore the window,
// except on the login-places link (loginLink) while the account is signed in elsewhere too.
bool KeepsCaptionDoubleClick(const QPoint& pt, const QRect& client, const QRect& skinButton,
                             const QRect& loginLink, bool signedInElsewhere);

// The weather area of the window (screen rectangle): x from right - 58 to right - 10 and y
// from top + 35 to top + 83, bounds included (right is the window's left + width).
bool InWeatherArea(const QRect& window, const QPoint& pt);

// The panes whose contacts can be dragged onto a chat window, and the ones among them that
// start a drag on a tab (empty for the other tabs).
inline constexpr PaneSlot kDragPanes[] = {PaneSlot::Organisation,  PaneSlot::Friends,
                                          PaneSlot::PublicGroups,  PaneSlot::ContactGroups,
                                          PaneSlot::Visitors,      PaneSlot::Staff};
std::vector<PaneSlot> DragPanesOfTab(int tab);

// Where the wheel goes while the pointer is over the content area: the list of a pane, or
// (on the feed tab) the window under the pointer; nowhere on the other tabs.
struct WheelTarget {
  enum class Kind { None, PaneList, WindowUnderCursor } kind = Kind::None;
  PaneSlot pane = PaneSlot::Organisation;
  bool operator==(const WheelTarget&) const = default;
};
WheelTarget WheelTargetOfTab(int tab, int organisationView, int groupView);
// The content area the wheel is taken over: the organisation pane's screen rectangle, its top
// 24 pixels lower on the feed tab (under the feed's sub-view buttons).
QRect WheelArea(const QRect& organisationPane, int tab);
