/*
 * Turns received bytes into checked headers in stages. On a TCP stream FindTcpFrame first finds
 * where a packet ends; DecodePacket then checks that packet's length and command on top of
 * DecodeHeader, and DecodePart reads the four further bytes of a part. Nothing is kept between
 * calls, and a refusal is returned as a PacketError whose log text PacketErrorText supplies.
 */
#include "MessagePacket.h"

#include "ByteOrder.h"
#include "PacketCommands.h"

QString PacketErrorText(PacketError error) {
  switch (error) {
    case PacketError::kNone:
      return {};
    case PacketError::kTooShort:
      return QStringLiteral("ret< sizeof smessage.\r\n");
    case PacketError::kLengthMismatch:
      return QStringLiteral("message->mLen != ret\r\n");
    case PacketError::kBadCommand:
      return QStringLiteral("message->mCmd >= CMDS_MAX\r\n");
    case PacketError::kTcpLength:
      return QStringLiteral("tcp packet length out of range\r\n");
    case PacketError::kBadTcpFrame:
      return QStringLiteral("tcp packet not followed by CR LF\r\n");
    case PacketError::kPartTooShort:
      return QStringLiteral("part packet shorter than its header\r\n");
    case PacketError::kBadPartLength:
      return QStringLiteral("message->mPartLen out of range\r\n");
    case PacketError::kOrphanPart:
      return QStringLiteral("part without a first part\r\n");
    case PacketError::kMessageTooLarge:
      return QStringLiteral("multi-part message too large\r\n");
  }
  // Reached only by a value outside the enumerators, since the switch handles each of them.
  return {};
}

// The caller provides at least 12 bytes at out; no length is checked here.
void EncodeHeader(const SMessagePacket& header, std::uint8_t* out) {
  StoreU16BE(out, header.mLen);
  StoreU16BE(out + 2, header.mCmd);
  StoreU32BE(out + 4, header.mSeqNum);
  StoreU32BE(out + 8, header.mUserId);
}

std::optional<SMessagePacket> DecodeHeader(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr || length < kPacketHeaderSize) return std::nullopt;
  SMessagePacket header;
  header.mLen = LoadU16BE(data);
  header.mCmd = LoadU16BE(data + 2);
  header.mSeqNum = LoadU32BE(data + 4);
  header.mUserId = LoadU32BE(data + 8);
  return header;
}

namespace {

std::optional<SMessagePacket> Refuse(PacketError reason, PacketError* error) {
  if (error != nullptr) *error = reason;
  return std::nullopt;
}

}  // namespace

std::optional<SMessagePacket> DecodePacket(const std::uint8_t* data, std::size_t length,
                                           PacketError* error) {
  // Clears a reason left from an earlier call, so that kNone after the call means success.
  if (error != nullptr) *error = PacketError::kNone;
  auto header = DecodeHeader(data, length);
  if (!header) return Refuse(PacketError::kTooShort, error);
  // Surplus bytes are refused as well as missing ones: 40 received bytes with an mLen of 38 do not
  // pass.
  if (header->mLen != length) return Refuse(PacketError::kLengthMismatch, error);
  if (!IsValidCommand(header->mCmd)) return Refuse(PacketError::kBadCommand, error);
  return header;
}

std::optional<SMessagePart> DecodePart(const std::uint8_t* data, std::size_t length,
                                       PacketError* error) {
  if (error != nullptr) *error = PacketError::kNone;
  auto header = DecodeHeader(data, length);
  // Here length may exceed mLen, unlike in DecodePacket. Having mLen at 16 or more keeps the
  // subtraction in the next check from wrapping.
  if (!header || header->mLen < kPartHeaderSize || length < kPartHeaderSize ||
      length < header->mLen) {
    if (error != nullptr) *error = PacketError::kPartTooShort;
    return std::nullopt;
  }
  SMessagePart part;
  part.header = *header;
  part.mFlags = LoadU16BE(data + 12);
  part.mPartLen = LoadU16BE(data + 14);
  // With an mLen of 116, an mPartLen of 100 passes and 101 is refused. A smaller value passes too,
  // and the bytes after it are then not counted as data.
  if (part.mPartLen == 0 || part.mPartLen > kMaxPartData ||
      part.mPartLen > header->mLen - kPartHeaderSize) {
    if (error != nullptr) *error = PacketError::kBadPartLength;
    return std::nullopt;
  }
  // Points into the caller's packet, so the part can be used only as long as those bytes stay in
  // place.
  part.data = data + kPartHeaderSize;
  return part;
}

TcpFrame FindTcpFrame(const std::uint8_t* data, std::size_t length) {
  TcpFrame frame;
  // Two bytes are needed to read mLen; until then the default status kNeedMore stands.
  if (length < 2) return frame;
  const std::size_t packetLength = LoadU16BE(data);
  // Judged before waiting for the rest, so that an impossible length ends the stream at once
  // instead of asking for more bytes.
  if (packetLength < kPacketHeaderSize || packetLength > kMaxTcpPacket) {
    frame.status = TcpFrame::kBad;
    frame.error = PacketError::kTcpLength;
    return frame;
  }
  if (length < packetLength + 2) return frame;
  if (data[packetLength] != '\r' || data[packetLength + 1] != '\n') {
    frame.status = TcpFrame::kBad;
    frame.error = PacketError::kBadTcpFrame;
    return frame;
  }
  frame.status = TcpFrame::kComplete;
  frame.packetLength = packetLength;
  // The count to drop from the stream, CR LF included: an mLen of 12 makes a frame of 14 bytes.
  // Only packetLength bytes go to DecodePacket.
  frame.frameLength = packetLength + 2;
  return frame;
}
