#pragma once
// What the main window's panel asks of the parts of the main window that draw and command it:
// the main panel and its elements, the tabs, the layout, the no-hint lists,
// the public-group administrators, the recent visitors and the saved tab. Registered by the
// main panel when it exists (UpwardCalls.h). UI thread.

#include <QPoint>

#include "UpwardCalls.h"
#include "WinTypes.h"

class MainPanelCalls : public UpwardCalls<MainPanelCalls> {
 public:
  virtual void BuildMainPanel() {}
  virtual void ReloadNoHintLists() {}
  virtual void LoadPublicGroupAdmins() {}
  // Whether the user administers the organisation's groups, and its re-reading.
  virtual bool IsSuperAdmin() { return false; }
  virtual void UpdateSuperAdminState() {}
  virtual void LoadRecentVisitors() {}
  // Places the panels in the window's client area.
  virtual void LayoutPanels() {}
  // The window moved: the position is kept in setup.ini [kivdlg].
  virtual void SavePosition(QPoint /*topLeft*/) {}
  // Acts as a click on the main panel's element (or on id 49, the staff list).
  virtual void ClickElement(int /*id*/) {}
  // The current tab (-1 none) and the sub-views of the organisation and group tabs.
  virtual void SetCurrentTab(int /*tab*/) {}
  virtual void SetOrganisationView(int /*view*/) {}
  virtual void SetGroupView(int /*view*/) {}
};
