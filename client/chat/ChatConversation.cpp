/*
 * Keeps who takes part in a conversation in one id list, which the session setter fills and the
 * readers cut for display or for sending, and hands the waiting items out once.
 */
#include "ChatConversation.h"

ChatConversation::ChatConversation(ChatKind kind, std::int32_t ownId)
    : m_kind(kind), m_ownId(ownId) {}

void ChatConversation::MarkVisitor(std::int32_t visitorType) {
  if (m_kind != ChatKind::OneToOne && m_kind != ChatKind::Visitor) return;
  m_kind = ChatKind::Visitor;
  m_visitorType = visitorType;
}

void ChatConversation::SetSession(std::int32_t creatorId, std::int32_t chatId,
                                  const std::vector<std::int32_t>& members) {
  m_creatorId = creatorId;
  m_chatId = chatId;
  m_memberIds = {creatorId, chatId};
  for (std::int32_t id : members) {
    if (id != m_ownId) m_memberIds.push_back(id);
  }
}

std::vector<std::int32_t> ChatConversation::Members() const {
  if (m_memberIds.size() <= 2) return {};
  return {m_memberIds.begin() + 2, m_memberIds.end()};
}

std::vector<PendingChatItem> ChatConversation::ItemsToReplay() {
  if (m_replayed) return {};
  // Set even when nothing was waiting, so a second call gives an empty list.
  m_replayed = true;
  return m_pendingItems;
}

ChatConversation::Address ChatConversation::MessageAddress() const {
  switch (m_kind) {
    case ChatKind::PublicGroup:
    case ChatKind::MultiPerson:
      // The two leading entries go along: {7, 31, 12} gives three receivers.
      return {2, {m_memberIds.begin(), m_memberIds.end()}};
    case ChatKind::OneToOne:
    case ChatKind::Visitor:
      break;
  }
  return {1, {static_cast<std::uint32_t>(m_peerId)}};
}
