/*
 * Lets a conversation window count what waits for it in the message box and take those items over.
 * Taking finds the conversation's entry, copies its items and then removes the entry. The object
 * registers itself on creation, so the store must outlive it.
 */
#include "MessageBoxCountsForChat.h"

#include <algorithm>

#include "MessageBoxStore.h"

namespace {

constexpr std::int32_t kFileOffer = 2;
constexpr std::int32_t kFolderOffer = 3;
constexpr std::int32_t kOfferWaiting = 1;

}  // namespace

MessageBoxCountsForChat::MessageBoxCountsForChat(CMessageBoxStore& store) : m_store(store) {
  Register(this);
}

MessageBoxCountsForChat::~MessageBoxCountsForChat() {
  // Another object may have registered since; its registration must survive the end of this one.
  if (&Current() == this) Register(nullptr);
}

MessageBoxWaiting MessageBoxCountsForChat::CountWaiting(std::int32_t chatId, std::int32_t key) {
  MessageBoxWaiting waiting;
  waiting.messages = CountMessageBoxItems(m_store, chatId, key, waiting.files, false);
  return waiting;
}

std::vector<MessageBoxWaitingItem> MessageBoxCountsForChat::TakeWaitingItems(std::int32_t type,
                                                                             std::int32_t first,
                                                                             std::int32_t second) {
  // For other types nothing is taken and nothing is removed.
  if (type != 1 && type != 2) return {};
  const std::vector<MsgBoxEntry>& entries = m_store.Entries();
  // Type 1 is matched by the peer alone and ignores second; type 2 needs both creator and chat id.
  const auto entry = std::find_if(entries.begin(), entries.end(), [&](const MsgBoxEntry& e) {
    return e.type == type &&
           (type == 1 ? e.peerId == first : e.creatorId == first && e.chatId == second);
  });
  std::vector<MessageBoxWaitingItem> taken;
  if (entry == entries.end()) return taken;
  for (const MsgBoxItem& item : m_store.Items()) {
    if (item.entryId != entry->id) continue;
    const bool offer = item.itemType == kFileOffer || item.itemType == kFolderOffer;
    // The window lists the offers of its peer that still wait for an answer.
    if (type == 1 && offer && item.state == kOfferWaiting) continue;
    // For offers the second field carries the state instead of the content type, so an answered
    // offer arrives with its outcome.
    taken.push_back({item.itemType, offer ? item.state : item.contentType, item.senderId,
                     item.time, item.content, item.style, item.fileName});
  }
  // The removal comes last because entry and the items read above may point into the store's own
  // lists.
  m_store.RemoveMessageBoxEntry(type, first, first, second, 0, true);
  return taken;
}
