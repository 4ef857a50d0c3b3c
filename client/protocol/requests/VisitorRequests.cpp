// The requests about visitors of the customer service: the number waiting for an agent (248),
// handing a visitor on or back (250), a member's remark (246) and the pages of a visitor's
// stored messages (282).

#include "VisitorRequests.h"

#include <cstring>
#include <span>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "PostQueue.h"
#include "SendQueue.h"
#include "SessionRequests.h"
#include "TransactionIds.h"
#include "VisitorMessages.h"
#include "WriteStream.h"

namespace {

// Writes the values one after another in big-endian order. N comes from the braced list and
// nothing checks the buffer, so the caller must provide 4 * N bytes: four values need 16, six need
// 24.
template <std::size_t N>
void StoreFieldsBE(std::uint8_t* at, const std::uint32_t (&values)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    StoreU32BE(at + 4 * i, values[i]);
}

}  // namespace

void RequestPendingVisitors() {
  SendQueue.QueueRequest(CMDG_PENDING_VISITORS_REQUEST);
}

// Tells two receivers about one transfer: the main window gets a host-order packet copy, the send
// queue a big-endian body. The serial is drawn once, so both carry the same number.
void TransferVisitor(std::uint32_t mode, std::uint32_t memberId, std::uint32_t visitorId) {
  const std::uint32_t serial = NextTransactionId();
  // The main window changes its visitor list at once from this copy (host order throughout).
  auto copy = std::make_unique<PacketCopy>();
  copy->bytes.resize(28);
  // The length is the 4-byte head plus six 4-byte fields, 4 + 24 = 28. A field added below changes
  // this number and the resize above as well.
  const std::uint16_t head[2] = {28, CMDG_VISITOR_TRANSFER};
  const std::uint32_t fields[6] = {0, OwnUserId.load(), serial, memberId, visitorId, mode};
  std::memcpy(copy->bytes.data(), head, sizeof head);
  std::memcpy(copy->bytes.data() + 4, fields, sizeof fields);
  PostToWindow(GetMainWindowHandle(), kMsgVisitorPacket, CMDG_VISITOR_TRANSFER, std::move(copy));

  // The wire body leaves out the copy's zero field and own user id, which leaves 4 * 4 = 16 bytes.
  std::uint8_t body[16];
  StoreFieldsBE(body, {serial, memberId, visitorId, mode});
  SendQueue.QueueRequest(CMDG_VISITOR_TRANSFER, body);
}

void SendStreamBody(std::uint32_t visitorId, const QString& remark) {
  CWriteStream stream(51200);
  stream.WriteU32(NextTransactionId());
  stream.WriteU32(visitorId);
  stream.WriteString(remark);
  SendMultiPart(std::span(reinterpret_cast<const std::uint8_t*>(stream.Data()), stream.Size()),
                CMDG_VISITOR_REMARK);
}

// The id is drawn here rather than in the body builder, so the value returned is the one sent.
std::uint32_t RequestVisitorMessages(std::uint32_t page, std::uint32_t visitorId) {
  const std::uint32_t transactionId = NextTransactionId();
  RequestVisitorMessagesBody(transactionId, visitorId, page);
  return transactionId;
}

// Uses the caller's id and draws none itself. The visitor comes before the page here, the reverse
// of RequestVisitorMessages; both are plain 32-bit numbers, so the compiler accepts a swapped
// call.
void RequestVisitorMessagesBody(std::uint32_t transactionId, std::uint32_t visitorId,
                                std::uint32_t page) {
  std::uint8_t body[24];
  StoreFieldsBE(body, {transactionId, visitorId, 0, 0, page, kVisitorPageSize});
  SendQueue.QueueRequest(CMDG_VISITOR_MESSAGES_REQUEST, body);
}

std::vector<std::uint8_t> VisitorPairsBody(std::uint32_t transactionId,
                                           std::span<const VisitorTimePair> pairs) {
  // Eight bytes of head plus eight per pair: three pairs give 32 bytes, and an empty list gives 8
  // with a count of 0.
  std::vector<std::uint8_t> body(8 + 8 * pairs.size());
  StoreU32BE(body.data(), transactionId);
  StoreU32BE(body.data() + 4, static_cast<std::uint32_t>(pairs.size()));
  std::uint8_t* at = body.data() + 8;
  // Pair i starts at 8 + 8 * i, so the last one ends exactly at the end of the buffer.
  for (const auto& [id, time] : pairs) {
    StoreU32BE(at, id);
    StoreU32BE(at + 4, time);
    at += 8;
  }
  return body;
}

namespace {

// An empty list is not filtered out: it still takes a transaction id and hands on a body with
// count 0.
std::uint32_t SendPairs(std::span<const VisitorTimePair> pairs, std::uint16_t command) {
  const std::uint32_t transactionId = NextTransactionId();
  SendMultiPart(VisitorPairsBody(transactionId, pairs), command);
  return transactionId;
}

}  // namespace

std::uint32_t RequestVisitorDetails(std::span<const VisitorTimePair> visitors) {
  return SendPairs(visitors, CMDG_VISITOR_DETAILS_REQUEST);
}

std::uint32_t SendVisitorSessionList(std::span<const VisitorTimePair> sessions) {
  return SendPairs(sessions, CMDG_VISITOR_SESSION_LIST);
}
