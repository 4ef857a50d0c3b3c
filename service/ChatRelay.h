#pragma once
// The chat family: chat messages (74) and broadcasts (17) relayed between members with server
// message ids, kept for every receiver, and delivered again on request 209 as command 210.
//
// 74 body {kind, sender, n, receivers, reserved, font, text, pictures}; the sender field is
//    overwritten with the session's user. Kind 1: the first receiver; kind 2: the receivers
//    after [creator, conversation], the sender left out; kind 5: the members of the group the
//    first receiver names (the sender must be one of them); kinds 7-9 (the user's own
//    devices): kept for the user with the own flag, not sent back to the sending session.
//    A kind 1 message to a person whose settings refuse strangers (allow_temp_chat 0) from
//    somebody he does not keep as a friend is not relayed: the sender gets 75 {receiver, 1}.
// 17 body {kind 3, sender, n, receivers, font, text, pictures}: only broadcasts (kind 3) are
//    taken from members; each receiver but the sender gets it.
// Each message gets one new id X. The sender's last part is acknowledged with 208 {X high,
// X low, time}; live copies go out with the prefix {X as 8 little-endian bytes, time}; the
// 210 copy carries X (little-endian) as both announced and message id. Receivers the send
// restrictions bar are left out. 209 {own id, newest id high, low} answers one 210 per kept
// message of the session's user with a larger id.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "MessageStore.h"
#include "RequestFamily.h"

class ChatRelay : public RequestFamily {
 public:
  // nextMessageId hands out the service's message ids (increasing, also across runs).
  ChatRelay(Directory& directory, std::function<std::uint64_t()> nextMessageId);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void RelayChat(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayBroadcast(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendMissed(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);

 private:
  // Numbers the message, acknowledges the sender with the id, then sends the live copy to
  // every receiver online and keeps one for each (own: the sender's copy for his devices).
  void Deliver(ServiceHub& hub, std::uint32_t senderId, std::uint16_t command,
               std::uint32_t messageType, std::span<const std::uint8_t> body,
               const std::vector<std::uint32_t>& receivers, bool ownCopy);
  std::vector<std::uint32_t> GroupMembers(std::uint32_t groupId) const;
  // The receiver's personal settings take no messages from people who are not his friends
  // (allow_temp_chat 0) and the sender is none of them.
  bool RefusesStranger(std::uint32_t receiverId, std::uint32_t senderId) const;

  Directory& m_directory;
  MessageStore m_store;
  std::function<std::uint64_t()> m_nextMessageId;
};
