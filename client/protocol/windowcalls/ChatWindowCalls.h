#pragma once
// What the do-not-notify list asks of the open chat windows, one-to-one and group alike. The
// main window registers the implementation; a call for a conversation without an open chat
// window does nothing, as does every call while none is registered. UI thread.

#include <cstdint>

#include "UpwardCalls.h"

class ChatWindowCalls : public UpwardCalls<ChatWindowCalls> {
 public:
  // Switches the open chat window of the person (kind 0) or group (kind 1) to blocked tips.
  virtual void BlockChatTips(int /*kind*/, std::uint32_t /*id*/) {}
};
