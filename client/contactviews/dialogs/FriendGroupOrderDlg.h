#pragma once
// "分组排序" of the friend groups (table grouping; the order goes to the server as request
// 180): the group order dialog over the friend groups.

#include "contactviews/dialogs/GroupOrderDlg.h"

class CFriendGroupOrderDlg final : public CGroupOrderDlg {
 public:
  explicit CFriendGroupOrderDlg(const CContactStore& store, QWidget* parent = nullptr)
      : CGroupOrderDlg(GroupOrderKind::FriendGroups, store, parent) {}
};
