// Friends and friend groups: the answers that the process thread parses itself and hands to
// the main window as records (message 3133).

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "ConnectionMessages.h"
#include "FieldRoutines.h"
#include "FriendGroupRecords.h"
#include "KeptMessageHandlers.h"
#include "Log.h"
#include "PacketRelays.h"
#include "PostQueue.h"
#include "ReceivedIds.h"
#include "ResultTexts.h"
#include "TextConversions.h"

namespace {

// The failures of the answer to a friend group's deletion.
constexpr ResultText kGroupDeleteFailures[] = {{2, u"删除分组失败，执行失败\r\n"},
                                               {3, u"删除分组失败，分组名不存在\r\n"}};

// A friend-group name is taken up to its zero byte, at most this many bytes of it.
constexpr std::size_t kMaxGroupName = 260;

// The message type of a friend notice's id record, and the size of the notices (199, 201)
// that the main window applies.
constexpr std::uint32_t kFriendNoticeIdType = 11;
constexpr std::size_t kFriendNoticeSize = 228;

bool LogShort(const InboundPacket& message, std::size_t needed) {
  if (message.Size() >= needed) return false;
  LogError(__FILE__, __LINE__, u"answer %u too short (%u bytes)\r\n", message.Command(),
           static_cast<std::uint32_t>(message.Size()));
  return true;
}

// Reads a zero-terminated name whose zero byte lies within the body; the cursor moves past it.
bool ReadGroupName(const std::uint8_t*& cursor, std::size_t& remaining, QString& name) {
  const auto* zero = static_cast<const std::uint8_t*>(std::memchr(cursor, 0, remaining));
  if (zero == nullptr) return false;
  const auto length = static_cast<std::size_t>(zero - cursor);
  auto text = Utf8ToWide(
      std::string_view(reinterpret_cast<const char*>(cursor), std::min(length, kMaxGroupName)));
  if (!text) return false;
  name = std::move(*text);
  cursor += length + 1;
  remaining -= length + 1;
  return true;
}

// Reads count entries of width u32 values each; false when the body ends inside them.
bool ReadEntries(const std::uint8_t*& cursor, std::size_t& remaining, int width,
                 FriendSyncList& list) {
  std::uint32_t count = 0;
  if (!ReadU32(count, remaining, cursor)) return false;
  if (count > remaining / (4u * static_cast<std::size_t>(width))) return false;
  list.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    FriendSyncEntry entry;
    ReadU32(entry.friendId, remaining, cursor);
    ReadU32(entry.updateTime, remaining, cursor);
    if (width == 3) ReadU32(entry.value, remaining, cursor);
    list.push_back(entry);
  }
  return true;
}

}  // namespace

namespace CommandHandlers {

void OnFriendGroupList(const InboundPacket& message, int /*origin*/) {
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  std::uint32_t count = 0;
  if (!ReadU32(count, remaining, cursor) || count == 0) return;
  for (std::uint32_t i = 0; i < count && remaining >= 10; ++i) {
    auto record = std::make_unique<FriendGroupRecord>();
    std::uint16_t kind = 0;
    ReadU32(record->groupId, remaining, cursor);
    ReadU16(kind, remaining, cursor);
    ReadU32(record->updateTime, remaining, cursor);
    if (kind == 1) {  // a deleted group: its row goes (no order, no name follow)
      record->reserved = kFriendGroupDeletedFlag;
      PostToWindow(GetMainWindowHandle(), kMsgFriendGroupListed, kFriendGroupListed,
                   std::move(record));
      continue;
    }
    if (kind != 0) {
      LogError(__FILE__, __LINE__, u"数据错误\r\n");
      continue;
    }
    if (!ReadU32(record->orderId, remaining, cursor) ||
        !ReadGroupName(cursor, remaining, record->name)) {
      LogError(__FILE__, __LINE__, u"好友分组列表不完整\r\n");
      return;
    }
    PostToWindow(GetMainWindowHandle(), kMsgFriendGroupListed, kFriendGroupListed,
                 std::move(record));
  }
}

void OnDeleteFriendGroupAck(const InboundPacket& message, int /*origin*/) {
  if (LogShort(message, 20)) return;
  const std::uint32_t result = LoadU32BE(message.Data() + 16);
  if (result == 0) {
    RelayFixed(message, 24, kMsgFriendGroupEvent, kFriendGroupDeleted);
    return;
  }
  LogResultText(__FILE__, __LINE__, kGroupDeleteFailures, result, u"数据错误！\r\n");
}

void OnFriendSyncList(const InboundPacket& message, int /*origin*/) {
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  auto current = std::make_unique<FriendSyncList>();
  auto removed = std::make_unique<FriendSyncList>();
  if (!ReadEntries(cursor, remaining, 3, *current) || !ReadEntries(cursor, remaining, 2, *removed))
    return;
  if (!removed->empty())
    PostToWindow(GetMainWindowHandle(), kMsgFriendSyncList, kFriendsRemoved, std::move(removed));
  if (!current->empty())
    PostToWindow(GetMainWindowHandle(), kMsgFriendSyncList, kFriendsCurrent, std::move(current));
}

void OnTempFriendAck(const InboundPacket& message, int /*origin*/) {
  if (LogShort(message, 22)) return;
  if (LoadU16BE(message.Data() + 20) != 1) return;
  LogError(__FILE__, __LINE__, u"失败：申请添加/删除临时好友失败transid=%lu,update_time=%lu \r\n",
           LoadU32BE(message.Data() + 12), LoadU32BE(message.Data() + 16));
}

// 210, type 11: the whole friend notice, header included. The notices of 228 bytes reach the
// main window as the live ones do, but with no sequence number and no message id of their own:
// a replayed answer changes no friend table and records no id a second time.
void OnMissedFriendNotice(const KeptMessage& kept) {
  RecordReceivedMessageId(MessageIdFromBytes(kept.messageId.data()), kFriendNoticeIdType, kept.time,
                          0, 0);
  if (kept.inner.size() != kFriendNoticeSize) return;
  const std::uint16_t command = LoadU16BE(kept.inner.data() + 2);
  auto copy = std::make_unique<PacketCopy>();
  copy->bytes.assign(kept.inner.begin(), kept.inner.end());
  // The command in host order as in the copies of live packets.
  std::memcpy(copy->bytes.data() + 2, &command, sizeof command);
  std::fill_n(copy->bytes.begin() + 4, 4, 0);   // sequence number
  std::fill_n(copy->bytes.begin() + 12, 8, 0);  // message id
  PostToWindow(GetMainWindowHandle(), kMsgFriendPacket, command, std::move(copy));
}

}  // namespace CommandHandlers
