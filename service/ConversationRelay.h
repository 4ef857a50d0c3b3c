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
// A member without an open session gets the invitation or notice at his next sign-in, as a
// stored message 20 {inner command 21 or 23, time, inner}: for 21 the invitation after its
// message id and time, for 23 the whole 24-byte notice. Kept in table conversation_notice.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "ConversationMembers.h"
#include "PendingNotices.h"
#include "RequestFamily.h"

class ConversationRelay : public RequestFamily {
 public:
  static constexpr std::size_t kMaxPeople = ConversationMembers::kMaxPeople;

  // nextMessageId hands out the service's message ids; members is shared with the chat family.
  // Throws std::runtime_error.
  ConversationRelay(Directory& directory, std::function<std::uint64_t()> nextMessageId,
                    ConversationMembers& members);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void Invite(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void Leave(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  void OnSignedIn(ServiceHub& hub, std::uint32_t userId) override;

 private:
  using Key = ConversationMembers::Key;
  // Sends the live message to the member, or keeps it for him as a stored message 20.
  void Deliver(ServiceHub& hub, std::uint32_t member, std::uint16_t command,
               std::span<const std::uint8_t> live, std::uint32_t time,
               std::span<const std::uint8_t> inner);

  PendingNotices m_kept;

  std::function<std::uint64_t()> m_nextMessageId;
  ConversationMembers& m_members;
};
