/*
 * Both entry points read the catalogue through ReadTableNames and differ in the open:
 * DatabaseTables opens read-only, CheckDatabaseFile the ordinary way. The engine's code, from the
 * open or the query, then separates damaged from unjudged.
 */
#include "DatabaseFileCheck.h"

#include <sqlcipher/sqlite3.h>

#include "Sqlite.h"

namespace {

const QString& TableNamesSql() {
  static const QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table';");
  return sql;
}

// The engine's codes that tell the file's content is not a usable database.
bool IsDamageCode(int rc) {
  // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX, 779, masks to
  // 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Reads the table names on an open connection; the engine's code.
int ReadTableNames(CSqlite& db, QStringList& names) {
  int rc = db.ExecuteQuery(TableNamesSql());
  if (rc != 0) return rc;
  // Any code but 0 ends the loop; unless it is SQLITE_DONE the list may be partial, so callers
  // check the result before using names.
  while ((rc = db.NextRow()) == 0)
    names << db.GetTextAt(0);
  db.Finalize();
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

std::optional<QStringList> DatabaseTables(const QString& path) {
  CSqlite db;
  QStringList names;
  if (db.OpenReadOnly(path) != 0 || ReadTableNames(db, names) != SQLITE_OK) return std::nullopt;
  return names;
}

DatabaseFileState CheckDatabaseFile(const QString& path, const QStringList& tables) {
  CSqlite db;
  QStringList names;
  int rc = db.OpenOwnConnection(path);
  if (rc == 0) rc = ReadTableNames(db, names);
  if (rc != SQLITE_OK)
    return IsDamageCode(rc) ? DatabaseFileState::Damaged : DatabaseFileState::Unjudged;
  for (const QString& table : tables) {
    if (!names.contains(table)) return DatabaseFileState::Damaged;
  }
  return DatabaseFileState::Usable;
}
