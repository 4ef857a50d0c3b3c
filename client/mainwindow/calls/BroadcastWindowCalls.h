#pragma once
// What the main window asks of the broadcast windows it keeps in its list of open conversation
// windows. The broadcast subsystem registers the implementation; until then nothing opens.
// UI thread.

#include "UpwardCalls.h"
#include "WinTypes.h"

class BroadcastWindowCalls : public UpwardCalls<BroadcastWindowCalls> {
 public:
  // Shows the broadcast window and brings it forward.
  virtual void OpenWindow(HWND /*window*/) {}
};
