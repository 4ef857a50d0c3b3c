#pragma once
// Answers that must be applied on the user-interface thread travel there as heap copies
// (PacketCopy) posted to the main window, with the command (or a sub-code) in wparam. The
// main window's handler calls the command's routine with the copy and frees it.
//
// A whole-packet copy holds the packet's mLen bytes (length, command and sequence number in
// host order, the rest as received) and is zero-filled up to kMinimumRelayCopy bytes, so that
// the routines' fixed fields never lie beyond the copy; mLen at offset 0 still tells how
// much arrived. A reassembled copy holds its total length (16 + body). A fixed-size copy holds
// exactly its size, zero-filled beyond the bytes received.

#include <cstddef>
#include <cstdint>

#include "InboundPacket.h"
#include "WinTypes.h"

inline constexpr std::size_t kMinimumRelayCopy = 36;

// Copies the packet or message and posts it to the main window with the command in wparam.
void RelayPacket(const InboundPacket& message, bool whole, UINT messageId);
// Copies the first size bytes (zero-filled beyond the received ones) and posts them.
void RelayFixed(const InboundPacket& message, std::size_t size, UINT messageId, WPARAM wParam);

// The relays as routines of the command table (CommandDispatch.h): the whole packet
// (zero-filled to kMinimumRelayCopy) or the received bytes, posted with the command in wparam;
// a fixed-size copy posted with the command, or with a sub-code, in wparam.
template <UINT MessageId>
void RelayWholeTo(const InboundPacket& message, int /*origin*/) {
  RelayPacket(message, true, MessageId);
}
template <UINT MessageId>
void RelayReceivedTo(const InboundPacket& message, int /*origin*/) {
  RelayPacket(message, false, MessageId);
}
template <UINT MessageId, std::size_t Size>
void RelayFixedTo(const InboundPacket& message, int /*origin*/) {
  RelayFixed(message, Size, MessageId, message.Command());
}
template <UINT MessageId, std::size_t Size, WPARAM SubCode>
void RelayFixedWithCode(const InboundPacket& message, int /*origin*/) {
  RelayFixed(message, Size, MessageId, SubCode);
}

// The sync notice of command 165 with sub-type 3, relayed from the user-interface thread to
// the friend routines (first 20 bytes, 3132).
void RelaySyncNoticeToFriends(const InboundPacket& message);
