#pragma once
// The warning that a global hot key could not be registered, with its choice not to show it
// again (the small-tools subsystem builds it). UI thread.

#include "UpwardCalls.h"

class HotKeyWarningCalls : public UpwardCalls<HotKeyWarningCalls> {
 public:
  // Runs the warning modally; kind 0 both keys failed, 1 the first, 2 the second.
  virtual void ShowHotKeyWarning(int /*kind*/) {}
};
