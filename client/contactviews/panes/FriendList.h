#pragma once
// The friends list (pane type 5): the people of the friend table whose friendship is in force
// (state 1), one flat row each, sorted by display name. A friend the contact store does not
// know by id is shown under the id. A refill re-uses the rows it has.

#include <cstdint>
#include <vector>

#include "contactviews/panes/ContactPaneList.h"

class CUserListDlg;

class FriendList final : public ContactPaneList {
 public:
  explicit FriendList(CUserListDlg& pane) : m_pane(pane) {}

  void Fill() override;
  PaneMenu Menu() override;
  bool ClearsBeforeFill() const override { return false; }

 private:
  CUserListDlg& m_pane;
};

// The ids of the friends in force, in table order; empty when the table cannot be read.
std::vector<std::int32_t> LoadFriendIds();
