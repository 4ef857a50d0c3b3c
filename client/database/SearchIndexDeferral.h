#pragma once
// Received messages written in a burst are put into the chat logs' search index afterwards, in
// small steps, instead of one by one as they are written (the index's insert, and the statement
// journal that any insert firing a trigger keeps, cost several times the row's own). While a
// deferral lives, its connection runs no trigger; Finish notes the log rows written meanwhile
// in the table history_search_waiting, inside the connection's open transaction, so that the
// note is kept or lost together with the rows. IndexWaitingRows then indexes the noted rows a
// step at a time; what is still noted when the program stops is indexed after the next
// sign-in. Finish also adds the rows to the conversation counts, whose triggers did not run
// either. Until a log has no row waiting, its searches run without the index
// (IsHistorySearchReady), so no search misses a row. The noted rows' index entries are made
// afresh, so that an entry left by a row deleted meanwhile (its trigger did not run either) is
// not taken for a new row of the same id.

#include <QString>

#include <cstdint>

class CSqlite;

class SearchIndexDeferral {
 public:
  // db: an open connection inside a transaction, held by this thread throughout. Does nothing
  // when the database has no table for the notes.
  explicit SearchIndexDeferral(CSqlite& db);
  ~SearchIndexDeferral();
  SearchIndexDeferral(const SearchIndexDeferral&) = delete;
  SearchIndexDeferral& operator=(const SearchIndexDeferral&) = delete;

  bool Active() const { return m_active; }
  // Runs the connection's triggers again and notes the log rows written since it began; false
  // when a statement failed (logged: those rows stay out of the index).
  bool Finish();

 private:
  CSqlite& m_db;
  bool m_active = false;
  std::int64_t m_before[2] = {0, 0};
};

// Creates the table of noted rows when it is missing; false when that failed (logged).
bool EnsureSearchIndexWaitingTable(CSqlite& db);
// Indexes up to rows noted rows of the connection's database in its open transaction (or in
// one of its own); false when none waited or a statement failed (logged), so that a caller
// repeats it while it returns true.
bool IndexWaitingRows(CSqlite& db, int rows);
// Reads again how many rows of each log wait (after a commit, a rollback or a sign-in).
void RecountWaitingRows(CSqlite& db);
// The rows of the log ("singlelog" or "multilogatt") still waiting, as last counted.
std::int64_t WaitingRowCount(const QString& table);
