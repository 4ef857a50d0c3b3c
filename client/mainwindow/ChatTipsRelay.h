#pragma once
// Takes the do-not-notify list's calls to the open chat windows for as long as it lives: finds
// the window of the person or public group in the main window's list of conversation windows.

#include "ChatWindowCalls.h"

class ChatWindows;

class ChatTipsRelay : public ChatWindowCalls {
 public:
  // windows outlives the relay.
  explicit ChatTipsRelay(const ChatWindows& windows);
  ~ChatTipsRelay() override;
  ChatTipsRelay(const ChatTipsRelay&) = delete;
  ChatTipsRelay& operator=(const ChatTipsRelay&) = delete;

  void BlockChatTips(int kind, std::uint32_t id) override;

 private:
  const ChatWindows& m_windows;
};
