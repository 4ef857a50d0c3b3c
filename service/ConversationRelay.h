#pragma once
// Multi-person conversations: bringing people in (21) and members leaving (23). The service
// keeps each conversation's members (keyed by creator and conversation id) while it runs.
//
// 21: the sender must be among the present members the request names, a new conversation
//     must be the sender's own (creator = sender), and a known one must count the sender as a
//     member; at most 200 people in all. Every member but the sender receives the invitation
//     with a new message id (8 bytes, little-endian) and the server time in front.
// 23: a member may take himself out; the creator may take out anyone. For each member
//     leaving, every member but the sender receives one 36-byte notice {message id
//     (big-endian), time, creator, conversation, member}.
// Invitations and notices are not kept for members who are offline.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "RequestFamily.h"

class ConversationRelay : public RequestFamily {
 public:
  static constexpr std::size_t kMaxPeople = 200;

  // nextMessageId hands out the service's message ids.
  explicit ConversationRelay(std::function<std::uint64_t()> nextMessageId);

  bool Handle(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) override;

 private:
  using Key = std::pair<std::uint32_t, std::uint32_t>;  // creator, conversation
  void Invite(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void Leave(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  std::function<std::uint64_t()> m_nextMessageId;
  std::map<Key, std::set<std::uint32_t>> m_members;
};
