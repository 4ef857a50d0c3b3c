#pragma once
// What the main window asks of the tips above it: the new-mail tip's window and the show of
// new features. The tips register their implementation when they exist (UpwardCalls.h). UI
// thread.

#include "UpwardCalls.h"

class TipsCalls : public UpwardCalls<TipsCalls> {
 public:
  // Creates the new-mail tip's window (the desktop its parent).
  virtual void CreateNewMailTip() {}
  // Prepares the show of new features; its window follows from the main window's timer.
  virtual void PrepareNewFeatureShow() {}
};
