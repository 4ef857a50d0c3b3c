#pragma once
// The voice call manager as the main window's one-second tick reaches it: whether one runs,
// and its watch of the calls (while online) or its release when idle (while offline). The
// voice library registers the implementation for a sign-in; until then no manager runs and
// the tick sleeps. UI thread.

#include "UpwardCalls.h"

class VoiceEngineCalls : public UpwardCalls<VoiceEngineCalls> {
 public:
  virtual bool Ready() { return false; }
  // release: the user is offline.
  virtual void Poll(bool /*release*/) {}
};
