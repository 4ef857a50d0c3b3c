/*
 * Hit tests and placement for embedded items, computed from the arguments alone with pixel offsets
 * mostly measured from the item's right edge.
 */
#include "ItemZones.h"

#include <algorithm>

bool InVoiceIconZone(const ItemBox& item, QPoint point) {
  // With right at 100, x from 78 to 100 counts, which is 23 columns.
  return item.Contains(point) && point.x() > item.right - 23;
}

bool InFileButtonZone(const ItemBox& item, int offset, QPoint point) {
  const int top = item.top + offset;
  return item.Contains(point) && item.right - 29 < point.x() && point.x() < item.right - 10 &&
         top + 38 < point.y() && point.y() < top + 57;
}

QRect FileButtonRect(const ItemBox& item, int offset) {
  return {item.right - 28, item.top + offset + 39, 17, 17};
}

bool InHistoryLinkZone(const ItemBox& item, const QString& path, QPoint point) {
  const int width = item.right - item.left;
  const bool more = path.endsWith(u"/historymore.png") || path.endsWith(u"\\historymore.png");
  const int zone = more ? 71 : 95;
  // The margin centres the whole picture: in an item 400 wide starting at 0, historymore.png gets
  // margin 152 and accepts x from 178 to 247.
  const int margin = (width - (more ? 95 : 118)) / 2;
  return item.Contains(point) && item.right - margin - zone < point.x() &&
         point.x() < item.right - margin;
}

QPoint ItemToolBarPosition(const QRect& view, int clientWidth, const ItemBox& item, QSize bar) {
  QRect window = view;
  if (clientWidth > 0 && clientWidth != window.width()) window.setWidth(clientWidth);
  const int windowRight = window.x() + window.width();
  const int windowBottom = window.y() + window.height();
  int x = window.x() + item.right;
  if (x + bar.width() > windowRight) x = windowRight - bar.width();
  int y = window.y() + item.bottom - 29;
  // The lower bound is applied last, so it wins in a view less than 29 pixels high.
  y = std::min(std::max(y, window.y()), windowBottom - 29);
  return {x, y};
}
