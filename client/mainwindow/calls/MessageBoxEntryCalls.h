#pragma once
// What the main window asks of the message box (the store of unread messages): whether anything
// waits in it (its button shows so) and how many messages, and, when a broadcast is opened, to drop the entry that
// the opened notice stood for. The message box registers the implementation; until then
// nothing waits and nothing is removed. UI thread.

#include <cstdint>

#include "UpwardCalls.h"

class MessageBoxEntryCalls : public UpwardCalls<MessageBoxEntryCalls> {
 public:
  // Removes the entry of this sender and time with its detail items.
  virtual void RemoveEntry(std::int32_t /*senderId*/, std::int64_t /*time*/) {}
  virtual bool HasEntries() { return false; }
  // The waiting messages, notices and file offers of every entry.
  virtual int WaitingItemCount() { return 0; }
};
