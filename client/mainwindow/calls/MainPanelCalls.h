#pragma once
// What the main window asks of the parts of its panel not built yet: the tabs, the skin change,
// the no-hint lists, the public-group administrators and the recent visitors. Registered by the
// main panel when it exists (UpwardCalls.h). UI thread.

#include "UpwardCalls.h"
#include "WinTypes.h"

class MainPanelCalls : public UpwardCalls<MainPanelCalls> {
 public:
  virtual void ReloadNoHintLists() {}
  virtual void LoadPublicGroupAdmins() {}
  // Whether the user administers the organisation's groups, and its re-reading.
  virtual bool IsSuperAdmin() { return false; }
  virtual void UpdateSuperAdminState() {}
  virtual void LoadRecentVisitors() {}
  // A new skin was chosen (wparam and lparam of the request).
  virtual void OnSkinChanged(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
  // The current tab (-1 none) and the sub-views of the organisation and group tabs.
  virtual void SetCurrentTab(int /*tab*/) {}
  virtual void SetOrganisationView(int /*view*/) {}
  virtual void SetGroupView(int /*view*/) {}
};
