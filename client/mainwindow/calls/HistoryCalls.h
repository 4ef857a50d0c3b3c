#pragma once
// What the main window asks of the message history above it: the message manager window. The
// history registers its implementation when it exists (UpwardCalls.h). UI thread.

#include <cstdint>

#include "UpwardCalls.h"

class HistoryCalls : public UpwardCalls<HistoryCalls> {
 public:
  // Opens the message manager (its window created once, with no partner chosen), or refreshes
  // the open one when its lists are behind; then selects the partner and raises it. The
  // creation may run the event loop.
  virtual void OpenMessageManager() {}
  // Opens the message manager on one conversation: kind 1 a contact, 2 a multi-person
  // conversation's log, 3 a public group, 8 to 10 a visitor by source; the id, or the whole
  // conversation when wholeConversation is set. Brings the manager forward.
  virtual void OpenHistoryFor(int /*kind*/, std::int32_t /*id*/, bool /*wholeConversation*/) {}
};
