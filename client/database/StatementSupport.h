#pragma once
// What every statement function shares: where the signed-in user's files are, how a
// failure is logged, and the open-run-read steps that most statements repeat. Every value
// is bound to a '?' parameter.

#include <QString>

#include <cstdint>
#include <source_location>
#include <vector>

#include "SqlValue.h"
#include "Sqlite.h"

using SqlParams = std::vector<SqlValue>;

// The signed-in user's main database (kiv_new.db) and folder.
QString MainDatabasePath();
QString UserFolderPath();

// Logs text followed by "\r\n" with the caller's source position.
void LogSqlError(const QString& text, std::source_location where = std::source_location::current());

// Execute / ExecuteQuery that log the connection's error text on failure.
bool RunStatement(CSqlite& db, const QString& sql, const SqlParams& params = {},
                  std::source_location where = std::source_location::current());
bool RunQuery(CSqlite& db, const QString& sql, const SqlParams& params = {},
              std::source_location where = std::source_location::current());

// Opens path, runs one write and closes; false when the open or the statement failed.
bool ExecuteOnPath(const QString& path, const QString& sql, const SqlParams& params,
                   std::source_location where = std::source_location::current());
// Opens path, runs one insert and returns the new row id (its low 32 bits), 0 on failure.
std::int32_t InsertOnPath(const QString& path, const QString& sql, const SqlParams& params,
                          std::source_location where = std::source_location::current());
// Opens path and reads the first column of the first row as a 64-bit integer; 0 when the
// open or the query failed or no row came back.
std::int64_t QueryInt64OnPath(const QString& path, const QString& sql, const SqlParams& params = {},
                              std::source_location where = std::source_location::current());

// Opens path, runs a query and hands every row to read; false when the open or the query
// failed.
template <typename Read>
bool ForEachRow(const QString& path, const QString& sql, const SqlParams& params, Read read,
                std::source_location where = std::source_location::current()) {
  CSqlite db;
  if (db.Open(path) != 0) return false;
  if (!RunQuery(db, sql, params, where)) return false;
  while (db.NextRow() == 0)
    read(static_cast<const CSqlite&>(db));
  return true;
}

// Appends one record per row, filled by reader(db, record).
template <typename Record, typename Reader>
void AppendRows(const QString& path, const QString& sql, const SqlParams& params,
                std::vector<Record>& list, Reader reader,
                std::source_location where = std::source_location::current()) {
  ForEachRow(
      path, sql, params,
      [&](const CSqlite& db) {
        Record record;
        reader(db, record);
        list.push_back(std::move(record));
      },
      where);
}

// Fills record from the first row of a query with reader(db, record); false when the open
// or the query failed or no row came back.
template <typename Record, typename Reader>
bool ReadFirstRow(const QString& path, const QString& sql, const SqlParams& params, Record& record,
                  Reader reader, std::source_location where = std::source_location::current()) {
  CSqlite db;
  if (db.Open(path) != 0) return false;
  if (!RunQuery(db, sql, params, where) || db.NextRow() != 0) return false;
  reader(static_cast<const CSqlite&>(db), record);
  return true;
}

// True when the query gives at least one row.
bool RowExists(const QString& path, const QString& sql, const SqlParams& params,
               std::source_location where = std::source_location::current());

// The low 32 bits of the connection's last row id.
std::int32_t LastInsertId32(const CSqlite& db);

// Decimal ids of a comma list; empty and non-numeric parts are left out.
std::vector<std::int64_t> ParseIdList(const QString& text);
QString JoinIds(const std::vector<std::int64_t>& ids);
