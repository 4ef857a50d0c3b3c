#pragma once
// What every statement function shares: where the signed-in user's files are, how a
// failure is logged, and the open-run-read steps that most statements repeat. Every value
// is bound to a '?' parameter.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <vector>

#include "ColumnTable.h"
#include "SqlValue.h"
#include "Sqlite.h"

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
// A write that may wait for the file's writer thread: when the calling thread gathers a batch
// for the file's writer (DatabaseWriter.h), the write joins the batch and true is returned;
// else the file is opened and the write runs now, its result returned (false too when the open
// failed, logged). failed runs once when the write failed, its file could not be opened or the
// batch it joined was rolled back.
bool WriteOnPath(const QString& path, std::function<bool(CSqlite&)> write,
                 std::function<void()> failed = {});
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

// Appends one record per row, read through the record's column table.
template <typename Record>
void AppendRows(const QString& path, const QString& sql, const SqlParams& params,
                std::vector<Record>& list, std::type_identity_t<ColumnTable<Record>> table,
                std::source_location where = std::source_location::current()) {
  ForEachRow(
      path, sql, params, [&](const CSqlite& db) { list.push_back(ReadRecord(db, table)); }, where);
}

// The first row of a query read through a column table; nothing when the open or the query
// failed or no row came back.
template <typename Table>
std::optional<RecordOf<Table>> ReadFirstRecord(
    const QString& path, const QString& sql, const SqlParams& params, const Table& table,
    std::source_location where = std::source_location::current()) {
  CSqlite db;
  if (db.Open(path) != 0) return std::nullopt;
  if (!RunQuery(db, sql, params, where) || db.NextRow() != 0) return std::nullopt;
  return ReadRecord(db, table);
}

// ReadFirstRecord for the statement functions whose interface fills the caller's record:
// record becomes the row's record; false (record unchanged) when there is none.
template <typename Record>
bool AssignFirstRecord(Record& record, const QString& path, const QString& sql,
                       const SqlParams& params, std::type_identity_t<ColumnTable<Record>> table,
                       std::source_location where = std::source_location::current()) {
  std::optional<Record> found = ReadFirstRecord(path, sql, params, table, where);
  if (found) record = std::move(*found);
  return found.has_value();
}

// ExecuteOnPath and InsertOnPath with the statement's parameters bound from the record's
// fields by column (ColumnParams); a parameter without a field fails the statement.
template <typename Record>
bool ExecuteRecordOnPath(const QString& path, const QString& sql, const Record& record,
                         std::type_identity_t<ColumnTable<Record>> table,
                         std::source_location where = std::source_location::current()) {
  const std::optional<SqlParams> params = ColumnParams(sql, record, table);
  return params && ExecuteOnPath(path, sql, *params, where);
}

template <typename Record>
std::int32_t InsertRecordOnPath(const QString& path, const QString& sql, const Record& record,
                                std::type_identity_t<ColumnTable<Record>> table,
                                std::source_location where = std::source_location::current()) {
  const std::optional<SqlParams> params = ColumnParams(sql, record, table);
  return params ? InsertOnPath(path, sql, *params, where) : 0;
}

// True when the query gives at least one row.
bool RowExists(const QString& path, const QString& sql, const SqlParams& params,
               std::source_location where = std::source_location::current());

// The low 32 bits of the connection's last row id.
std::int32_t LastInsertId32(const CSqlite& db);

// Decimal ids of a comma list; empty and non-numeric parts are left out.
std::vector<std::int64_t> ParseIdList(const QString& text);
QString JoinIds(const std::vector<std::int64_t>& ids);
