#pragma once
// The confirmed settings' effects on the program's main window (CKivDlg::Instance); nothing
// while no main window exists. UI thread.

#include "SetupEffects.h"

class MainWindowSetupEffects final : public SetupEffects {
 public:
  int ReRegisterHotKeys() override;
  void ApplyWindowStyle(bool front, bool autoHide) override;
  void UpdateTrayIcon() override;
};
