#pragma once
// The chat family: chat messages (74) and broadcasts (17) relayed between members with server
// message ids, kept for every receiver, and delivered again on request 209 as command 210.
//
// 74 body {kind, sender, n, receivers, reserved, font, text, pictures}; the sender field is
//    overwritten with the session's user. Kind 1: the first receiver; kind 2 with creator 0:
//    the members of the public group [0, group]; other kind 2: the members of the multi-person
//    conversation [creator, conversation] (ConversationMembers: one no invitation announced is
//    learnt from its creator's first message with the receivers it names); kind 5: the members
//    of the group the first receiver names. The sender must be a member, else nothing is
//    relayed, and is left out; kinds 7-9 (the user's own
//    devices): sent live to the account's other signed-in sessions and kept for the user
//    with the own flag, never sent back to the sending session.
//    A kind-1 message to a receiver who takes none from strangers (allow_temp_chat 0 and the
//    sender not among the receiver's friends) is not relayed; the sender gets 75 {receiver, 1}.
// 17 body {kind 3, sender, n, receivers, font, text, pictures}: only broadcasts (kind 3) are
//    taken from members; each receiver but the sender gets it.
// Each message gets one new id X. The sender's last part is acknowledged with 208 {X high,
// X low, time}; live copies go out with the prefix {X as 8 little-endian bytes, time}; the
// 210 copy carries X (little-endian) as both announced and message id. Receivers the send
// restrictions bar are left out. 209 {own id, newest id high, low} answers one 210 per kept
// message of the session's user with a larger id, oldest first, and then one 210 of 32 zero
// bytes, no message, that ends the answer.
// Test-hook verbs send what only the service sends, live and kept for the user (texts in hex):
//   system-message <account> <client-type> <target-version> <expiry> <header-hex> <text-hex>
//       17 kind 4 {4, 0, 2, [0, client type], header length, system header, text length,
//       text, 0 pictures}; the header is {target version, expiry, display value 5000, title
//       length, title}; kept as message type 9
//   oa-message <account> <oa-name-hex> <mail-hex> <sender-hex> <subject-hex> <content-hex>
//       126 {X (8 bytes), update time 0, time, OA name, mail, sender, subject, content as
//       counted texts}; kept as message type 10 (16 zero bytes, then that body)
//   chat-from <sender> <receiver> <first> <count> <live|kept|amid-missed>
//       count one-to-one messages (kind 1) from the sender to the receiver, numbered from
//       first, message n with the text "#n#"; each gets its id X and is kept as message type 1,
//       and with live also sent live to the receiver's sessions (at most kMostHookMessages);
//       with amid-missed the live copies go to the session that next asks 209 for the
//       receiver, spread evenly among the messages of its answer (the rest after them), as
//       messages that arrive while a long answer goes out

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ConversationMembers.h"
#include "MessageStore.h"
#include "RequestFamily.h"

class ChatRelay : public RequestFamily {
 public:
  // The most messages one chat-from verb makes.
  static constexpr std::uint32_t kMostHookMessages = 100000;

  // nextMessageId hands out the service's message ids (increasing, also across runs).
  // members: the multi-person conversations, shared with the conversation family.
  ChatRelay(Directory& directory, std::function<std::uint64_t()> nextMessageId,
            ConversationMembers& members);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void RelayChat(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayBroadcast(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendMissed(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);

  std::optional<std::string> OnHook(ServiceHub& hub,
                                    const std::vector<std::string>& words) override;

 private:
  // Numbers the message, acknowledges the sender with the id, then sends the live copy to
  // every receiver online and keeps one for each (own: the sender's copy for his devices).
  void Deliver(ServiceHub& hub, std::uint32_t senderId, std::uint16_t command,
               std::uint32_t messageType, std::span<const std::uint8_t> body,
               const std::vector<std::uint32_t>& receivers, bool ownCopy);
  std::vector<std::uint32_t> GroupMembers(std::uint32_t groupId) const;
  // The members of the group when the sender is one of them; nothing (logged) otherwise.
  std::optional<std::vector<std::uint32_t>> GroupAudience(std::uint32_t groupId,
                                                          std::uint32_t senderId) const;
  // Whether the receiver takes one-to-one messages from the sender: always, unless the
  // receiver's allow_temp_chat refuses people who are not the receiver's friends.
  bool AcceptsTempChat(std::uint32_t receiver, std::uint32_t senderId) const;
  // A message of the service for one user: sent live with the prefix {X, time} to his
  // sessions and kept; "ok" and the number of sessions reached.
  // The chat-from verb; "ok" and the number of sessions the last live copy reached.
  std::string ChatFromHook(ServiceHub& hub, const std::vector<std::string>& words);
  // Message n of the verb from the sender to the receiver, kept, and its live copy sent now or
  // held for the receiver's next answer to 209: the number of sessions the copy reached now.
  enum class LiveCopy { kNone, kNow, kAmidMissed };
  int KeepChatFrom(ServiceHub& hub, std::uint32_t senderId, std::uint32_t receiverId,
                   std::uint32_t n, LiveCopy live);
  std::string SendFromService(ServiceHub& hub, std::uint32_t userId, std::uint16_t command,
                              std::uint32_t messageType, std::span<const std::uint8_t> body,
                              std::size_t keptPrefix);

  Directory& m_directory;
  MessageStore m_store;
  std::function<std::uint64_t()> m_nextMessageId;
  ConversationMembers& m_conversations;
  // Receiver -> the live copies held for the answer to his next request 209.
  std::map<std::uint32_t, std::vector<std::vector<std::uint8_t>>> m_amidMissed;
};
