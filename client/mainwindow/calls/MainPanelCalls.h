#pragma once
// What the main window asks of the part of its panel not built yet: the tabs. Registered by
// that part when it exists (UpwardCalls.h). UI thread.

#include "UpwardCalls.h"
#include "WinTypes.h"

class MainPanelCalls : public UpwardCalls<MainPanelCalls> {
 public:
  // The current tab (-1 none) and the sub-views of the organisation and group tabs.
  virtual void SetCurrentTab(int /*tab*/) {}
  virtual void SetOrganisationView(int /*view*/) {}
  virtual void SetGroupView(int /*view*/) {}
};
