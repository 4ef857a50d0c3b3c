#pragma once
// The rows of the quick-reply tree and where their buttons lie: pure functions of the row's
// kind and rectangle, shared by the painter and the mouse handling.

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

// The button of the row under the point (viewport coordinates): the edit and delete buttons
// of an own reply, the "添加" and "排序" links of the link row; None anywhere else.
QuickReplyHot HitTestQuickReplyRow(int kind, const QRect& row, const QPoint& point);

// Where the painter draws the edit and delete pictures (16 x 16) of a hovered own reply, and
// the two links.
QRect QuickReplyEditPicture(const QRect& row);
QRect QuickReplyDeletePicture(const QRect& row);
QRect QuickReplyAddLink(const QRect& row);
QRect QuickReplyOrderLink(const QRect& row);
