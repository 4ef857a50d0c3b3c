/*
 * Copies received packets into zero-filled heap buffers and posts them to the main window; both
 * kinds of copy end in Post, which gives up ownership along with the message.
 */
#include "PacketRelays.h"

#include <algorithm>
#include <cstring>

#include "ConnectionMessages.h"
#include "PostQueue.h"

namespace {

// Every relayed message carries a PacketCopy.
void Post(UINT messageId, WPARAM wParam, std::unique_ptr<PacketCopy> copy) {
  PostToWindow(GetMainWindowHandle(), Msg<PacketCopy>{messageId}, wParam, std::move(copy));
}

}  // namespace

void RelayPacket(const InboundPacket& message, bool whole, UINT messageId) {
  auto copy = std::make_unique<PacketCopy>();
  // Whole, a 20-byte packet becomes a 36-byte copy and a 50-byte one keeps its 50 bytes.
  const std::size_t size = whole ? std::max(message.Size(), kMinimumRelayCopy) : message.Size();
  copy->bytes.assign(size, 0);
  std::memcpy(copy->bytes.data(), message.Data(), message.Size());
  Post(messageId, message.Command(), std::move(copy));
}

void RelayFixed(const InboundPacket& message, std::size_t size, UINT messageId, WPARAM wParam) {
  auto copy = std::make_unique<PacketCopy>();
  copy->bytes.assign(size, 0);
  // The smaller of the two sizes keeps the copy inside both buffers: a longer packet is cut at
  // size.
  std::memcpy(copy->bytes.data(), message.Data(), std::min(size, message.Size()));
  Post(messageId, wParam, std::move(copy));
}

void RelaySyncNoticeToFriends(const InboundPacket& message) {
  RelayFixed(message, 20, kMsgFriendPacket, message.Command());
}
