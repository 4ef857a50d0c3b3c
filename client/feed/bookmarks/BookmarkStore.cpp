/*
 * Reads and changes the bookmarks table, with a database object of its own for each operation.
 * Changes that need only a yes or no go through Run, while Load and Add use the database directly
 * because they need rows or the new id. Marking one bookmark as default also clears the mark on
 * the others.
 */
#include "BookmarkStore.h"

#include "Log.h"
#include "Sqlite.h"
#include "UserFolders.h"

QString BookmarkStore::DefaultPath() {
  return UserFolders::UserFolder() + QStringLiteral("/bookmarks.db");
}

// True means that the statement ran, not that a row changed: in SQL an UPDATE or DELETE whose id
// matches nothing is no error.
bool BookmarkStore::Run(const QString& sql, std::initializer_list<SqlValue> params) const {
  CSqlite db;
  if (db.Open(m_path) != 0) return false;
  if (db.Execute(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"bookmarks: %s\r\n", db.GetErrorMessage());
  return false;
}

std::optional<std::vector<BookmarkRecord>> BookmarkStore::Load() const {
  CSqlite db;
  if (db.Open(m_path) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT * FROM bookmarks where type=1")) != 0) {
    LogError(
        __FILE__, __LINE__, u".\\SubFrames\\BookMarkListDlg %s\r\n",
        db.IsDiskFull() ? QStringLiteral("磁盘空间不足，无法完成操作！") : db.GetErrorMessage());
    return std::nullopt;
  }
  std::vector<BookmarkRecord> records;
  while (db.NextRow() == 0) {
    records.push_back({db.GetInt(QStringLiteral("id")), db.GetInt(QStringLiteral("gid")),
                       db.GetInt(QStringLiteral("type")), db.GetInt(QStringLiteral("isdefault")),
                       db.GetText(QStringLiteral("name")), db.GetText(QStringLiteral("address"))});
  }
  return records;
}

std::optional<std::int32_t> BookmarkStore::Add(const BookmarkRecord& record) const {
  CSqlite db;
  if (db.Open(m_path) != 0) return std::nullopt;
  if (db.Execute(QStringLiteral("INSERT INTO bookmarks (id,gid,type,isdefault,name,address) "
                                "VALUES(NULL,0,1,?,?,?)"),
                 {record.isdefault, record.name, record.address}) != 0) {
    LogError(__FILE__, __LINE__, u"bookmarks: %s\r\n", db.GetErrorMessage());
    return std::nullopt;
  }
  const auto id = static_cast<std::int32_t>(db.GetLastInsertId());
  // The bookmark is already stored here, so trouble with clearing the other marks is only logged
  // and the caller still gets the id.
  if (record.isdefault == 1 &&
      db.Execute(QStringLiteral("UPDATE bookmarks SET isdefault=0 where id<>?"), {id}) != 0)
    LogError(__FILE__, __LINE__, u"bookmarks: %s\r\n", db.GetErrorMessage());
  return id;
}

bool BookmarkStore::SetDefault(std::int32_t id) const {
  // The comparison gives 1 for the matching row and 0 for the others, so one statement sets the
  // new mark and clears the old. With ids 3, 5 and 8, passing 5 stores 0, 1 and 0.
  return Run(QStringLiteral("UPDATE bookmarks SET isdefault=(id=?)"), {id});
}

bool BookmarkStore::CancelDefault(std::int32_t id) const {
  return Run(QStringLiteral("UPDATE bookmarks SET isdefault=0 where id=?"), {id});
}

bool BookmarkStore::Modify(const BookmarkRecord& record) const {
  if (!Run(QStringLiteral("UPDATE bookmarks SET isdefault=?,name=?,address=? where id=?"),
           {record.isdefault, record.name, record.address, record.id}))
    return false;
  if (record.isdefault == 1)
    Run(QStringLiteral("UPDATE bookmarks SET isdefault=0 where id<>?"), {record.id});
  return true;
}

bool BookmarkStore::Delete(std::int32_t id) const {
  return Run(QStringLiteral("DELETE FROM bookmarks WHERE id=?"), {id});
}
