#pragma once
// File offers, offline files, folder transfers and remote assistance, relayed between users.
// Every body that names its sender must name the session's user; a body that names someone
// else, or that is too short for its layout, is refused (logged, nothing relayed).
//
// 25, 49 offer: to the receiver as sent. An offline receiver makes the service answer the
//     sender with the refusal (27 or 51) carrying the offer's ids.
// 27, 29, 113, 51, 53 {sender, receiver, id}: the user must be one of the two (the receiver
//     for 29 and 53, the sender for 113); relayed to the other one.
// 33, 55 conversation notice: to each listed receiver but the user, as sent.
// 43 offline-file notice: likewise, with a new message id (8 bytes, little-endian, as chat
//     messages carry it) and the server time in front.
// 41 offline file: to the receiver with a new message id (high word first) and the time in
//     front.
// An offline file (41) or offline-file notice (43) for a receiver without an open session is
// kept for him (message types 4 and 5 of the missed-message answer 210) and reaches him when
// he asks for his missed messages after his next sign-in.
// 220 assistance request {id, sender, peer, type}: the service writes a new assistance id and
//     relays it to the peer. 221 {id, sender, peer, code}: relayed when the id was given to
//     these two users; codes other than 1 end the assistance. An accepted assistance's id
//     is the key its two clients register with at the remote-assistance relay, until the
//     assistance ends.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "MessageStore.h"
#include "RequestFamily.h"

class TransferRelay : public RequestFamily {
 public:
  // nextMessageId hands out the service's message ids (also used for assistance ids).
  TransferRelay(Directory& directory, std::function<std::uint64_t()> nextMessageId);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void RelayOffer(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayAnswer(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayNotice(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayOfflineFile(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayAssistRequest(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayAssistReply(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  void OnSignedOut(ServiceHub& hub, std::uint32_t userId) override;

  // Told of each assistance id that becomes a session key at the relay (open) and of each
  // that stops being one.
  using AssistKeys = std::function<void(std::uint64_t key, bool open)>;
  void SetAssistKeys(AssistKeys keys) { m_assistKeys = std::move(keys); }

 private:
  // Sends the message to the receiver, or keeps it for him when he has no open session.
  void Deliver(ServiceHub& hub, std::uint32_t receiver, std::uint16_t command,
               std::span<const std::uint8_t> live, const StoredMessage& kept);

  MessageStore m_store;
  std::function<std::uint64_t()> m_nextMessageId;
  // Assistance id → the two users it was given to (requester, peer).
  std::map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> m_assists;
  AssistKeys m_assistKeys;
};
