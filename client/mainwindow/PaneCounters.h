#pragma once
// The counters drawn at the right of the sub-tab row: the number of friends under the friends
// view of the contacts tab, and the number of waiting visitors under the visitor tab.

#include <QRect>

#include <optional>

class QPainter;

struct PaneCounterState {
  int currentTab = 0;                  // 1 contacts, 5 visitors, ...
  int organisationView = 0;            // 1: the friends view of the contacts tab
  std::optional<int> friendCount;      // the friends pane's item count, when the pane exists
  std::optional<int> waitingVisitors;  // when the visitor conversation pane exists
};

// Draws the counter the state calls for in the painter's current font ("共%d个联系人", or
// "等待接入%d人" with the number in red); returns the waiting-visitor text area when it drew
// that text, else an empty rectangle.
QRect DrawPaneCounters(QPainter& dc, int width, const PaneCounterState& state);
