#pragma once
// The message box store's counting as the conversation windows ask for it
// (MessageBoxCounts.h), registered for as long as this object lives. UI thread.

#include "MessageBoxCounts.h"

class CMessageBoxStore;

class MessageBoxCountsForChat final : public MessageBoxCounts {
 public:
  explicit MessageBoxCountsForChat(const CMessageBoxStore& store);
  ~MessageBoxCountsForChat() override;
  MessageBoxCountsForChat(const MessageBoxCountsForChat&) = delete;
  MessageBoxCountsForChat& operator=(const MessageBoxCountsForChat&) = delete;

  MessageBoxWaiting CountWaiting(std::int32_t chatId, std::int32_t key) override;

 private:
  const CMessageBoxStore& m_store;
};
