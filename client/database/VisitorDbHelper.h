#pragma once
// The visitor store over the main database: the visitors of the last 48 hours, one visitor,
// and the saves and updates that the visitor notices and windows deliver. One thread uses
// an object; every operation but Open does nothing and returns false until Open succeeded.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "ColumnTable.h"
#include "Sqlite.h"
#include "VisitorInfo.h"

class VisitorDbHelper {
 public:
  explicit VisitorDbHelper(const QString& path);
  ~VisitorDbHelper();
  VisitorDbHelper(const VisitorDbHelper&) = delete;
  VisitorDbHelper& operator=(const VisitorDbHelper&) = delete;

  // 0 when open, else the open's result (logged).
  int Open();
  // The open connection, for a transaction around several writes (SqlTransaction).
  CSqlite& Connection() { return m_db; }

  // Appends the visitors whose last message is younger than 48 hours, with their details.
  bool LoadRecentVisitors(std::vector<VisitorInfo>& visitors);
  bool GetVisitor(std::int32_t id, VisitorInfo& visitor);
  // Inserts or updates the visitor row, then its details.
  bool SaveVisitor(const VisitorInfo* visitor);
  bool UpdateVisitor(const VisitorInfo* visitor);
  bool UpdateVisitorRemark(std::int32_t id, const QString& remark);
  bool UpdateVisitorState(std::int32_t id, std::uint32_t state, std::uint32_t sessionState,
                          std::uint32_t replyState, std::uint32_t stateUpdateTime,
                          std::uint32_t lastStaffIf);
  bool SaveVisitorState(const VisitorInfo* visitor);
  bool SaveWeixinInfo(const VisitorWeixinInfo* details);
  bool UpdateWeixinInfo(const VisitorWeixinInfo* details);
  bool SaveAppInfo(const VisitorAppInfo* details);
  bool UpdateAppInfo(const VisitorAppInfo* details);

  // The clock LoadRecentVisitors counts from (seconds since 1970); the system clock unless
  // replaced.
  void SetClock(std::function<std::int64_t()> now) { m_now = std::move(now); }

 private:
  bool Run(const QString& sql, const std::vector<SqlValue>& params);
  bool Query(const QString& sql, const std::vector<SqlValue>& params);
  // Run with the statement's parameters bound from the record's fields by column.
  template <typename Record>
  bool RunRecord(const QString& sql, const Record& record,
                 std::type_identity_t<ColumnTable<Record>> table) {
    const std::optional<SqlParams> params = ColumnParams(sql, record, table);
    return params && Run(sql, *params);
  }
  // Runs first and, when it changed no row, second: an insert that gave way to a stored row
  // and then the row's update, or an update that found no row and then its insert. Tells
  // whether the first changed a row.
  template <typename Record>
  bool RunEither(const QString& first, const QString& second, const Record& record,
                 std::type_identity_t<ColumnTable<Record>> table, bool* firstChanged = nullptr) {
    if (!RunRecord(first, record, table)) return false;
    const bool changed = m_db.ChangedRows() > 0;
    if (firstChanged) *firstChanged = changed;
    return changed || RunRecord(second, record, table);
  }
  // Whether a detail row is likely stored already: the statement that most likely writes it
  // goes first (either way the row ends the same).
  enum class RowGuess { New, Stored };
  bool SaveDetails(const VisitorInfo& visitor, RowGuess guess);
  bool WriteWeixinInfo(const VisitorWeixinInfo& details, RowGuess guess);
  bool WriteAppInfo(const VisitorAppInfo& details, RowGuess guess);

  QString m_path;
  CSqlite m_db;
  int m_open = 0;
  std::function<std::int64_t()> m_now;
};
