/*
 * Copies received packets into heap records and posts them to the main window. RelayByCommand
 * picks the window message and the copy size by command, and RelayPacket or RelayFixed builds the
 * copy, whose ownership passes on through Post.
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
  // Only the buffer may grow here; the zeros after the packet give a reader kMinimumRelayCopy
  // bytes even from a shorter packet.
  const std::size_t size = whole ? std::max(message.Size(), kMinimumRelayCopy) : message.Size();
  copy->bytes.assign(size, 0);
  std::memcpy(copy->bytes.data(), message.Data(), message.Size());
  Post(messageId, message.Command(), std::move(copy));
}

void RelayFixed(const InboundPacket& message, std::size_t size, UINT messageId, WPARAM wParam) {
  auto copy = std::make_unique<PacketCopy>();
  copy->bytes.assign(size, 0);
  // With size 24, a 20-byte packet keeps 4 zero bytes at the end and a 30-byte packet loses its
  // last 6.
  std::memcpy(copy->bytes.data(), message.Data(), std::min(size, message.Size()));
  Post(messageId, wParam, std::move(copy));
}

// False means nothing was posted and the packet is still the caller's to handle.
bool RelayByCommand(const InboundPacket& message) {
  const std::uint16_t command = message.Command();
  switch (command) {
    case 169:
      RelayPacket(message, false, kMsgSyncResult);
      return true;
    case 167:
      RelayFixed(message, 24, kMsgSyncResult, command);
      return true;
    case 205:
      RelayPacket(message, false, kMsgFriendPacket);
      return true;
    case 185:
      RelayFixed(message, 24, kMsgFriendPacket, command);
      return true;
    case 189:
    case 191:
      RelayFixed(message, 32, kMsgFriendPacket, command);
      return true;
    case 193:
      RelayFixed(message, 28, kMsgFriendPacket, command);
      return true;
    case 199:
    case 201:
      RelayFixed(message, 228, kMsgFriendPacket, command);
      return true;
    // The wParam is a sub-code here, not the command: 2 for 179 and 3 for 181.
    case 179:
      RelayFixed(message, 32, kMsgFriendGroupEvent, 2);
      return true;
    case 181:
      RelayFixed(message, 24, kMsgFriendGroupEvent, 3);
      return true;
    default:
      return false;
  }
}

void RelaySyncNoticeToFriends(const InboundPacket& message) {
  RelayFixed(message, 20, kMsgFriendPacket, message.Command());
}
