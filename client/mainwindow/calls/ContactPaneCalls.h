#pragma once
// What the main window asks of its contact panes (the list views above it): building them,
// refreshing their lists and redrawing them. The panes register their implementation when
// they exist (UpwardCalls.h). UI thread.

#include "UpwardCalls.h"

class ContactPaneCalls : public UpwardCalls<ContactPaneCalls> {
 public:
  // The panes of every list type, as children of the main window.
  virtual void CreateContactPanels() {}
  // Refills the pane of a list type (7 the customer-service staff, the visitor list).
  virtual void RefreshVisitorList() {}
  virtual void RefreshStaffList() {}
  virtual void BuildRecentList() {}
  // Avatars were loaded: the panes repaint.
  virtual void RedrawAvatars() {}
  virtual void RebuildMenus() {}
  // The pane of the current tab reloads its skin at its next paint when it is behind.
  virtual void ReloadCurrentPaneSkin() {}
  // The keyboard focus into the recent-conversation pane's tree.
  virtual void FocusRecentTree() {}
};
