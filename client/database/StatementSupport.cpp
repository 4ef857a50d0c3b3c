/*
 * Runs single statements on a database file given by its path, and converts id lists to and from
 * text. The path helpers open a local CSqlite, pass SQL and bound values on, and reduce the
 * outcome to a bool, an id or a number. The caller's source position travels along as where, so a
 * failed statement is logged at its origin.
 */
#include "StatementSupport.h"

#include <QStringList>

#include "DatabaseWriter.h"
#include "Log.h"
#include "SessionPaths.h"

QString MainDatabasePath() {
  return UserFolderPath() + u"/kiv_new.db"_qs;
}

QString UserFolderPath() {
  return SessionPaths::UserFolder();
}

void LogSqlError(const QString& text, std::source_location where) {
  LogError(where.file_name(), where.line(), u"%s\r\n", text);
}

bool RunStatement(CSqlite& db, const QString& sql, const SqlParams& params,
                  std::source_location where) {
  if (db.Execute(sql, params) == 0) return true;
  LogSqlError(db.GetErrorMessage(), where);
  return false;
}

bool RunQuery(CSqlite& db, const QString& sql, const SqlParams& params,
              std::source_location where) {
  if (db.ExecuteQuery(sql, params) == 0) return true;
  LogSqlError(db.GetErrorMessage(), where);
  return false;
}

bool ExecuteOnPath(const QString& path, const QString& sql, const SqlParams& params,
                   std::source_location where) {
  CSqlite db;
  if (db.Open(path) != 0) return false;
  return RunStatement(db, sql, params, where);
}

bool WriteOnPath(const QString& path, std::function<bool(CSqlite&)> write,
                 std::function<void()> failed) {
  // Holding the shared pointer keeps the writer alive until Post returns.
  if (const std::shared_ptr<DatabaseWriter> writer = CSqlite::SharedWriter(path);
      writer && writer->Gathering()) {
    writer->Post({std::move(write), std::move(failed), {}});
    // True means queued here, not written; a later failure is reported only through the failed
    // callback.
    return true;
  }
  CSqlite db;
  const int opened = db.Open(path);
  if (opened != 0) LogSqlError(QStringLiteral("%1 not opened (%2)").arg(path).arg(opened));
  // The short circuit keeps write from running on an unopened connection, while failed still runs
  // below.
  const bool written = opened == 0 && write(db);
  if (!written && failed) failed();
  return written;
}

std::int32_t InsertOnPath(const QString& path, const QString& sql, const SqlParams& params,
                          std::source_location where) {
  CSqlite db;
  if (db.Open(path) != 0) return 0;
  if (!RunStatement(db, sql, params, where)) return 0;
  return LastInsertId32(db);
}

std::int64_t QueryInt64OnPath(const QString& path, const QString& sql, const SqlParams& params,
                              std::source_location where) {
  CSqlite db;
  if (db.Open(path) != 0) return 0;
  // A stored 0 looks the same to the caller as a failure or an empty result.
  if (!RunQuery(db, sql, params, where) || db.NextRow() != 0) return 0;
  return db.GetInt64At(0);
}

bool RowExists(const QString& path, const QString& sql, const SqlParams& params,
               std::source_location where) {
  CSqlite db;
  if (db.Open(path) != 0) return false;
  return RunQuery(db, sql, params, where) && db.NextRow() == 0;
}

std::int32_t LastInsertId32(const CSqlite& db) {
  // Row id 4294967301 (2^32 + 5) becomes 5, and 2147483648 becomes -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(db.GetLastInsertId()));
}

// The text "7, x,,12" gives 7 and 12: split drops the empty part and the failed conversion drops
// x. Order and duplicates are kept.
std::vector<std::int64_t> ParseIdList(const QString& text) {
  std::vector<std::int64_t> ids;
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const std::int64_t id = part.trimmed().toLongLong(&ok);
    if (ok) ids.push_back(id);
  }
  return ids;
}

QString JoinIds(const std::vector<std::int64_t>& ids) {
  QStringList parts;
  for (std::int64_t id : ids)
    parts << QString::number(id);
  return parts.join(u',');
}
