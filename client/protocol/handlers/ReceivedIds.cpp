#include "ReceivedIds.h"

#include "DatabaseUpdateRecord.h"
#include "Log.h"
#include "RecentStatements.h"

namespace {

// The sets of RecentStatements: 0 the announced ids, 1 the newest received ids.
constexpr std::int32_t kAnnouncedSet = 0;
constexpr std::int32_t kReceivedSet = 1;

}  // namespace

std::int64_t MessageIdFromBytes(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return static_cast<std::int64_t>(value);
}

bool IsAnnouncedMessageId(std::int64_t id) {
  return IsSidInReceivedSet(kAnnouncedSet, id);
}

bool IsReceivedMessageId(std::int64_t id) {
  // The set holds only the newest 200 ids of earlier sessions; older ones are in the table.
  return IsSidInReceivedSet(kReceivedSet, id) || IsMessageSidReceived(id);
}

bool IsRepeatedMessage(std::int64_t id, std::uint32_t messageType) {
  if (!IsReceivedMessageId(id)) return false;
  LogError(__FILE__, __LINE__, u"repeat recv msg recvsid %lld msgtype %ld\r\n", id,
           static_cast<std::int32_t>(messageType));
  return true;
}

void RecordReceivedMessageId(std::int64_t id, std::uint32_t messageType, std::uint32_t time,
                             std::uint32_t creatorId, std::uint32_t chatId) {
  const auto bits = static_cast<std::uint64_t>(id);
  PostUiRecord(static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32),
               messageType, time, creatorId, chatId);
  AddToReceivedSet(kReceivedSet, id);
}
