#pragma once
// The packet of the connection protocol: a 12-byte header followed by a command's body, and
// the 4-byte part header of messages that travel in parts. All integers on the wire are
// big-endian; these routines serialise field by field and check every length against the
// bytes that arrived. Nothing here touches process-wide state, so the service side can use
// the same codec.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "CommandNumbers.h"

inline constexpr std::size_t kPacketHeaderSize = 12;
// Header plus the part header (flags, part length).
inline constexpr std::size_t kPartHeaderSize = 16;
// Data bytes a part carries at most.
inline constexpr std::size_t kMaxPartData = 1400;
// A UDP datagram is read into a buffer of this size.
inline constexpr std::size_t kDatagramBufferSize = 4096;
// Over TCP mLen lies between the header size and this.
inline constexpr std::size_t kMaxTcpPacket = 2048;

// Part flags.
inline constexpr std::uint16_t kPartFirst = 1;
inline constexpr std::uint16_t kPartLast = 2;
inline constexpr std::uint16_t kPartMore = 4;

// The header, in host order.
struct SMessagePacket {
  std::uint16_t mLen = 0;
  std::uint16_t mCmd = 0;
  std::uint32_t mSeqNum = 0;
  std::uint32_t mUserId = 0;
};

// A part packet: its header, the part header and where its data lies in the packet.
struct SMessagePart {
  SMessagePacket header;
  std::uint16_t mFlags = 0;
  std::uint16_t mPartLen = 0;
  const std::uint8_t* data = nullptr;  // mPartLen bytes
};

// Why a received packet was refused.
enum class PacketError {
  kNone,
  kTooShort,        // fewer than 12 bytes
  kLengthMismatch,  // mLen differs from the bytes received
  kBadCommand,      // mCmd >= CMDS_MAX and not of the application channel
  kTcpLength,       // over TCP, mLen outside 12..2048
  kBadTcpFrame,     // over TCP, no CR LF after mLen bytes
  kPartTooShort,    // a part packet shorter than the part header
  kBadPartLength,   // mPartLen 0, above 1400 or beyond mLen - 16
  kOrphanPart,      // a middle or last part without a first part
  kMessageTooLarge  // a message of parts beyond the reassembly caps
};

// The log text of a refusal (with its "\r\n").
QString PacketErrorText(PacketError error);

// Writes the 12 header bytes in network order.
void EncodeHeader(const SMessagePacket& header, std::uint8_t* out);
// Reads the header from the first 12 bytes; nothing when fewer arrived.
std::optional<SMessagePacket> DecodeHeader(const std::uint8_t* data, std::size_t length);

// Checks one received datagram (or one TCP packet without its CR LF): at least 12 bytes,
// mLen equal to the length, mCmd below CMDS_MAX or of the application channel. Returns the header,
// or nothing with the reason in *error.
std::optional<SMessagePacket> DecodePacket(const std::uint8_t* data, std::size_t length,
                                           PacketError* error = nullptr);

// Checks a packet of a part command (already accepted by DecodePacket, or of length >= mLen):
// mLen >= 16, mPartLen between 1 and 1400 and at most mLen - 16.
std::optional<SMessagePart> DecodePart(const std::uint8_t* data, std::size_t length,
                                       PacketError* error = nullptr);

// TCP framing: every packet is followed by CR LF, which mLen does not count.
struct TcpFrame {
  enum Status { kNeedMore, kBad, kComplete } status = kNeedMore;
  std::size_t packetLength = 0;  // mLen of a complete frame
  std::size_t frameLength = 0;   // mLen + 2
  PacketError error = PacketError::kNone;
};
// Looks at the unread bytes of a stream: a complete frame, more bytes needed, or a broken
// stream (mLen outside 12..2048, or no CR LF after the packet).
TcpFrame FindTcpFrame(const std::uint8_t* data, std::size_t length);
