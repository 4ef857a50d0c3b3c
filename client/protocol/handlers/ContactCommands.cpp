// Contacts and presence: the contact list (10), the organisation rows (125), the shown
// departments (135), the existing contact ids (68), the presence list (14) and presence changes
// (15).

#include <algorithm>
#include <memory>
#include <set>

#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "ConnectionMessages.h"
#include "ContactIdSet.h"
#include "ContactRecords.h"
#include "FieldRoutines.h"
#include "Log.h"
#include "PostQueue.h"

namespace {

bool ReadCountedText(const std::uint8_t*& cursor, std::size_t& remaining, QString& out) {
  std::uint32_t length = 0;
  return ReadU32(length, remaining, cursor) && ReadUtf8Field(length, cursor, remaining, out);
}

bool ReadI32(const std::uint8_t*& cursor, std::size_t& remaining, std::int32_t& out) {
  std::uint32_t value = 0;
  if (!ReadU32(value, remaining, cursor)) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

// One row: id, [parent id, type,] account, nickname, name, description, avatar index, sex,
// e-mail, mobile, telephone, update time.
bool ReadContactRow(const std::uint8_t*& cursor, std::size_t& remaining, bool withParentAndType,
                    ContactUpdateRecord& row) {
  std::uint16_t sex = 0;
  const bool ok =
      ReadI32(cursor, remaining, row.nId) &&
      (!withParentAndType ||
       (ReadI32(cursor, remaining, row.nParentId) && ReadI32(cursor, remaining, row.nType))) &&
      ReadCountedText(cursor, remaining, row.strAccount) &&
      ReadCountedText(cursor, remaining, row.strName) &&
      ReadCountedText(cursor, remaining, row.strFullName) &&
      ReadCountedText(cursor, remaining, row.strDescription) &&
      ReadI32(cursor, remaining, row.nAvatar) && ReadU16(sex, remaining, cursor) &&
      ReadCountedText(cursor, remaining, row.strEmail) &&
      ReadCountedText(cursor, remaining, row.strMobile) &&
      ReadCountedText(cursor, remaining, row.strTel) && ReadI32(cursor, remaining, row.nUpdateTime);
  row.nSex = sex;
  return ok;
}

// The fewest bytes a row takes: its numbers and the lengths of its seven empty texts.
constexpr std::size_t MinContactRowBytes(bool withParentAndType) {
  return 4 + (withParentAndType ? 8 : 0) + 7 * 4 + 4 + 2 + 4;
}

// The rows of an answer: u32 N, then N rows. Nothing when any row is cut off.
std::unique_ptr<ContactUpdateRows> ReadContactRows(const InboundPacket& message,
                                                   bool withParentAndType) {
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  std::uint32_t count = 0;
  if (message.MessageLength() < 20 || !ReadU32(count, remaining, cursor)) return nullptr;
  auto rows = std::make_unique<ContactUpdateRows>();
  // An organisation's list holds tens of thousands of rows: room for them is made once, for no
  // more rows than the bytes that arrived can hold.
  rows->reserve(std::min<std::size_t>(count, remaining / MinContactRowBytes(withParentAndType)));
  for (std::uint32_t i = 0; i < count; ++i) {
    ContactUpdateRecord row;
    if (!ReadContactRow(cursor, remaining, withParentAndType, row)) {
      LogError(__FILE__, __LINE__, u"contact row %u of %u cut off\r\n", i, count);
      return nullptr;
    }
    rows->push_back(std::move(row));
  }
  return rows;
}

// The u32 values of the body from offset `from` on; a trailing part below 4 bytes is ignored.
std::vector<std::uint32_t> ReadIds(const InboundPacket& message, std::size_t from) {
  std::vector<std::uint32_t> ids;
  const std::uint8_t* cursor = message.Body() + std::min(from, message.BodySize());
  std::size_t remaining = message.BodySize() - std::min(from, message.BodySize());
  std::uint32_t id = 0;
  while (ReadU32(id, remaining, cursor))
    ids.push_back(id);
  return ids;
}

}  // namespace

namespace CommandHandlers {

void OnContactList(const InboundPacket& message, int /*origin*/) {
  std::unique_ptr<ContactUpdateRows> rows = ReadContactRows(message, false);
  if (!rows) return;
  const auto count = static_cast<LPARAM>(rows->size());
  PostToWindow(GetMainWindowHandle(), kMsgContactRows, 0, std::move(rows));
  PostToWindow(GetMainWindowHandle(), kMsgContactListDone, 0, count);
}

void OnOrganisationRows(const InboundPacket& message, int /*origin*/) {
  std::unique_ptr<ContactUpdateRows> rows = ReadContactRows(message, true);
  if (!rows) return;
  PostToWindow(GetMainWindowHandle(), kMsgOrganisationRows, 0, std::move(rows));
}

void OnShownDepartments(const InboundPacket& message, int /*origin*/) {
  const std::size_t size = message.BodySize();
  const std::uint64_t count = size >= 4 ? LoadU32BE(message.Body()) : 0;
  if (size < 4 || size != 4 + count * 8) {
    LogError(__FILE__, __LINE__, u"shown departments of %u bytes dropped\r\n",
             static_cast<std::uint32_t>(size));
    return;
  }
  auto shown = std::make_unique<ShownDepartmentMap>();
  const std::vector<std::uint32_t> values = ReadIds(message, 4);
  for (std::size_t i = 0; i + 1 < values.size(); i += 2)
    (*shown)[static_cast<std::int32_t>(values[i])] = values[i + 1];
  PostToWindow(GetMainWindowHandle(), kMsgShownDepartmentsNotice, kNoticeShownDepartments,
               std::move(shown));
}

void OnContactIds(const InboundPacket& message, int /*origin*/) {
  if (message.MessageLength() < 16 || message.BodySize() < 4) {
    ContactIdSet::Replace({});
    return;
  }
  const std::vector<std::uint32_t> values = ReadIds(message, 0);
  ContactIdSet::Replace(std::set<std::uint32_t>(values.begin() + 1, values.end()));
  PostToWindow(GetMainWindowHandle(), kMsgContactIds, values.front(), 0);
}

void OnPresenceList(const InboundPacket& message, int /*origin*/) {
  if (message.MessageLength() < 16) return;
  auto presence = std::make_unique<PresenceMap>();
  const std::vector<std::uint32_t> values = ReadIds(message, 0);
  for (std::size_t i = 0; i + 1 < values.size(); i += 2)
    (*presence)[values[i]] = values[i + 1];
  PostToWindow(GetMainWindowHandle(), kMsgPresenceList, 0, std::move(presence));
  PostToWindow(GetMainWindowHandle(), kMsgPresenceListDone, 0, 0);
}

void OnPresenceChanged(const InboundPacket& message, int /*origin*/) {
  const std::vector<std::uint32_t> values = ReadIds(message, 0);
  if (values.size() < 2) {
    LogError(__FILE__, __LINE__, u"presence notice too short (%u bytes)\r\n",
             message.MessageLength());
    return;
  }
  PostToWindow(GetMainWindowHandle(), kMsgPresenceChanged, 0,
               std::make_unique<PresenceRecord>(PresenceRecord{values[0], values[1]}));
}

}  // namespace CommandHandlers
