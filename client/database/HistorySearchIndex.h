#pragma once
// The index behind message searches of the chat logs (singlelog and multilogatt of the main
// database): an FTS4 table per log over the overlapping character pairs of each message, kept
// current by triggers for every writer. A search text of two characters or more gives a phrase
// of its pairs whose matches are the candidates that the LIKE clause then confirms; a shorter
// text has no pair and is searched by the LIKE clause alone.
//
// Pairs fold ASCII letters to lower case, as LIKE does, and carry every other ASCII character
// as a private-use character, so that the simple tokenizer keeps each pair whole. The pairs of
// a message come from the SQL function history_grams(text), which every connection of the
// layer has; like LIKE, it reads a text up to its first NUL. An existing database is indexed once
// on a worker thread; until that is done the log's searches run without the index.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CSqlite;
struct sqlite3;

// The pairs of the text, separated by blanks.
QString SearchGrams(const QString& text);
// The MATCH phrase of a search text; nothing when it has no pair.
std::optional<QString> SearchMatchPhrase(const QString& text);
// Whether the phrase of the text finds exactly the rows that LIKE finds, so that no row needs
// to be read to confirm it: a text of two characters or more, each an ASCII letter or digit or
// a character beyond ASCII that no ASCII sign is carried as (and no replaced broken pair).
bool SearchPhraseIsExact(const QString& text);

// history_grams() on the connection.
void RegisterSearchFunctions(sqlite3* db);

// Creates what is missing (index tables, triggers, the indexing state) on the main database;
// queues the indexing of the rows written before when there are any. False when a create
// failed (logged).
bool EnsureHistorySearchIndex(CSqlite& db, const QString& path);
// Whether the log's index covers every row ("singlelog" or "multilogatt").
bool IsHistorySearchReady(const QString& table);
// Blocks until the indexing queued so far is done; Stop abandons it (it resumes at the next
// sign-in).
void WaitForHistorySearchIndexing();
void StopHistorySearchIndexing();

// For a writer that adds many rows to a log in one transaction (the history import): while it
// lives, the connection runs no triggers; Finish puts the rows it was told of into the search
// index in one statement, which costs about a third of the trigger's run per row, and into the
// conversation counts. Other tables than the two logs are left alone (no trigger is turned
// off). The connection must be held by this thread throughout (a shared handle is).
class SearchIndexBulk {
 public:
  SearchIndexBulk(CSqlite& db, const QString& table);
  ~SearchIndexBulk();
  SearchIndexBulk(const SearchIndexBulk&) = delete;
  SearchIndexBulk& operator=(const SearchIndexBulk&) = delete;

  // A row written meanwhile.
  void Added(std::int64_t id) { m_ids.push_back(id); }
  // Indexes the rows and turns the triggers on again; false when a statement failed (logged).
  bool Finish();

 private:
  void SetTriggers(bool on);

  CSqlite& m_db;
  QString m_table;
  bool m_active;
  std::vector<std::int64_t> m_ids;
};
