/*
 * Applies the answers about muted conversations: the result of a change is logged, while a
 * received list replaces the local state. The list is read to its end before anything is cleared,
 * and the ids are then set one by one.
 */
#include "NoHintRoutines.h"

#include <cstdint>
#include <vector>

#include "ChatWindowCalls.h"
#include "ContactSettings.h"
#include "CopyFields.h"
#include "FieldRoutines.h"
#include "Log.h"
#include "ResultTexts.h"
#include "StatementSupport.h"

namespace {

bool ReadIds(CopyBody& body, std::vector<std::uint32_t>& ids) {
  std::uint32_t count = 0;
  // The count is compared with the bytes left before the vector is sized: with 12 bytes left, 3
  // passes and 4 is refused. This bounds the allocation and lets the loop below ignore the results
  // of its reads.
  if (!ReadU32(count, body.remaining, body.cursor) || count > body.remaining / 4) return false;
  ids.resize(count);
  for (std::uint32_t& id : ids)
    ReadU32(id, body.remaining, body.cursor);
  return true;
}

}  // namespace

void OnMessageNoHintAck(const PacketCopy& copy) {
  constexpr ResultText kFailures[] = {{0, nullptr}, {1, u"应答消息屏蔽增加删除，失败\r\n"}};
  LogResultText(__FILE__, __LINE__, kFailures, CopyU16(copy, 16), u"\r\n");
}

void OnMessageNoHintList(const PacketCopy& copy) {
  if (copy.bytes.size() < 16) return;
  CopyBody body = ReassembledBody(copy);
  std::uint32_t time = 0;
  std::vector<std::uint32_t> persons;
  std::vector<std::uint32_t> groups;
  if (!ReadU32(time, body.remaining, body.cursor) || !ReadIds(body, persons) ||
      !ReadIds(body, groups))
    return;
  NoHintList(0).clear();
  NoHintList(1).clear();
  ExecuteSqlOnFile(u"delete from message_nohint"_qs, MainDatabasePath());
  for (const auto& [kind, ids] : {std::pair{0, &persons}, std::pair{1, &groups}}) {
    for (std::uint32_t id : *ids) {
      SetMessageNoHint(0, kind, id, time);
      ChatWindowCalls::Current().BlockChatTips(kind, id);
    }
  }
}
