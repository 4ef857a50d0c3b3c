#pragma once
// The process-wide feed connection, held for one operation of the feed library: its lock is
// taken for the object's life, so that no other operation interleaves. Failed statements are
// logged with the connection's error text.

#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "Sqlite.h"

class FeedConnection {
 public:
  using Params = std::vector<SqlValue>;

  FeedConnection();
  CSqlite& Db() { return m_db; }

  // Runs one statement; false (logged) when it failed.
  bool Run(const QString& sql, const Params& params);
  // The first column of the first row; nothing without a row or when the query failed.
  std::optional<std::int64_t> First(const QString& sql, const Params& params);
  // Hands every row of the query to read; false (logged) when the query failed.
  template <typename Read>
  bool ForEach(const QString& sql, const Params& params, Read read) {
    if (m_db.ExecuteQuery(sql, params) != 0) {
      Fail();
      return false;
    }
    while (m_db.NextRow() == 0)
      read(static_cast<const CSqlite&>(m_db));
    m_db.Finalize();
    return true;
  }
  // Logs the connection's last error.
  void Fail();

 private:
  std::lock_guard<std::recursive_mutex> m_lock;
  CSqlite& m_db;
};
