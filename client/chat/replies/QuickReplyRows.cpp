/*
 * Computes button rectangles from a row's right edge and finds the button under a point by testing
 * those same rectangles.
 */
#include "QuickReplyRows.h"

namespace {

constexpr int kPictureSize = 16;
constexpr int kPictureTop = 5;
constexpr int kLinkWidth = 24;
constexpr int kLinkHeight = 14;  // a line of the 12-pixel face

// The right end of the row (one past its last pixel).
int RightOf(const QRect& row) {
  // QRect::right() is one pixel less than this, which would shift every button.
  return row.x() + row.width();
}

}  // namespace

// For an own reply in a row at x 0, top 48, width 200, Edit covers x 160 to 175 and Delete x 180
// to 195, both y 53 to 68.
QRect QuickReplyButtonRect(int kind, QuickReplyHot button, const QRect& row) {
  const int right = RightOf(row);
  if (kind == QuickReplyKind::kMine && (button == QuickReplyHot::Edit || button == QuickReplyHot::Delete)) {
    const int left = right - (button == QuickReplyHot::Edit ? 40 : 20);
    return QRect(left, row.top() + kPictureTop, kPictureSize, kPictureSize);
  }
  if (kind == QuickReplyKind::kButtons &&
      (button == QuickReplyHot::Add || button == QuickReplyHot::Order)) {
    const int left = right - (button == QuickReplyHot::Add ? 60 : 30);
    return QRect(left, row.top() + (row.height() - kLinkHeight) / 2, kLinkWidth, kLinkHeight);
  }
  return {};
}

QuickReplyHot HitTestQuickReplyRow(int kind, const QRect& row, const QPoint& point) {
  // A button the kind lacks gives an empty rectangle, which contains no point.
  for (QuickReplyHot button :
       {QuickReplyHot::Delete, QuickReplyHot::Edit, QuickReplyHot::Add, QuickReplyHot::Order})
    if (QuickReplyButtonRect(kind, button, row).contains(point)) return button;
  return QuickReplyHot::None;
}
