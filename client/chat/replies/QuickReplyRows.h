#pragma once
// The rows of the quick-reply tree and where their buttons lie: pure functions of the row's
// kind and rectangle, shared by the painter and the mouse handling, so that a button is
// pressed exactly where it is drawn.

#include <QRect>

// What a row of the quick-reply tree shows (kept as the row's data).
namespace QuickReplyKind {
inline constexpr int kGroup = 0;        // "我的回复", "公共回复", "常用资料"
inline constexpr int kMine = 1;         // an own reply, with edit and delete buttons
inline constexpr int kShared = 2;       // a public reply
inline constexpr int kFile = 3;         // a public file
inline constexpr int kButtons = 4;      // the "添加" and "排序" links under "我的回复"
inline constexpr int kPlaceholder = 5;  // the line of an empty group
}  // namespace QuickReplyKind

// The row heights by kind.
namespace QuickReplyRowHeight {
inline constexpr int kGroup = 30;   // groups, the link row and placeholders
inline constexpr int kPhrase = 24;  // replies
inline constexpr int kFile = 44;    // files
}  // namespace QuickReplyRowHeight

enum class QuickReplyHot { None, Delete, Edit, Add, Order };

// Where a button of a row of the kind is drawn and pressed: the edit and delete pictures of an
// own reply, 16 x 16 at (right - 40, top + 5) and (right - 20, top + 5); the "添加" and "排序"
// links of the link row, two 12-pixel characters on a 14-pixel line (24 x 14) from right - 60
// and right - 30, centred on the row. Empty for a button the kind does not have.
QRect QuickReplyButtonRect(int kind, QuickReplyHot button, const QRect& row);

// The button of the row under the point (viewport coordinates); None off every button.
QuickReplyHot HitTestQuickReplyRow(int kind, const QRect& row, const QPoint& point);
