#include "MessageBoxCountsForChat.h"

#include "MessageBoxStore.h"

MessageBoxCountsForChat::MessageBoxCountsForChat(const CMessageBoxStore& store) : m_store(store) {
  Register(this);
}

MessageBoxCountsForChat::~MessageBoxCountsForChat() {
  if (&Current() == this) Register(nullptr);
}

MessageBoxWaiting MessageBoxCountsForChat::CountWaiting(std::int32_t chatId, std::int32_t key) {
  MessageBoxWaiting waiting;
  waiting.messages = CountMessageBoxItems(m_store, chatId, key, waiting.files, false);
  return waiting;
}
