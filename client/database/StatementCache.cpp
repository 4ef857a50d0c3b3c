/*
 * Lends out prepared statements by exact SQL text: after a miss in Take a new statement enters
 * through Keep, and Release makes it available again.
 */
#include "StatementCache.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

StatementCache::~StatementCache() {
  Clear();
}

sqlite3_stmt* StatementCache::Take(const QString& sql) {
  for (Entry& entry : m_entries) {
    if (!entry.inUse && entry.sql == sql) {
      entry.inUse = true;
      entry.lastUse = ++m_clock;
      return entry.stmt;
    }
  }
  return nullptr;
}

bool StatementCache::Keep(const QString& sql, sqlite3_stmt* stmt) {
  if (m_entries.size() < kSize) {
    m_entries.push_back({sql, stmt, true, ++m_clock});
    return true;
  }
  // With idle entries last used at 5 and 9, the one at 5 is replaced; held entries are skipped.
  Entry* oldest = nullptr;
  for (Entry& entry : m_entries) {
    if (!entry.inUse && (!oldest || entry.lastUse < oldest->lastUse)) oldest = &entry;
  }
  if (!oldest) return false;
  sqlite3_finalize(oldest->stmt);
  *oldest = {sql, stmt, true, ++m_clock};
  return true;
}

bool StatementCache::Release(sqlite3_stmt* stmt, int& stepResult) {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [stmt](const Entry& entry) { return entry.stmt == stmt; });
  if (found == m_entries.end()) return false;
  // Reset reports the error of the last step, and it leaves bindings alone, hence the separate
  // clearing.
  stepResult = sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  found->inUse = false;
  return true;
}

// Held statements are finalized too, so their pointers must not be used afterwards.
void StatementCache::Clear() {
  for (Entry& entry : m_entries)
    sqlite3_finalize(entry.stmt);
  m_entries.clear();
}
