// Contact-group deletion answers, and the relays that carry public-group notices and
// verification messages to the main window.

#include <algorithm>

#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "GroupVerifyCommands.h"
#include "KeptMessageHandlers.h"
#include "Log.h"
#include "PacketRelays.h"
#include "PostQueue.h"
#include "ReceivedIds.h"

namespace {

// The message type of a verification message's id record.
constexpr std::uint32_t kVerificationIdType = 17;

}  // namespace

namespace CommandHandlers {

void OnCustomGroupDeleteAck(const InboundPacket& message, int /*origin*/) {
  // The state occupies bytes 16 to 19, so anything below 20 bytes is logged and dropped before the
  // read.
  if (message.Size() < 20) {
    LogError(__FILE__, __LINE__, u"answer %u too short (%u bytes)\r\n", message.Command(),
             static_cast<std::uint32_t>(message.Size()));
    return;
  }
  const std::uint32_t state = LoadU32BE(message.Data() + 16);
  if (state == 2) LogError(__FILE__, __LINE__, u"ack->state==2 联系组删除失败\r\n");
  if (state == 3) LogError(__FILE__, __LINE__, u"ack->state==3 联系组删除失败，联系组不存在\r\n");
}

void OnPublicGroupNotice(const InboundPacket& message, int /*origin*/) {
  const std::uint16_t command = message.Command();
  // Each command has its own fixed copy size. Commands other than the two named get 32 bytes.
  const std::size_t size = command == CMDG_GROUP_CHANGED     ? 852
                           : command == CMDG_GROUP_DISMISSED ? 20
                                                             : 32;
  RelayFixed(message, size, kMsgGroupPacket, command);
}

// Passes the whole packet, header included, because the receiving routines read at packet offsets.
// The 0 marks it as not one's own message.
void OnJoinRequestRelay(const InboundPacket& message, int /*origin*/) {
  RelayVerificationMessage(message.Command(), {message.Data(), message.Size()}, 0);
}

void RelayVerificationMessage(std::uint16_t command, std::span<const std::uint8_t> message,
                              int ownMessage) {
  const std::size_t size = VerificationCopySize(command);
  // Size 0 means that the command is not a verification message, and nothing is posted.
  if (size == 0) return;
  auto copy = std::make_unique<PacketCopy>();
  // The copy is zero-filled first, so missing fields of a short message read as 0 or empty text:
  // 300 bytes for a 484-byte copy leave 184 zeros. A longer message is cut to the size.
  copy->bytes.assign(size, 0);
  std::copy_n(message.begin(), std::min(size, message.size()), copy->bytes.begin());
  PostToWindow(GetMainWindowHandle(), ownMessage == 1 ? kMsgGroupPacketQuiet : kMsgGroupPacket,
               command, std::move(copy));
}

// 210, type 17: the whole verification message of a public group, header included.
void OnMissedVerificationMessage(const KeptMessage& kept) {
  RecordReceivedMessageId(MessageIdFromBytes(kept.messageId.data()), kVerificationIdType, kept.time,
                          0, 0);
  // The id is already recorded at this point, even for an inner message too short to relay. The
  // check also covers the command read at offset 2.
  if (kept.inner.size() < 12) return;
  RelayVerificationMessage(LoadU16BE(kept.inner.data() + 2), kept.inner, kept.ownMessage);
}

}  // namespace CommandHandlers
