/*
 * Reads and rewrites rows of the recentgroup table, with each public operation opening its own
 * connection to the main database. Member changes follow one path: ReadRow fetches the row id and
 * the id list, the caller edits the list in memory, and WriteMembers stores the whole list with a
 * new update time. Adding or removing members and deleting a conversation first clear the contact
 * group binding when the signed-in user is the creator.
 */
#include "RecentGroupStore.h"

#include <QDateTime>

#include <unordered_set>

#include "ContactGroupStore.h"
#include "ContactStore.h"
#include "Log.h"
#include "Sqlite.h"
#include "TextLists.h"
#include "UserFolders.h"

namespace {

std::int64_t Now() {
  return QDateTime::currentSecsSinceEpoch();
}

bool OpenMain(CSqlite& db) {
  if (db.Open(UserFolders::MainDbPath()) == 0) return true;
  LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
  return false;
}

// Values travel as bound parameters, in the order of the question marks in the statement.
bool Run(CSqlite& db, const QString& sql, const std::vector<SqlValue>& params) {
  if (db.Execute(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
  return false;
}

// The row id and member ids of a conversation; false without a row.
bool ReadRow(CSqlite& db, std::int32_t createId, std::int32_t chatId, std::int64_t& rowId,
             std::vector<std::int32_t>& members) {
  // A failed query and a missing row both end in false, and rowId and members are then left as the
  // caller set them.
  if (db.ExecuteQuery(QStringLiteral("SELECT id,member FROM recentgroup where createid=? and "
                                     "chatid=?"),
                      {createId, chatId}) != 0 ||
      db.NextRow() != 0) {
    return false;
  }
  rowId = db.GetInt64At(0);
  SplitIdList(members, db.GetTextAt(1));
  std::erase(members, 0);  // a leading or doubled comma names nobody
  // Ends the select before the caller writes over the same connection.
  db.Finalize();
  return true;
}

bool WriteMembers(CSqlite& db, std::int64_t rowId, const std::vector<std::int32_t>& members) {
  QString text;
  JoinIdList(members, text);
  return Run(db, QStringLiteral("UPDATE recentgroup SET member=?,updatetime=? where id=?"),
             {text, Now(), rowId});
}

// For a conversation created by somebody else this does nothing, so its bindings stay.
void UnbindWhenCreator(const CContactStore& store, std::int32_t createId, std::int32_t chatId) {
  if (createId == store.OwnRecord().m_nId)
    ContactGroupStore::ClearChat(static_cast<std::uint32_t>(chatId));
}

}  // namespace

namespace RecentGroupStore {

QString DefaultName(const QString& creatorName, std::uint32_t chatId) {
  // The conversation number is taken as seconds since the epoch: 86400 reads as 1970-01-02
  // 00:00:00 where local time is UTC.
  const QDateTime start = QDateTime::fromSecsSinceEpoch(chatId);
  return QStringLiteral("%1 %2").arg(creatorName,
                                     start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

bool Save(CContactStore& store, const std::vector<std::int32_t>& members, std::int32_t createId,
          std::int32_t chatId, const QString& name) {
  // Repeats are dropped while the first occurrences keep their order: 5,3,5 is stored as 5,3.
  std::vector<std::int32_t> unique;
  std::unordered_set<std::int32_t> seen;
  for (const std::int32_t id : members) {
    if (seen.insert(id).second) unique.push_back(id);
  }
  CSqlite db;
  if (!OpenMain(db)) return false;
  std::int64_t rowId = 0;
  std::vector<std::int32_t> stored;
  // An existing row gets new members and a new time but keeps its name; the naming below applies
  // to inserts.
  if (ReadRow(db, createId, chatId, rowId, stored)) return WriteMembers(db, rowId, unique);
  QString rowName = name;
  ContactInfo creator;
  store.GetContactInfo(createId, creator, true);
  // An id of -1 after the lookup stands for an unknown creator, and the caller's name is then
  // kept.
  if (creator.m_nId != -1)
    rowName = DefaultName(creator.m_strName, static_cast<std::uint32_t>(chatId));
  QString text;
  JoinIdList(unique, text);
  return Run(db,
             QStringLiteral("INSERT INTO recentgroup (id,createid,chatid,name,member,updatetime) "
                            "VALUES(NULL,?,?,?,?,?)"),
             {createId, chatId, rowName, text, Now()});
}

bool AddMembers(CContactStore& store, std::int32_t createId, std::int32_t chatId,
                const QString& members) {
  // Runs before the database is opened, so the binding is cleared even when the conversation turns
  // out to have no row.
  UnbindWhenCreator(store, createId, chatId);
  CSqlite db;
  std::int64_t rowId = 0;
  std::vector<std::int32_t> stored;
  if (!OpenMain(db) || !ReadRow(db, createId, chatId, rowId, stored)) return false;
  std::unordered_set<std::int32_t> present(stored.begin(), stored.end());
  std::vector<std::int32_t> added;
  SplitIdList(added, members);
  for (const std::int32_t id : added) {
    // The insert into present comes last in the test and also catches repeats within the new text:
    // stored 1,2 plus "2,3,3" becomes 1,2,3.
    if (id != 0 && id != store.OwnRecord().m_nId && present.insert(id).second) stored.push_back(id);
  }
  // Written even when nobody was added, which still moves the update time.
  return WriteMembers(db, rowId, stored);
}

bool RemoveMember(CContactStore& store, std::int32_t createId, std::int32_t chatId,
                  std::int32_t member) {
  UnbindWhenCreator(store, createId, chatId);
  CSqlite db;
  if (!OpenMain(db)) return false;
  // When the signed-in user leaves, the row is deleted without being read first, so the result is
  // true even if there was none.
  if (member == store.OwnRecord().m_nId) {
    return Run(db, QStringLiteral("delete from recentgroup where createid=? and chatid=?"),
               {createId, chatId});
  }
  std::int64_t rowId = 0;
  std::vector<std::int32_t> stored;
  if (!ReadRow(db, createId, chatId, rowId, stored)) return false;
  const auto found = std::find(stored.begin(), stored.end(), member);
  // Somebody who is not a member leaves the row and its update time untouched.
  if (found == stored.end()) return false;
  stored.erase(found);
  return WriteMembers(db, rowId, stored);
}

// A conversation without a row is not created here: the update then matches nothing. The result of
// the statement is deliberately ignored.
void Touch(std::int32_t createId, std::int32_t chatId) {
  CSqlite db;
  if (!OpenMain(db)) return;
  (void)db.Execute(QStringLiteral("UPDATE recentgroup SET updatetime=? where createid=? and "
                                  "chatid=?"),
                   {Now(), createId, chatId});
}

void Delete(CContactStore& store, std::int32_t createId, std::int32_t chatId) {
  UnbindWhenCreator(store, createId, chatId);
  CSqlite db;
  if (OpenMain(db))
    Run(db, QStringLiteral("DELETE FROM recentgroup where createid=? and chatid=?"),
        {createId, chatId});
}

}  // namespace RecentGroupStore
