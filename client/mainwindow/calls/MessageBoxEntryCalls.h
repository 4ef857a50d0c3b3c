#pragma once
// What the main window asks of the message box (the store of unread messages) when a
// conversation is opened: drop the entry of the message that the opened notice stood for. The
// message box registers the implementation; until then nothing is removed. UI thread.

#include <cstdint>

#include "UpwardCalls.h"

class MessageBoxEntryCalls : public UpwardCalls<MessageBoxEntryCalls> {
 public:
  // Removes the entry of this sender and time with its detail items.
  virtual void RemoveEntry(std::int32_t /*senderId*/, std::int64_t /*time*/) {}
};
