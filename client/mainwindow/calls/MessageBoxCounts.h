#pragma once
// What the message box holds of a conversation, as a conversation window's history page asks:
// the messages and the file offers waiting there, which the box shows itself, so that the
// page leaves out as many stored rows. The message box registers its counting at start-up
// (UpwardCalls.h); until then nothing waits. UI thread.

#include <cstdint>

#include "UpwardCalls.h"

struct MessageBoxWaiting {
  int messages = 0;
  int files = 0;
};

class MessageBoxCounts : public UpwardCalls<MessageBoxCounts> {
 public:
  // One-to-one: chat id 0 and the peer as key; multi-person: the chat id and the creator.
  virtual MessageBoxWaiting CountWaiting(std::int32_t /*chatId*/, std::int32_t /*key*/) {
    return {};
  }
};
