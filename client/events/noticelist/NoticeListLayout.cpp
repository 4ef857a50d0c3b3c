/*
 * Computes the rectangles of the window's parts in client pixels and corrects a split that doesn't
 * fit; the drag helpers work from the resulting geometry.
 */
#include "NoticeListLayout.h"

#include <algorithm>

namespace NoticeListLayout {

int InitialSplit(int mode) {
  return mode == 2 ? 300 : 230;
}

QSize InitialSize(int mode) {
  // The window never gets smaller than its least size, which 680 x 360 and 500 x 350 would
  // undercut.
  const QSize wanted = mode == 2 ? QSize(500, 350) : QSize(680, 360);
  // Each dimension is raised separately: 500 x 350 becomes 510 x 375, and 680 x 360 becomes 680 x
  // 375.
  return wanted.expandedTo(kMinimumSize);
}

Geometry LayOut(QSize client, int split, int mode) {
  Geometry g;
  const int W = client.width();
  const int H = client.height();
  if (split < kLeastSplit)
    split = kLeastSplit;
  else if (W < split + kLeastRightPane)
    split = W - kLeastRightPane - 30;
  g.split = split;
  g.elements[kClose] = QRect(W - 40, 0, 40, 40);
  g.elements[kMinimise] = QRect(W - 80, 0, 40, 40);
  g.elements[kMaximise] = QRect(W - 80, 0, 40, 40);
  g.list = QRect(1, 41, split, H - 43);
  if (mode == 1) {
    g.htmlView = QRect(split + 8, 41, W - split - 10, H - 43);
  } else if (mode == 2) {
    g.elements[kAnswer] = QRect(W - 140, 48, 125, 25);
    g.elements[kDelete] = QRect(W - 75, 48, 60, 26);
    g.readingPane = QRect(split + 8, 81, W - split - 10, H - 83);
  } else {
    g.elements[kRecipientsLabel] = QRect(split + 23, 53, 50, 16);
    g.recipients = QRect(split + 73, 55, W - split - 88, 16);
    g.readingPane = QRect(split + 20, 81, W - split - 22, H - 83);
  }
  return g;
}

int ClampDragLine(const Geometry& g, QSize client, int x) {
  const int least = g.list.left() + kLeastSplit;
  const int most = client.width() - 2 - kLeastRightPane;  // the right pane ends 2 pixels in
  // std::clamp needs its lower bound not above the upper. At width 400 the bounds would be 181 and
  // 158, so both become 181.
  return std::clamp(x, least, std::max(least, most));
}

int SplitForLine(const Geometry& g, int x) {
  return x - g.list.left();
}

}  // namespace NoticeListLayout
