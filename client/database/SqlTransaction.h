#pragma once
// One transaction on an open connection: rolled back when it goes out of scope uncommitted.
// Inside a batch's transaction on the connection (SharedTransactions: a caller writes many
// changes at once) it is a savepoint of that transaction: committing it keeps its changes for
// the batch, rolling it back undoes only its own. Inside any other open transaction it cannot
// begin, as before.
//
// A transaction takes the write lock when it begins (BEGIN IMMEDIATE), waiting for another
// connection's writer as any statement does. A transaction begun without it that reads first and
// then writes could not write once another connection of the file had committed in between: in
// the write-ahead journal the engine then refuses the write at once, without waiting (the main
// database has writers on connections of their own: the history import, the search indexers).
//
// A failed statement or commit may have made the engine roll the whole transaction back (a lock
// it could not get, a full disk): then nothing is left to undo, and the failure's own code and
// message stay the connection's (a savepoint that no longer exists is not rolled back to).

#include "Sqlite.h"

class SqlTransaction {
 public:
  explicit SqlTransaction(CSqlite& db)
      : m_db(db),
        m_nested(db.InBatch()),
        m_error(db.Execute(m_nested ? QStringLiteral("SAVEPOINT pq_nested")
                                    : QStringLiteral("BEGIN IMMEDIATE"))),
        m_open(m_error == 0) {}
  ~SqlTransaction() {
    if (m_open) RollBack();
  }
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;

  bool IsOpen() const { return m_open; }
  // The engine's code of the begin or the commit that failed; 0 while neither did.
  int Error() const { return m_error; }
  bool Commit() {
    if (!m_open) return false;
    m_open = false;
    m_error =
        m_db.Execute(m_nested ? QStringLiteral("RELEASE pq_nested") : QStringLiteral("COMMIT"));
    if (m_error == 0) return true;
    RollBack();
    return false;
  }

 private:
  void RollBack() {
    if (!m_db.InTransaction()) return;  // the engine rolled it all back already
    if (m_nested) {
      // Undoes the savepoint's changes, then ends it (the outer transaction stays open).
      (void)m_db.Execute(QStringLiteral("ROLLBACK TO pq_nested"));
      (void)m_db.Execute(QStringLiteral("RELEASE pq_nested"));
    } else {
      (void)m_db.Execute(QStringLiteral("ROLLBACK"));
    }
  }

  CSqlite& m_db;
  bool m_nested;
  int m_error;
  bool m_open;
};
