#include "QuickReplyRows.h"

namespace {

// The right end of the row (one past its last pixel).
int RightOf(const QRect& row) {
  return row.x() + row.width();
}

// Right - from .. right - to, top + 10 .. top + 21 (end excluded).
QRect HotArea(const QRect& row, int from, int to) {
  return QRect(RightOf(row) - from, row.top() + 10, from - to, 11);
}

}  // namespace

QuickReplyHot HitTestQuickReplyRow(int kind, const QRect& row, const QPoint& point) {
  if (kind == QuickReplyKind::kMine) {
    if (HotArea(row, 25, 9).contains(point)) return QuickReplyHot::Delete;
    if (HotArea(row, 45, 29).contains(point)) return QuickReplyHot::Edit;
  } else if (kind == QuickReplyKind::kButtons) {
    if (HotArea(row, 60, 38).contains(point)) return QuickReplyHot::Add;
    if (HotArea(row, 30, 8).contains(point)) return QuickReplyHot::Order;
  }
  return QuickReplyHot::None;
}

QRect QuickReplyEditPicture(const QRect& row) {
  return QRect(RightOf(row) - 40, row.top() + 5, 16, 16);
}

QRect QuickReplyDeletePicture(const QRect& row) {
  return QRect(RightOf(row) - 20, row.top() + 5, 16, 16);
}

QRect QuickReplyAddLink(const QRect& row) {
  return QRect(RightOf(row) - 60, row.top(), 30, row.height());
}

QRect QuickReplyOrderLink(const QRect& row) {
  return QRect(RightOf(row) - 30, row.top(), 30, row.height());
}
