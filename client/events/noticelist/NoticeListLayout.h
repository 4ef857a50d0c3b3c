#pragma once
// Where the notice list window puts its parts for a client size, a split (the list column's
// width) and a mode (0 broadcasts, 1 system messages, 2 friend requests), and the limits of
// the split and of the window. Pure functions.

#include <QRect>
#include <QSize>

#include <array>

namespace NoticeListLayout {

enum Element { kMinimise = 1, kMaximise = 2, kClose = 3, kAnswer = 4, kRecipientsLabel = 5,
               kDelete = 6, kElementCount = 7 };
inline constexpr QSize kMinimumSize{510, 375};
inline constexpr int kLeastSplit = 180;
inline constexpr int kLeastRightPane = 240;
// The splitter zone: the 10-pixel strip right of the list.
inline constexpr int kSplitterZone = 10;

struct Geometry {
  int split = 0;
  std::array<QRect, kElementCount> elements{};
  QRect list;
  QRect readingPane;  // modes 0 and 2
  QRect htmlView;     // mode 1
  QRect recipients;   // mode 0
};

// The first split of a mode: 230 for the lists of broadcasts and system messages, 300 for the
// friend requests; and the window's first size.
int InitialSplit(int mode);
QSize InitialSize(int mode);

// The layout; a split below 180 is raised to 180, and a split that leaves the right pane less
// than 240 pixels becomes width - 270.
Geometry LayOut(QSize client, int split, int mode);

// Where a splitter drag may put the line (x in the window), between the list's left edge +
// 180 and the right pane's right edge - 240; and the split a release at x gives.
int ClampDragLine(const Geometry& g, QSize client, int x);
int SplitForLine(const Geometry& g, int x);

}  // namespace NoticeListLayout
