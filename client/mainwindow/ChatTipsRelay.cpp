#include "ChatTipsRelay.h"

#include "ChatDlgCalls.h"
#include "ChatWindows.h"

ChatTipsRelay::ChatTipsRelay(const ChatWindows& windows) : m_windows(windows) {
  Register(this);
}

ChatTipsRelay::~ChatTipsRelay() {
  if (&Current() == this) Register(nullptr);
}

void ChatTipsRelay::BlockChatTips(int kind, std::uint32_t id) {
  const auto chatId = static_cast<std::int32_t>(id);
  // A public group's conversation has creator 0 and the group as its chat id.
  const ChatWindowEntry* open =
      kind == 0 ? m_windows.FindSingleChatWindow(chatId) : m_windows.FindGroupChatWindow(0, chatId);
  if (open) ChatDlgCalls::Current().BlockTips(open->window);
}
