#pragma once
// What the terminal handlers ask of the main window after every change of the account's
// signed-in terminals: refresh its display of sign-in places. The main window registers itself
// at start-up (UpwardCalls.h); until then the call does nothing. Called on the process thread,
// so the implementation hands the work to the user-interface thread.

#include "UpwardCalls.h"

class TerminalMainWindowCalls : public UpwardCalls<TerminalMainWindowCalls> {
 public:
  virtual void UpdateLoginPlaces() {}
};
