/*
 * Keeps the member sets in one map and decides for each chat message whom it may reach, learning
 * an unknown conversation from its creator's message on the way.
 */
#include "ConversationMembers.h"

ConversationMembers::Members* ConversationMembers::Find(const Key& key) {
  const auto found = m_members.find(key);
  return found == m_members.end() ? nullptr : &found->second;
}

void ConversationMembers::Set(const Key& key, Members members) {
  m_members[key] = std::move(members);
}

void ConversationMembers::Forget(const Key& key) {
  m_members.erase(key);
}

const ConversationMembers::Members* ConversationMembers::ForMessage(
    const Key& key, std::uint32_t sender, std::span<const std::uint32_t> listed) {
  if (const Members* known = Find(key)) return known->contains(sender) ? known : nullptr;
  if (sender != key.first) return nullptr;
  // The set drops repeated ids, and the sender counts too: 200 distinct listed people without him
  // make 201 and are refused.
  Members members(listed.begin(), listed.end());
  members.insert(sender);
  if (members.size() > kMaxPeople) return nullptr;
  Set(key, std::move(members));
  return Find(key);
}
