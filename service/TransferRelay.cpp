/*
 * Passes packets between signed-in users after checking them against the session's user id, and
 * holds back what can wait for a user who is away. A handler tests the body's length and the user
 * named in it before it sends anything, since later reads and copies rely on that length. Offline
 * files and offline-file notices go through Deliver, which falls back to the message store.
 * Assistance requests add an entry to m_assists that replies are matched against, and that a
 * closing reply or a sign-out removes, with the key listener told of the change.
 */
#include "TransferRelay.h"
#include "CommandNumbers.h"

#include <set>
#include <vector>

#include "ByteOrder.h"
#include "PacketBuilder.h"
#include "RelayChecks.h"
#include "ServiceLog.h"
#include "TransferFields.h"

namespace {

// The body of an offer (25, 41, 49, 288) after the header.
constexpr std::size_t kOfferBody = 20 + kOfferNameField;
// The body of 220 and 221 after the header.
constexpr std::size_t kAssistBody = 20;
// Codes of 221: accepted, and the id the service gave a request.
constexpr std::uint32_t kAssistAccepted = 1;
constexpr std::uint32_t kAssistIdIssued = 10;

// Message types of the missed-message answer 210: an offline file (41) and an offline-file
// notice (43).
constexpr std::uint32_t kOfflineFileType = 4;
constexpr std::uint32_t kOfflineNoticeType = 5;

// Whatever is not a folder request gets the file cancel, so a new kind of offer with a refusal of
// its own needs a case here.
std::uint16_t RefusalOf(std::uint16_t offer) {
  return offer == CMDG_FOLDER_REQUEST ? CMDG_FOLDER_CANCEL : CMDG_FILE_CANCEL;
}

}  // namespace

// m_assistKeys stays empty until SetAssistKeys is called, which is why it is tested before its
// calls.
TransferRelay::TransferRelay(Directory& directory, std::function<std::uint64_t()> nextMessageId)
    : m_store(directory), m_nextMessageId(std::move(nextMessageId)) {}

void TransferRelay::OnSignedOut(ServiceHub& /*hub*/, std::uint32_t userId) {
  // The listener runs while the map is being walked, so it must not come back into this class and
  // change m_assists. It gets a close for requests that were never accepted too.
  std::erase_if(m_assists, [&](const auto& entry) {
    const bool gone = entry.second.first == userId || entry.second.second == userId;
    if (gone && m_assistKeys) m_assistKeys(entry.first, false);
    return gone;
  });
}

void TransferRelay::RelayOffer(ServiceHub& hub, std::uint32_t senderId,
                               const InboundPacket& request) {
  if (request.BodySize() < kOfferBody) {
    RefuseRequest(senderId, request, "short offer");
    return;
  }
  if (BodyU32(request, 0) != senderId) {
    RefuseRequest(senderId, request, "sender is not the user");
    return;
  }
  // Cut to the fixed layout: bytes a client adds after the name field do not reach the receiver.
  const std::span body(request.Body(), kOfferBody);
  if (hub.SendTo(BodyU32(request, 4), request.Command(), body) > 0) return;
  // Nobody to take the offer: the sender's transfer ends as refused.
  hub.Answer(RefusalOf(request.Command()), body.first(12));
}

void TransferRelay::RelayAnswer(ServiceHub& hub, std::uint32_t senderId,
                                const InboundPacket& request) {
  const auto ids = ReadTransferIds(std::span(request.Body(), request.BodySize()));
  if (!ids) {
    RefuseRequest(senderId, request, "short answer");
    return;
  }
  // The ids keep the roles of the original offer whoever answers. With {100, 200, 7}, an accept
  // must come from 200 and goes to 100, while a cancel may come from either and goes to the other.
  const std::uint32_t offerer = ids->senderId;
  const std::uint32_t receiver = ids->receiverId;
  const std::uint16_t command = request.Command();
  const bool fromReceiver = receiver == senderId;
  const bool fromOfferer = offerer == senderId;
  const bool allowed = (command == CMDG_FILE_ACCEPT || command == CMDG_FOLDER_ACCEPT) ? fromReceiver
                       : command == CMDG_FILE_TO_OFFLINE                              ? fromOfferer
                                                         : fromReceiver || fromOfferer;
  if (!allowed) {
    RefuseRequest(senderId, request, "user is not the party who may answer");
    return;
  }
  // Just the three ids travel on; the rest of the body is dropped.
  hub.SendTo(fromOfferer ? receiver : offerer, command, std::span(request.Body(), 12));
}

void TransferRelay::RelayNotice(ServiceHub& hub, std::uint32_t senderId,
                                const InboundPacket& request) {
  const std::span body(request.Body(), request.BodySize());
  // Has to come first: the loop below reads the receiver ids with no bounds check of its own.
  if (!ReadConversationNotice(body, body.size())) {
    RefuseRequest(senderId, request, "malformed notice");
    return;
  }
  if (BodyU32(request, 0) != senderId) {
    RefuseRequest(senderId, request, "sender is not the user");
    return;
  }
  // A set, so that a receiver listed twice gets one copy and stores one message.
  std::set<std::uint32_t> receivers;
  const std::uint32_t count = BodyU32(request, 4);
  for (std::uint32_t i = 0; i < count; ++i)
    receivers.insert(BodyU32(request, 8 + 4 * std::size_t{i}));
  receivers.erase(senderId);
  if (request.Command() != 43) {
    for (const std::uint32_t receiver : receivers)
      hub.SendTo(receiver, request.Command(), body);
    return;
  }
  // Drawn once, outside the loop: the receivers share one message id and one time, whether they
  // get the notice live or later.
  const std::uint64_t messageId = m_nextMessageId();
  // The prefix is 12 bytes, the id and then the time, so the time is read back at offset 8. Taking
  // it from there keeps the stored time equal to the one sent live. The flag picks the byte order
  // of the id: true here for the notice, false for the offline file.
  const auto relayed = WithMessagePrefix(messageId, true, body);
  // Kept: the notice after the message id and time.
  const StoredMessage kept{
      messageId, kOfflineNoticeType, 0, LoadU32BE(relayed.data() + 8), {body.begin(), body.end()}};
  for (const std::uint32_t receiver : receivers)
    Deliver(hub, receiver, 43, relayed, kept);
}

void TransferRelay::Deliver(ServiceHub& hub, std::uint32_t receiver, std::uint16_t command,
                            std::span<const std::uint8_t> live, const StoredMessage& kept) {
  // One session reached is enough to skip the store, so a message is either sent live or kept, not
  // both. The two forms differ because a stored message is laid out for the answer to a
  // missed-message request.
  if (hub.SendTo(receiver, command, live) > 0) return;
  m_store.Keep(receiver, kept);
  ServiceLog("relay: command %u kept for user %u (offline)", command, receiver);
}

void TransferRelay::RelayOfflineFile(ServiceHub& hub, std::uint32_t senderId,
                                     const InboundPacket& request) {
  if (request.BodySize() < kOfferBody) {
    RefuseRequest(senderId, request, "short offline file");
    return;
  }
  if (BodyU32(request, 0) != senderId) {
    RefuseRequest(senderId, request, "sender is not the user");
    return;
  }
  const std::uint32_t receiver = BodyU32(request, 4);
  const std::uint64_t messageId = m_nextMessageId();
  const auto relayed = WithMessagePrefix(messageId, false, std::span(request.Body(), kOfferBody));
  // Kept: the whole event with a header of its own, as a received 41 is laid out.
  StoredMessage kept{messageId, kOfflineFileType, 0, LoadU32BE(relayed.data() + 8), {}};
  kept.inner = BuildPacket(41, 0, receiver, relayed);
  Deliver(hub, receiver, CMDG_OFFLINE_FILE, relayed, kept);
}

void TransferRelay::RelayAssistRequest(ServiceHub& hub, std::uint32_t senderId,
                                       const InboundPacket& request) {
  if (request.BodySize() < kAssistBody) {
    RefuseRequest(senderId, request, "short assistance request");
    return;
  }
  if (BodyU32(request, 8) != senderId) {
    RefuseRequest(senderId, request, "sender is not the user");
    return;
  }
  const std::uint32_t peer = BodyU32(request, 12);
  const std::uint64_t id = m_nextMessageId();
  // A copy, because the id field is overwritten: whatever id the client sent in the first 8 bytes
  // is replaced by the service's own.
  std::vector<std::uint8_t> body(request.Body(), request.Body() + kAssistBody);
  StoreU32BE(body.data(), static_cast<std::uint32_t>(id >> 32));
  StoreU32BE(body.data() + 4, static_cast<std::uint32_t>(id));
  // Clears the last two bytes of the field at offset 16; its first two pass through as sent.
  body[18] = body[19] = 0;
  // A peer who cannot be reached ends the request here: no entry is made and the requester gets no
  // id.
  if (hub.SendTo(peer, CMDG_REMOTE_ASSIST_REQUEST, body) <= 0) return;
  m_assists[id] = {senderId, peer};
  // The asking user learns the id (221 code 10, named as from the peer) to know the answer by.
  std::vector<std::uint8_t> issued(kAssistBody, 0);
  StoreU32BE(issued.data(), static_cast<std::uint32_t>(id >> 32));
  StoreU32BE(issued.data() + 4, static_cast<std::uint32_t>(id));
  StoreU32BE(issued.data() + 8, peer);
  StoreU32BE(issued.data() + 12, senderId);
  StoreU32BE(issued.data() + 16, kAssistIdIssued);
  hub.SendTo(senderId, CMDG_REMOTE_ASSIST_REPLY, issued);
}

void TransferRelay::RelayAssistReply(ServiceHub& hub, std::uint32_t senderId,
                                     const InboundPacket& request) {
  if (request.BodySize() < kAssistBody) {
    RefuseRequest(senderId, request, "short assistance answer");
    return;
  }
  if (BodyU32(request, 8) != senderId) {
    RefuseRequest(senderId, request, "sender is not the user");
    return;
  }
  // The inverse of the two stores in RelayAssistRequest: high word 1 and low word 2 give
  // 0x100000002.
  const std::uint64_t id = (std::uint64_t{BodyU32(request, 0)} << 32) | BodyU32(request, 4);
  const std::uint32_t peer = BodyU32(request, 12);
  const auto found = m_assists.find(id);
  // Either order of the pair matches, since the requester may also send a reply, for instance to
  // end the assistance. The match also proves that peer, taken from the body, is the other user of
  // this id.
  if (found == m_assists.end() ||
      (found->second != std::pair{senderId, peer} && found->second != std::pair{peer, senderId})) {
    RefuseRequest(senderId, request, "no such assistance between these users");
    return;
  }
  const std::uint32_t code = BodyU32(request, 16);
  // Only the user the request was made to accepts it: a requester cannot answer himself.
  if (code == kAssistAccepted && senderId != found->second.second) {
    RefuseRequest(senderId, request, "only the user asked accepts an assistance");
    return;
  }
  // An accepted entry stays, so that a later code from either user can still end it. The erase
  // leaves found invalid, so nothing after this line may use it.
  if (code != kAssistAccepted) m_assists.erase(found);
  if (m_assistKeys) m_assistKeys(id, code == kAssistAccepted);
  hub.SendTo(peer, CMDG_REMOTE_ASSIST_REPLY, std::span(request.Body(), kAssistBody));
}
