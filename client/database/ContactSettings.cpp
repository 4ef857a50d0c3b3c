/*
 * Connects the windows with stored settings, mute lists and lookups. The mute lists live in memory
 * and are the ones asked, while SetMessageNoHint passes each change on to the stored rows.
 * Settings are read afresh from the database on each call.
 */
#include "ContactSettings.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

#include "ContactDirectory.h"
#include "ContactModelState.h"
#include "DataLineStatements.h"
#include "FileResultRecord.h"
#include "RecentStatements.h"
#include "StatementSupport.h"

bool ExecuteSqlOnFile(const QString& sql, const QString& path,
                      const std::vector<SqlValue>& params) {
  CSqlite db;
  if (const int opened = db.Open(path); opened != 0) {
    // Without a connection left to ask, the engine's text for the code says why.
    const QString message = db.GetErrorMessage();
    LogSqlError(message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(opened)) : message);
    return false;
  }
  return RunStatement(db, sql, params);
}

// Both values start at 2 and are replaced together when row 1 is read, so a failure at any step
// gives 2 for either choice.
std::int32_t LoadContactSettings(std::int32_t which) {
  std::int32_t allowTempChat = 2;
  std::int32_t friendValidateType = 2;
  CSqlite db;
  if (db.Open(MainDatabasePath()) == 0 &&
      RunQuery(db, u"SELECT allow_temp_chat,friend_validate_type FROM contactset where id=1;"_qs) &&
      db.NextRow() == 0) {
    allowTempChat = db.GetInt(u"allow_temp_chat"_qs);
    friendValidateType = db.GetInt(u"friend_validate_type"_qs);
  }
  return which == 1 ? allowTempChat : friendValidateType;
}

// Returns the list itself, so a caller's edits change what IsMessageNoHint answers without
// touching the stored rows. There is no lock.
std::vector<std::uint32_t>& NoHintList(std::int32_t type) {
  static std::vector<std::uint32_t> persons;
  static std::vector<std::uint32_t> groups;
  return type == 0 ? persons : groups;
}

void SetMessageNoHint(std::int32_t action, std::int32_t type, std::uint32_t id,
                      std::uint32_t time) {
  std::vector<std::uint32_t>& list = NoHintList(type);
  auto found = std::find(list.begin(), list.end(), id);
  // Unmuting an id that is not listed, or muting one that is, returns early. This keeps the list
  // free of duplicates and avoids needless writes.
  if (action == 1) {
    if (found == list.end()) return;
    list.erase(found);
    DeleteNoHint(type, id);
  } else {
    if (found != list.end()) return;
    list.push_back(id);
    InsertNoHint(type, id, time);
  }
}

bool IsMessageNoHint(std::int32_t type, std::uint32_t id) {
  const std::vector<std::uint32_t>& list = NoHintList(type);
  return std::find(list.begin(), list.end(), id) != list.end();
}

void MarkPresenceQueried(std::int32_t id) {
  ContactModelState& model = ContactModelState::Instance();
  if (model.presenceMode != 2) return;
  // Both maps are checked, so a contact already noted or already known is not added again.
  if (model.presenceKnown.count(id) == 0 && model.presenceQueried.count(id) == 0)
    model.presenceQueried[id] = 1;
}

QString GetContactDisplayName(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, true);
  return info.m_strName;
}

void GetFileResultMembers(std::int32_t rowId, std::vector<std::int32_t>& succeed,
                          std::vector<std::int32_t>& failed) {
  FileResultRecord record;
  GetFileResult(rowId, record);
  for (const auto& [member, received] : record.members)
    (received != 0 ? succeed : failed).push_back(member);
}
