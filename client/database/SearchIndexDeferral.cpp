/*
 * Turns a burst of log rows into one id range per log and works the ranges off later from their
 * low end. The constructor keeps each log's highest id in m_before, Finish writes the ids above it
 * as a note, and IndexWaitingRows shortens or deletes that note as it indexes. g_waiting mirrors
 * the notes in memory and changes before an outer transaction is settled, so RecountWaitingRows
 * has to follow a rollback to bring it back in line.
 */
#include "SearchIndexDeferral.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "ConversationCounts.h"
#include "Log.h"
#include "SqlTransaction.h"
#include "Sqlite.h"

namespace {

// A log's position here is also its index in g_waiting and m_before, so the three keep the same
// order and length.
const char16_t* const kLogs[] = {u"singlelog", u"multilogatt"};

std::atomic<std::int64_t> g_waiting[2] = {0, 0};

// Gives -1 for any other name: WaitingRowCount then answers 0, and IndexWaitingRows drops the note
// without indexing.
int LogIndex(const QString& table) {
  for (int i = 0; i < 2; ++i) {
    if (table == kLogs[i]) return i;
  }
  return -1;
}

// Turns the connection's triggers on or off; false when the engine refused (logged).
bool SetTriggers(CSqlite& db, bool on) {
  // The engine writes the resulting state here; -1 matches neither on nor off, so an unfilled
  // value cannot pass for success.
  int now = -1;
  if (sqlite3_db_config(db.Handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, on ? 1 : 0, &now) ==
          SQLITE_OK &&
      now == (on ? 1 : 0))
    return true;
  LogError(__FILE__, __LINE__, u"triggers not turned %s\r\n",
           on ? QStringLiteral("on") : QStringLiteral("off"));
  return false;
}

bool Run(CSqlite& db, const QString& sql, const std::vector<SqlValue>& params = {}) {
  if (db.Execute(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"%s: %s\r\n", sql, db.GetErrorMessage());
  return false;
}

// The first column of the query's first row; nullopt when it failed.
std::optional<std::int64_t> QueryInt(CSqlite& db, const QString& sql) {
  std::optional<std::int64_t> value;
  if (db.ExecuteQuery(sql) == 0 && db.NextRow() == 0) value = db.GetInt64At(0);
  // Runs after a failure too, so that no read statement stays open on the connection.
  db.Finalize();
  return value;
}

bool HasWaitingTable(CSqlite& db) {
  return QueryInt(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                     "name='history_search_waiting'"))
             .value_or(0) > 0;
}

// An empty log gives 0, which stays distinct from a failed read (nullopt).
std::optional<std::int64_t> NewestId(CSqlite& db, int log) {
  return QueryInt(db, QStringLiteral("SELECT ifnull(max(id),0) FROM %1").arg(kLogs[log]));
}

}  // namespace

SearchIndexDeferral::SearchIndexDeferral(CSqlite& db) : m_db(db) {
  if (!db.Handle() || !HasWaitingTable(db)) return;
  // Both marks are read before the triggers go off: a failed read leaves the object inactive and
  // the triggers running.
  for (int log = 0; log < 2; ++log) {
    const std::optional<std::int64_t> newest = NewestId(db, log);
    if (!newest) return;
    m_before[log] = *newest;
  }
  m_active = SetTriggers(db, false);
}

// Without a Finish the triggers come back but nothing is counted or noted, so a caller that keeps
// its rows calls Finish first.
SearchIndexDeferral::~SearchIndexDeferral() {
  if (m_active) SetTriggers(m_db, true);
}

bool SearchIndexDeferral::Finish() {
  if (!m_active) return true;
  // From here a second Finish returns true at once and the destructor leaves the triggers alone.
  m_active = false;
  if (!SetTriggers(m_db, true)) return false;
  // Below, each call stands to the left of "&& ok", so one failure does not keep the remaining
  // steps from being tried.
  bool ok = true;
  for (int log = 0; log < 2; ++log) {
    const std::optional<std::int64_t> newest = NewestId(m_db, log);
    if (!newest) {
      ok = false;
      continue;
    }
    // With 100 before and 130 now, ids 101 to 130 become one note and g_waiting rises by 30.
    if (*newest <= m_before[log]) continue;
    // New rows of the log take the ids above the newest one before.
    ok = CountAddedRows(m_db, QString::fromUtf16(kLogs[log]), m_before[log] + 1, *newest) && ok;
    ok = Run(m_db,
             QStringLiteral("INSERT INTO history_search_waiting (name,first_id,last_id) "
                            "VALUES (?,?,?)"),
             {QString::fromUtf16(kLogs[log]), m_before[log] + 1, *newest}) &&
         ok;
    g_waiting[log] += *newest - m_before[log];
  }
  return ok;
}

bool EnsureSearchIndexWaitingTable(CSqlite& db) {
  return HasWaitingTable(db) ||
         Run(db, QStringLiteral("CREATE TABLE history_search_waiting (name TEXT, first_id "
                                "INTEGER, last_id INTEGER)"));
}

// Takes the oldest note; the index entries and the note's new start share one transaction, so a
// failed step leaves both as they were.
bool IndexWaitingRows(CSqlite& db, int rows) {
  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) return false;
  std::int64_t note = 0, first = 0, last = 0;
  int log = -1;
  if (db.ExecuteQuery(QStringLiteral("SELECT rowid,name,first_id,last_id FROM "
                                     "history_search_waiting ORDER BY rowid LIMIT 1")) == 0 &&
      db.NextRow() == 0) {
    note = db.GetInt64At(0);
    log = LogIndex(db.GetTextAt(1));
    first = db.GetInt64At(2);
    last = db.GetInt64At(3);
  }
  db.Finalize();
  if (note == 0) return false;
  // At least one id is taken per step. For a note 101 to 130 and rows = 20, upTo is 120 and the
  // note becomes 121 to 130; the next step stops at 130 and deletes it.
  const std::int64_t upTo = std::min(last, first + std::max(rows, 1) - 1);
  bool ok = true;
  if (log >= 0 && first <= upTo) {
    const QString table = QString::fromUtf16(kLogs[log]);
    ok = Run(db, QStringLiteral("DELETE FROM %1_search WHERE docid>=? AND docid<=?").arg(table),
             {first, upTo}) &&
         Run(db,
             QStringLiteral("INSERT INTO %1_search(docid,grams) SELECT id,history_grams(content) "
                            "FROM %1 WHERE id>=? AND id<=?")
                 .arg(table),
             {first, upTo});
  }
  // A note of an unknown log or an empty range goes.
  ok = ok &&
       (upTo >= last || log < 0
            ? Run(db, QStringLiteral("DELETE FROM history_search_waiting WHERE rowid=?"), {note})
            : Run(db, QStringLiteral("UPDATE history_search_waiting SET first_id=? WHERE rowid=?"),
                  {upTo + 1, note}));
  if (!ok || !transaction.Commit()) return false;
  // Lowered only once the step's commit succeeded; the min keeps a count that lags behind the
  // notes from going below zero.
  if (log >= 0) g_waiting[log] -= std::min<std::int64_t>(g_waiting[log], upTo - first + 1);
  return true;
}

// Sums the widths of the ranges, not existing rows: 121 to 130 counts as 10 even if some of those
// rows were deleted.
void RecountWaitingRows(CSqlite& db) {
  for (int log = 0; log < 2; ++log) {
    std::int64_t count = 0;
    if (HasWaitingTable(db) &&
        db.ExecuteQuery(QStringLiteral("SELECT ifnull(sum(last_id-first_id+1),0) FROM "
                                       "history_search_waiting WHERE name=?"),
                        {QString::fromUtf16(kLogs[log])}) == 0 &&
        db.NextRow() == 0)
      count = db.GetInt64At(0);
    db.Finalize();
    g_waiting[log] = count;
  }
}

std::int64_t WaitingRowCount(const QString& table) {
  const int log = LogIndex(table);
  return log < 0 ? 0 : g_waiting[log].load();
}
