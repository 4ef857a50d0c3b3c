#pragma once
// What the main window asks of the message history above it: the message manager window. The
// history registers its implementation when it exists (UpwardCalls.h). UI thread.

#include "UpwardCalls.h"

class HistoryCalls : public UpwardCalls<HistoryCalls> {
 public:
  // Opens the message manager (its window created once, with no partner chosen), or refreshes
  // the open one when its lists are behind; then selects the partner and raises it. The
  // creation may run the event loop.
  virtual void OpenMessageManager() {}
};
