#include "ChangeStamp.h"

#include <sqlcipher/sqlite3.h>

#include "Sqlite.h"

std::optional<ChangeStamp> ChangeStamp::Of(CSqlite& db) {
  if (!db.IsShared() || !db.Handle()) return std::nullopt;
  ChangeStamp stamp;
  stamp.handlesGeneration = CSqlite::SharedHandlesGeneration();
  stamp.changes = sqlite3_total_changes(db.Handle());
  const bool read =
      db.ExecuteQuery(QStringLiteral("PRAGMA data_version")) == 0 && db.NextRow() == 0;
  if (read) stamp.dataVersion = db.GetInt64At(0);
  db.Finalize();
  if (!read) return std::nullopt;
  return stamp;
}
