#pragma once
// What the main window asks of the settings and personal profile above it: opening a page of
// the personal settings or of the system settings. The settings register their
// implementation when they exist (UpwardCalls.h). UI thread.

#include "UpwardCalls.h"

class SettingsCalls : public UpwardCalls<SettingsCalls> {
 public:
  virtual void OpenPersonalSetupPage(int /*page*/) {}
  virtual void OpenSystemSetupPage(int /*page*/) {}
  // The open system settings window shows the page when it has that many pages.
  virtual void SelectSystemSetupPage(int /*page*/) {}
  // Opens the personal settings with the own record, or restores and raises the open window.
  virtual void OpenPersonalSetup() {}
};
