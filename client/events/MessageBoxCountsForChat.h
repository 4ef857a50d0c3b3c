#pragma once
// The message box store as the conversation windows ask for it (MessageBoxCounts.h): its
// counting, and the items a window made for a conversation takes over. Registered for as long
// as this object lives. UI thread.

#include "MessageBoxCounts.h"

class CMessageBoxStore;

class MessageBoxCountsForChat final : public MessageBoxCounts {
 public:
  explicit MessageBoxCountsForChat(CMessageBoxStore& store);
  ~MessageBoxCountsForChat() override;
  MessageBoxCountsForChat(const MessageBoxCountsForChat&) = delete;
  MessageBoxCountsForChat& operator=(const MessageBoxCountsForChat&) = delete;

  MessageBoxWaiting CountWaiting(std::int32_t chatId, std::int32_t key) override;
  std::vector<MessageBoxWaitingItem> TakeWaitingItems(std::int32_t type, std::int32_t first,
                                                      std::int32_t second) override;

 private:
  CMessageBoxStore& m_store;
};
