/*
 * Keeps a full-text index of character pairs beside each of the two message logs, so that a search
 * for part of a text need not scan them. Triggers index rows as they are written, a worker indexes
 * the rows that were there before, and SearchIndexBulk replaces the triggers during mass inserts.
 * Both sides and the search phrase use SearchGrams, so a change to its folding makes existing
 * indexes unusable. The SQL function history_grams must be registered on a connection before it
 * writes to a log. A log counts as ready once its old rows are indexed and no row is waiting.
 */
#include "HistorySearchIndex.h"

#include <sqlcipher/sqlite3.h>

#include <QStringList>

#include <algorithm>
#include <atomic>

#include "BackupWorker.h"
#include "ConversationCounts.h"
#include "Log.h"
#include "SearchIndexDeferral.h"
#include "Sqlite.h"

namespace {

// Rows per statement, and so the amount of work between two looks at the stop flag.
constexpr int kBatchRows = 2000;
// The default tokenizer of FTS4 splits words at ASCII signs but keeps characters from 128 up, so a
// shifted sign stays inside its pair: "-" (0x2D) becomes U+E02D.
constexpr char16_t kAsciiBase = 0xE000;  // ASCII signs become U+E000 + code
const char* const kLogs[] = {"singlelog", "multilogatt"};

// Every name other than singlelog gets the flag of multilogatt.
std::atomic<bool>& ReadyFlag(const QString& table) {
  static std::atomic<bool> singlelog{false};
  static std::atomic<bool> multilogatt{false};
  return table == u"singlelog" ? singlelog : multilogatt;
}

CBackupWorker& Worker() {
  static CBackupWorker worker(4);
  return worker;
}

// One character of a pair: ASCII letters in lower case, digits as they are, other ASCII as a
// private-use character, everything else as it is.
void AppendFolded(char32_t c, QString& out) {
  // Only ASCII letters are folded, as SQLite's LIKE does by default.
  if (c >= U'A' && c <= U'Z') c += 32;
  if (c < 0x80 && !((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'))) c += kAsciiBase;
  if (QChar::requiresSurrogates(c)) {
    out += QChar(QChar::highSurrogate(c));
    out += QChar(QChar::lowSurrogate(c));
  } else {
    out += QChar(static_cast<char16_t>(c));
  }
}

// The SQL face of SearchGrams, called by the triggers and the bulk statements. NULL content gives
// an empty text, so the row still gets an index entry, one without pairs.
void GramsFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_text(context, "", 0, SQLITE_STATIC);
    return;
  }
  const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
  // Asked after the text, because fetching it as UTF-16 may convert the value and change its
  // length in bytes.
  const int bytes = sqlite3_value_bytes16(argv[0]);
  // LIKE ends a text at its first NUL: so do its pairs.
  const QStringView whole(text, bytes / 2);
  const qsizetype end = whole.indexOf(QChar(u'\0'));
  const QString grams = SearchGrams((end < 0 ? whole : whole.first(end)).toString());
  // SQLITE_TRANSIENT makes the engine copy the text, which is needed because grams ends with this
  // function.
  sqlite3_result_text16(context, grams.utf16(), static_cast<int>(grams.size() * 2),
                        SQLITE_TRANSIENT);
}

bool Run(CSqlite& db, const QString& sql, const std::vector<SqlValue>& params = {}) {
  if (db.Execute(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"%s: %s\r\n", sql, db.GetErrorMessage());
  return false;
}

// Virtual tables are listed in sqlite_master as type table too, so this also finds the _search
// tables.
bool Exists(CSqlite& db, const QString& kind, const QString& name) {
  bool exists = false;
  if (db.ExecuteQuery(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type=? AND name=?"),
                      {kind, name}) == 0 &&
      db.NextRow() == 0)
    exists = db.GetIntAt(0) > 0;
  db.Finalize();
  return exists;
}

// A positive result is the highest id still to be indexed, 0 means the old rows are done, and -1
// that no state could be read.
std::int64_t PendingUpTo(CSqlite& db, const QString& table) {
  std::int64_t upTo = -1;
  if (db.ExecuteQuery(QStringLiteral("SELECT pending_upto FROM history_search_state WHERE name=?"),
                      {table}) == 0 &&
      db.NextRow() == 0)
    upTo = db.GetInt64At(0);
  db.Finalize();
  return upTo;
}

// Indexes the rows up to the recorded id, newest first in batches, recording the progress.
void IndexOldRows(const QString& path, const QString& table, const std::atomic<bool>& stop) {
  CSqlite db;
  if (db.OpenOwnConnection(path) != 0) return;
  std::int64_t upTo = PendingUpTo(db, table);
  // With ids 1 to 5000 pending, the batches are 3001-5000, 1001-3000 and 1-1000. Gaps in the ids
  // do not shrink a batch, since it is measured in rows.
  while (upTo > 0 && !stop) {
    // The batch's lowest id, before the batch is indexed.
    std::int64_t lowest = 0;
    if (db.ExecuteQuery(QStringLiteral("SELECT min(id) FROM (SELECT id FROM %1 WHERE id<=? "
                                       "ORDER BY id DESC LIMIT ?)")
                            .arg(table),
                        {upTo, kBatchRows}) == 0 &&
        db.NextRow() == 0)
      lowest = db.GetInt64At(0);
    db.Finalize();
    // A row the triggers indexed already (an id written again) is left as it is.
    if (db.Execute(QStringLiteral("INSERT INTO %1_search(docid,grams) SELECT id,history_grams("
                                  "content) FROM %1 WHERE id<=? AND id>=? AND NOT EXISTS (SELECT "
                                  "1 FROM %1_search WHERE docid=%1.id)")
                       .arg(table),
                   {upTo, lowest}) != 0) {
      LogError(__FILE__, __LINE__, u"%s search index: %s\r\n", table, db.GetErrorMessage());
      return;
    }
    upTo = lowest - 1;
    // When no row is left, lowest is 0 and upTo would become -1; the mark for a finished table is
    // 0.
    if (lowest <= 0) upTo = 0;
    // Written after the batch, so a stop in between repeats that batch next time, and the NOT
    // EXISTS above skips the rows already there.
    if (db.Execute(QStringLiteral("UPDATE history_search_state SET pending_upto=? WHERE name=?"),
                   {upTo, table}) != 0)
      return;
  }
  // After a stop upTo is still positive, so the table stays unready and the next start goes on
  // from the recorded id.
  if (upTo <= 0) ReadyFlag(table) = true;
}

}  // namespace

// Makes overlapping pairs joined by spaces: "Abc" gives "ab bc". A text of fewer than two
// characters gives an empty result. Working on code points keeps a character outside the basic
// plane, such as an emoji, as one half of a pair.
QString SearchGrams(const QString& text) {
  const QList<uint> points = text.toUcs4();
  QString grams;
  grams.reserve(points.size() * 3);
  for (qsizetype i = 0; i + 1 < points.size(); ++i) {
    if (i > 0) grams += u' ';
    AppendFolded(points[i], grams);
    AppendFolded(points[i + 1], grams);
  }
  return grams;
}

// The double quotes make it a phrase, so the pairs must follow each other directly, as they do in
// the text. A quote sign in the search text cannot end the phrase early, because folding has moved
// it to U+E022.
std::optional<QString> SearchMatchPhrase(const QString& text) {
  const QString grams = SearchGrams(text);
  if (grams.isEmpty()) return std::nullopt;
  return u'"' + grams + u'"';
}

// Tells whether a hit on the phrase already proves that the text is contained. It does not where
// two characters share a folded form, as "-" and U+E02D do, or for U+FFFD, which toUcs4 also puts
// in place of broken surrogates.
bool SearchPhraseIsExact(const QString& text) {
  const QList<uint> points = text.toUcs4();
  if (points.size() < 2) return false;
  return std::all_of(points.begin(), points.end(), [](uint c) {
    if (c < 0x80)
      return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    return !(c >= kAsciiBase && c < kAsciiBase + 0x80) && c != 0xFFFD;
  });
}

void RegisterSearchFunctions(sqlite3* db) {
  sqlite3_create_function16(db, u"history_grams", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                            GramsFunction, nullptr, nullptr);
}

bool EnsureHistorySearchIndex(CSqlite& db, const QString& path) {
  bool ok = EnsureSearchIndexWaitingTable(db);
  // Rows noted as waiting by a session that stopped before indexing them.
  RecountWaitingRows(db);
  if (WaitingRowCount(QStringLiteral("singlelog")) +
              WaitingRowCount(QStringLiteral("multilogatt")) >
          0 &&
      !Worker().Post(path + QStringLiteral("#waiting"), [path](const std::atomic<bool>& stop) {
        // The task runs on the worker's thread, so it opens a connection of its own instead of
        // using db.
        CSqlite own;
        if (own.OpenOwnConnection(path) != 0) return;
        while (!stop && IndexWaitingRows(own, kBatchRows)) {
        }
      }))
    LogError(__FILE__, __LINE__, u"waiting search index rows not queued\r\n");
  if (!Exists(db, QStringLiteral("table"), QStringLiteral("history_search_state")))
    ok = Run(db, QStringLiteral("CREATE TABLE history_search_state (name TEXT PRIMARY KEY, "
                                "pending_upto INTEGER)")) &&
         ok;
  for (const char* log : kLogs) {
    const QString table = QString::fromLatin1(log);
    // The highest id at this moment divides the work: rows up to it are the worker's, later ones
    // the triggers'. An empty log records 0 and is ready at once.
    if (!Exists(db, QStringLiteral("table"), table + QStringLiteral("_search"))) {
      // The rows written so far are indexed on the worker; the triggers take the new ones.
      ok = Run(db, QStringLiteral("CREATE VIRTUAL TABLE %1_search USING fts4(grams)").arg(table)) &&
           Run(db, QStringLiteral("INSERT OR REPLACE INTO history_search_state (name,pending_upto) "
                                  "SELECT '%1',ifnull(max(id),0) FROM %1")
                       .arg(table)) &&
           ok;
    }
    // The update trigger removes the entry under the old id and adds one under the new, which also
    // covers a changed id. Triggers are looked up by name only, so a changed body does not reach a
    // database that already has them.
    const std::pair<const char*, const char*> triggers[] = {
        {"insert",
         "AFTER INSERT ON %1 BEGIN INSERT INTO %1_search(docid,grams) VALUES "
         "(new.id,history_grams(new.content)); END"},
        {"delete", "AFTER DELETE ON %1 BEGIN DELETE FROM %1_search WHERE docid=old.id; END"},
        {"update",
         "AFTER UPDATE OF id,content ON %1 BEGIN DELETE FROM %1_search WHERE "
         "docid=old.id; INSERT INTO %1_search(docid,grams) VALUES "
         "(new.id,history_grams(new.content)); END"}};
    // Here ok stands last in the condition, so an earlier failure does not keep the remaining
    // triggers from being created.
    for (const auto& [name, body] : triggers) {
      const QString trigger = QStringLiteral("%1_search_%2").arg(table, QLatin1String(name));
      if (!Exists(db, QStringLiteral("trigger"), trigger))
        ok = Run(db, QStringLiteral("CREATE TRIGGER %1 ").arg(trigger) +
                         QString::fromLatin1(body).arg(table)) &&
             ok;
    }
    const std::int64_t pending = PendingUpTo(db, table);
    // A state that could not be read (-1) leaves the table unready.
    ReadyFlag(table) = pending == 0;
    if (pending > 0 &&
        !Worker().Post(path + u'#' + table, [path, table](const std::atomic<bool>& stop) {
          IndexOldRows(path, table, stop);
        }))
      LogError(__FILE__, __LINE__, u"%s search index not queued\r\n", table);
  }
  return ok;
}

bool IsHistorySearchReady(const QString& table) {
  return ReadyFlag(table) && WaitingRowCount(table) == 0;
}

void WaitForHistorySearchIndexing() {
  Worker().WaitIdle();
}

void StopHistorySearchIndexing() {
  Worker().Stop();
}

// For any other table the object does nothing. The switch covers the whole connection, so no
// trigger of another table fires either until it is turned on again.
SearchIndexBulk::SearchIndexBulk(CSqlite& db, const QString& table)
    : m_db(db), m_table(table), m_active(table == u"singlelog" || table == u"multilogatt") {
  if (m_active) SetTriggers(false);
}

// Without a call to Finish this only turns the triggers on again; the collected rows are not
// indexed.
SearchIndexBulk::~SearchIndexBulk() {
  if (m_active) SetTriggers(true);
}

void SearchIndexBulk::SetTriggers(bool on) {
  int now = -1;
  // The engine reports the resulting setting in now, which is compared with the wanted one.
  if (sqlite3_db_config(m_db.Handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, on ? 1 : 0, &now) !=
          SQLITE_OK ||
      now != (on ? 1 : 0))
    LogError(__FILE__, __LINE__, u"%s triggers not %s\r\n", m_table,
             on ? QStringLiteral("on") : QStringLiteral("off"));
}

bool SearchIndexBulk::Finish() {
  if (!m_active) return true;
  SetTriggers(true);
  // Keeps the destructor from switching the triggers a second time.
  m_active = false;
  if (m_ids.empty()) return true;
  const auto [lowest, highest] = std::minmax_element(m_ids.begin(), m_ids.end());
  const QString insert =
      QStringLiteral("INSERT INTO %1_search(docid,grams) SELECT id,history_grams(content) FROM %1 ")
          .arg(m_table);
  bool ok = true;
  // New rows take consecutive ids unless the highest possible id was reached.
  if (*highest - *lowest + 1 == static_cast<std::int64_t>(m_ids.size())) {
    ok = Run(m_db, insert + QStringLiteral("WHERE id>=? AND id<=?"), {*lowest, *highest}) &&
         CountAddedRows(m_db, m_table, *lowest, *highest);
  } else {
    // A failed id does not stop the others, but the result stays false.
    for (const std::int64_t id : m_ids)
      ok = Run(m_db, insert + QStringLiteral("WHERE id=?"), {id}) &&
           CountAddedRows(m_db, m_table, id, id) && ok;
  }
  m_ids.clear();
  return ok;
}
