/*
 * Reads and writes the customgroup rows, each operation on a connection of its own that it opens
 * for the call. A write follows one path: pick a free number if one is needed, change the row,
 * close the connection, then pass the resulting record to the server request. Create, ClearChat
 * and BindNewChat all store update_time as 0 with their change. Database failures are logged and
 * come back as false, 0 or -1, so no exception handling is expected of callers here.
 */
#include "ContactGroupStore.h"

#include <algorithm>
#include <set>
#include <vector>

#include <QStringList>

#include "ContactStatements.h"
#include "Log.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

// CSqlite reports success as 0 in Open, ExecuteQuery and Execute, and NextRow returns 0 while
// there is a row; the tests in this namespace all compare with 0 for that reason.
bool OpenUserDb(CSqlite& db) {
  if (db.Open(UserFolders::UserDbPath()) == 0) return true;
  LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
  return false;
}

bool Query(CSqlite& db, const QString& sql, const std::vector<SqlValue>& params = {}) {
  if (db.ExecuteQuery(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
  return false;
}

// Sorting makes the order of the text irrelevant while repeats are kept: "3,1,,2" gives 1, 2, 3. A
// piece that is not a number counts as 0, as toUInt returns.
std::vector<std::uint32_t> SortedIds(const QString& text) {
  std::vector<std::uint32_t> ids;
  for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
    ids.push_back(piece.trimmed().toUInt());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The first group that the condition selects.
bool ReadGroup(const QString& condition, const SqlValue& value, ContactGroupRecord& group) {
  // The condition is joined into the SQL and so must be a fixed text with one placeholder; the
  // value itself is bound. When nothing is found, the caller's record stays untouched.
  CSqlite db;
  if (!OpenUserDb(db) ||
      !Query(
          db,
          QStringLiteral("select orderId,sid,pc_id,name,member,chatid,id from customgroup where ") +
              condition,
          {value}) ||
      db.NextRow() != 0) {
    return false;
  }
  // The indexes follow the column order of the select above, which differs from the one in
  // LoadAll. The creation and update times are not selected, so those fields keep what the
  // caller's record held.
  group.orderid = static_cast<std::uint32_t>(db.GetInt64At(0));
  group.sid = static_cast<std::uint32_t>(db.GetInt64At(1));
  group.pc_id = static_cast<std::uint32_t>(db.GetInt64At(2));
  group.name = db.GetTextAt(3);
  group.member = db.GetTextAt(4);
  group.chatid = static_cast<std::uint32_t>(db.GetInt64At(5));
  group.id = db.GetIntAt(6);
  return true;
}

}  // namespace

namespace ContactGroupStore {

bool GetById(std::int32_t id, ContactGroupRecord& group) {
  return ReadGroup(QStringLiteral("id=?"), id, group);
}

bool FindByName(const QString& name, ContactGroupRecord& group) {
  if (ReadGroup(QStringLiteral("name=?"), name, group)) return true;
  LogError(__FILE__, __LINE__, u"no find %s \r\n", name);
  return false;
}

std::uint32_t NewPcId(std::uint32_t now) {
  std::set<std::uint32_t> taken;
  CSqlite db;
  // If the table cannot be read, the set stays empty and the given time itself becomes the key.
  if (OpenUserDb(db) && Query(db, QStringLiteral("select pc_id from customgroup"))) {
    while (db.NextRow() == 0)
      taken.insert(static_cast<std::uint32_t>(db.GetInt64At(0)));
  }
  // With 1000 and 1001 taken, a group created at 1000 gets 1002.
  std::uint32_t key = now;
  while (taken.count(key) != 0)
    ++key;
  return key;
}

std::int32_t Create(const QString& name, std::uint32_t now) {
  if (name.isEmpty()) return -1;
  ContactGroupRecord group;
  group.name = name;
  // One above the highest order number places the new group last.
  group.orderid = GetCustomGroupMaxOrder(UserFolders::UserDbPath()) + 1;
  group.create_time = now;
  group.pc_id = NewPcId(now);
  CSqlite db;
  if (!OpenUserDb(db)) return -1;
  if (db.Execute(QStringLiteral("INSERT INTO customgroup(sid,pc_id,name,member,orderid,create_time,"
                                "update_time) VALUES(0,?,?,?,?,?,0)"),
                 {group.pc_id, group.name, group.member, group.orderid, group.create_time}) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return -1;
  }
  // Read before the connection is closed, because the insert id belongs to that connection. The
  // record then goes to the server with its row id filled in.
  group.id = static_cast<std::int32_t>(db.GetLastInsertId());
  db.Close();
  AddCustomGroup(group);
  return group.id;
}

bool IsSameMemberList(const QString& a, const QString& b) {
  // Comparing sorted lists, not sets, makes "1,1" differ from "1".
  return SortedIds(a) == SortedIds(b);
}

int ClearChat(std::uint32_t chatId) {
  std::vector<ContactGroupRecord> bound;
  CSqlite db;
  if (!OpenUserDb(db) ||
      !Query(db, QStringLiteral("select id from customgroup where chatid=?"), {chatId})) {
    return 0;
  }
  // The ids must be collected before the update: afterwards the rows hold chatid 0 and could no
  // longer be found by the conversation.
  std::vector<std::int32_t> ids;
  while (db.NextRow() == 0)
    ids.push_back(db.GetIntAt(0));
  if (ids.empty()) return 0;
  if (db.Execute(QStringLiteral("update customgroup set chatid=0,update_time=0 where chatid=?"),
                 {chatId}) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return 0;
  }
  db.Close();
  // Each group is read again after the update so that the reported record carries the cleared
  // chatid. A group that cannot be read back is neither reported nor counted.
  for (const std::int32_t id : ids) {
    ContactGroupRecord group;
    if (GetById(id, group)) bound.push_back(group);
  }
  UpdateCustomGroups(bound);
  return static_cast<int>(bound.size());
}

std::uint32_t BindNewChat(std::int32_t groupId, std::int32_t creator, std::uint32_t now) {
  std::set<std::uint32_t> taken;
  {
    // The block ends this connection to the main database before the user's database is opened. A
    // failure here only leaves the creator's stored conversations out of the check.
    CSqlite main;
    if (main.Open(UserFolders::MainDbPath()) == 0 &&
        main.ExecuteQuery(QStringLiteral("select chatid from recentgroup where createid=?"),
                          {creator}) == 0) {
      while (main.NextRow() == 0)
        taken.insert(static_cast<std::uint32_t>(main.GetInt64At(0)));
    }
  }
  CSqlite db;
  if (!OpenUserDb(db)) return 0;
  if (Query(db, QStringLiteral("select chatid from customgroup"))) {
    while (db.NextRow() == 0)
      taken.insert(static_cast<std::uint32_t>(db.GetInt64At(0)));
  }
  // The same upward search as in NewPcId, but over numbers from both databases: if now is 500 and
  // a group already holds 500, the result is 501.
  std::uint32_t chatId = now;
  while (taken.count(chatId) != 0)
    ++chatId;
  if (db.Execute(QStringLiteral("update customgroup set chatid=?,update_time=0 where id=?"),
                 {chatId, groupId}) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return 0;
  }
  db.Close();
  ContactGroupRecord group;
  if (GetById(groupId, group)) UpdateCustomGroups({group});
  return chatId;
}

bool LoadAll(std::map<std::uint32_t, ContactGroupRecord>& groups) {
  CSqlite db;
  if (!OpenUserDb(db) ||
      !Query(db, QStringLiteral("select orderId,sid,pc_id,name,member,id,update_time,chatid from "
                                "customgroup order by orderid"))) {
    return false;
  }
  // Stays false for an empty table, so a caller cannot tell that from a failed read by the result.
  bool any = false;
  while (db.NextRow() == 0) {
    any = true;
    const auto key = static_cast<std::uint32_t>(db.GetInt64At(2));
    // The map is not cleared first: an entry with the same key is overwritten field by field, and
    // keys that are not in the table remain.
    ContactGroupRecord& group = groups[key];
    group.orderid = static_cast<std::uint32_t>(db.GetInt64At(0));
    group.sid = static_cast<std::uint32_t>(db.GetInt64At(1));
    group.pc_id = key;
    group.name = db.GetTextAt(3);
    group.member = db.GetTextAt(4);
    group.id = db.GetIntAt(5);
    group.update_time = static_cast<std::uint32_t>(db.GetInt64At(6));
    group.chatid = static_cast<std::uint32_t>(db.GetInt64At(7));
    // The column is not selected; the reset keeps an older value from surviving in an entry that
    // was already in the map.
    group.create_time = 0;
  }
  return any;
}

}  // namespace ContactGroupStore
