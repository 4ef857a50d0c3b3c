#pragma once
// What the terminal handlers ask of the login-management dialog after every change of the
// account's signed-in terminals: refill its rows from the terminal records. The dialog
// registers itself while it exists; without it the call does nothing. Called on the process
// thread, so the implementation hands the work to the user-interface thread.

#include "UpwardCalls.h"

class LoginManageDialogCalls : public UpwardCalls<LoginManageDialogCalls> {
 public:
  virtual void FillLogins() {}
};
