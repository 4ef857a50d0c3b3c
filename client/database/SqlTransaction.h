#pragma once
// One transaction on an open connection: rolled back when it goes out of scope uncommitted.

#include "Sqlite.h"

class SqlTransaction {
 public:
  explicit SqlTransaction(CSqlite& db)
      : m_db(db), m_open(db.Execute(QStringLiteral("BEGIN")) == 0) {}
  ~SqlTransaction() {
    if (m_open) (void)m_db.Execute(QStringLiteral("ROLLBACK"));
  }
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;

  bool IsOpen() const { return m_open; }
  bool Commit() {
    if (!m_open) return false;
    m_open = false;
    if (m_db.Execute(QStringLiteral("COMMIT")) == 0) return true;
    (void)m_db.Execute(QStringLiteral("ROLLBACK"));
    return false;
  }

 private:
  CSqlite& m_db;
  bool m_open;
};
