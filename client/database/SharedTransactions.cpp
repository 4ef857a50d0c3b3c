/*
 * Opens each path, begins a transaction and marks the connection as batched, so that a later
 * SqlTransaction on it becomes a savepoint; Commit undoes these steps in reverse order.
 */
#include "SharedTransactions.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

#include "SqlTransaction.h"
#include "Sqlite.h"
#include "StatementSupport.h"

struct SharedTransactions::HeldFile {
  QString path;
  CSqlite db;
  // Declared after db, so it is destroyed first: its rollback needs the open connection.
  std::unique_ptr<SqlTransaction> transaction;
};

SharedTransactions::SharedTransactions(std::initializer_list<QString> paths) {
  for (const QString& path : paths) {
    if (path.isEmpty()) continue;
    auto held = std::make_unique<HeldFile>();
    held->path = path;
    if (held->db.Open(path) != 0 || !held->db.IsShared()) continue;
    held->transaction = std::make_unique<SqlTransaction>(held->db);
    if (!held->transaction->IsOpen()) continue;
    // Marked after the begin, because SqlTransaction asks InBatch when it is built and would make
    // the batch's own transaction a savepoint.
    held->db.MarkBatch(true);
    m_held.push_back(std::move(held));
  }
}

SharedTransactions::~SharedTransactions() {
  (void)Commit();
}

bool SharedTransactions::Holds(const QString& path) const {
  return std::any_of(m_held.begin(), m_held.end(),
                     [&](const std::unique_ptr<HeldFile>& held) { return held->path == path; });
}

QStringList SharedTransactions::Commit() {
  QStringList failed;
  for (const std::unique_ptr<HeldFile>& held : m_held) {
    held->db.MarkBatch(false);
    if (!held->transaction->Commit()) {
      LogSqlError(
          QStringLiteral("the writes of a batch to %1 were not committed: %2")
              .arg(held->path, QString::fromUtf8(sqlite3_errstr(held->transaction->Error()))));
      failed.push_back(held->path);
    }
  }
  // Releases the handles for other threads; the destructor's Commit then finds nothing to do.
  m_held.clear();
  return failed;
}
