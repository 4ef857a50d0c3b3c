#pragma once
// The members of the multi-person conversations the service knows while it runs, keyed by
// creator and conversation id. The invitations and leaves (21, 23) keep them; a conversation
// that no invitation announced is learnt from its first chat message, when its creator sends
// it, with the members that message names. Chat messages and leaves are checked against them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <utility>

class ConversationMembers {
 public:
  using Key = std::pair<std::uint32_t, std::uint32_t>;  // creator, conversation
  using Members = std::set<std::uint32_t>;
  // The most people one conversation holds.
  static constexpr std::size_t kMaxPeople = 200;

  // The members of a known conversation, or null.
  Members* Find(const Key& key);
  void Set(const Key& key, Members members);
  void Forget(const Key& key);
  // The members a chat message from sender may reach: those of the known conversation when
  // the sender is one of them; for an unknown conversation whose creator sends, the creator and
  // the listed people (at most kMaxPeople in all), learnt from now on. Null when the sender
  // may not speak in it.
  const Members* ForMessage(const Key& key, std::uint32_t sender,
                            std::span<const std::uint32_t> listed);

 private:
  std::map<Key, Members> m_members;
};
