#pragma once
// The prepared statements of one connection, kept for reuse by their text: compiling a
// statement costs more than running it (most of storing a large organisation went into the
// compiler). At most kSize statements; the least recently used one that no CSqlite holds goes
// first. A statement that is in use is never handed out twice: a second user of the same text
// gets a statement of its own. Whoever owns the connection clears the cache before closing it.

#include <QString>

#include <cstdint>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class StatementCache {
 public:
  static constexpr std::size_t kSize = 16;

  StatementCache() = default;
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // A reset statement of this text that nobody holds, marked in use; null when none is kept.
  sqlite3_stmt* Take(const QString& sql);
  // Keeps a newly prepared statement (in use) when there is room or an idle one to evict;
  // false when it was not kept (the caller finalizes it).
  bool Keep(const QString& sql, sqlite3_stmt* stmt);
  // Resets a kept statement and marks it idle; false when the statement is not kept here.
  bool Release(sqlite3_stmt* stmt, int& stepResult);
  // Finalizes every statement.
  void Clear();

 private:
  struct Entry {
    QString sql;
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
    std::uint64_t lastUse = 0;
  };
  std::vector<Entry> m_entries;
  std::uint64_t m_clock = 0;
};
