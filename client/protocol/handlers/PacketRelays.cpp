#include "PacketRelays.h"

#include <algorithm>
#include <cstring>

#include "ConnectionMessages.h"
#include "PostQueue.h"

namespace {

void Post(UINT messageId, WPARAM wParam, PacketCopy* copy) {
  PostToWindow(GetMainWindowHandle(), messageId, wParam, reinterpret_cast<LPARAM>(copy));
}

}  // namespace

void RelayPacket(const InboundPacket& message, bool whole, UINT messageId) {
  auto* copy = new PacketCopy;
  const std::size_t size = whole ? std::max(message.Size(), kMinimumRelayCopy) : message.Size();
  copy->bytes.assign(size, 0);
  std::memcpy(copy->bytes.data(), message.Data(), message.Size());
  Post(messageId, message.Command(), copy);
}

void RelayFixed(const InboundPacket& message, std::size_t size, UINT messageId, WPARAM wParam) {
  auto* copy = new PacketCopy;
  copy->bytes.assign(size, 0);
  std::memcpy(copy->bytes.data(), message.Data(), std::min(size, message.Size()));
  Post(messageId, wParam, copy);
}

void RelaySyncNoticeToFriends(const InboundPacket& message) {
  RelayFixed(message, 20, kMsgFriendPacket, message.Command());
}
