#pragma once
// What the group commands read of the main window's tabs and change there: the current tab,
// the groups tab's sub-view and the switch to its public groups. The tabs register their
// implementation (UpwardCalls.h); without one no tab is current and the public groups show.
// UI thread.

#include "UpwardCalls.h"

class GroupTabCalls : public UpwardCalls<GroupTabCalls> {
 public:
  static constexpr int kGroupsTab = 2;
  static constexpr int kPublicGroupsView = 0;
  static constexpr int kContactGroupsView = 1;

  // The current tab, -1 none.
  virtual int CurrentTab() const { return -1; }
  virtual int GroupView() const { return kPublicGroupsView; }
  // The groups tab shows its public groups.
  virtual void SelectPublicGroups() {}
};
