#pragma once
// What the main window asks of the parts of its panel not built yet: the tabs and the skin
// change. Registered by those parts when they exist (UpwardCalls.h). UI thread.

#include "UpwardCalls.h"
#include "WinTypes.h"

class MainPanelCalls : public UpwardCalls<MainPanelCalls> {
 public:
  // A new skin was chosen (wparam and lparam of the request).
  virtual void OnSkinChanged(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
  // The current tab (-1 none) and the sub-views of the organisation and group tabs.
  virtual void SetCurrentTab(int /*tab*/) {}
  virtual void SetOrganisationView(int /*view*/) {}
  virtual void SetGroupView(int /*view*/) {}
};
