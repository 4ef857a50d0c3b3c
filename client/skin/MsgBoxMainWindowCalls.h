#pragma once
// What the message box asks of the main window: the link opens page 4 of the personal
// settings, the block-list button page 2 of the system settings. The main window registers
// itself at start (UpwardCalls.h); without it both do nothing but end or keep the box as usual.
// UI thread.

#include "UpwardCalls.h"

class MsgBoxMainWindowCalls : public UpwardCalls<MsgBoxMainWindowCalls> {
 public:
  virtual void OpenPersonalSetupPage(int /*page*/) {}
  virtual void OpenSystemSetupPage(int /*page*/) {}
};
