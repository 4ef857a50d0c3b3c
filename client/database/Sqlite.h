#pragma once
// The one way into the program's encrypted SQLite databases.
//
// A caller builds a CSqlite on its own stack, opens a file by path, runs statements and reads
// result rows by column name. Every value is bound to a '?' parameter, never formatted into
// the statement text; lists of ids use SqlPlaceholders(n). Result codes are SQLite's (0 OK,
// 100 row, 101 done, 13 disk full...) and -1 for no connection, no statement or no text.
//
// Every file is keyed (SQLCipher) while the encode setting is on: Open keys first and probes
// with a read; a plaintext file is converted in place, a new file is keyed at creation. The
// signed-in user's kiv_new.db and msgbox.db (SetSharedDatabasePaths, matched by canonical
// path) keep one handle each for the whole process; any thread may use them, and a CSqlite
// that opened one holds the process-wide shared-database lock from Open to Close, so a
// statement and its row id or error text are never mixed with another thread's.

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "SqlValue.h"

struct sqlite3;
struct sqlite3_stmt;

class CSqlite {
 public:
  CSqlite();
  ~CSqlite();
  CSqlite(const CSqlite&) = delete;
  CSqlite& operator=(const CSqlite&) = delete;

  int Open(const QString& path);
  void Close();

  // Prepares, binds, steps once and finalizes; rows are dropped.
  int Execute(const QString& sql, std::initializer_list<SqlValue> params = {});
  int Execute(const QString& sql, const std::vector<SqlValue>& params);
  // Prepares and binds; the statement becomes current and NextRow steps it.
  int ExecuteQuery(const QString& sql, std::initializer_list<SqlValue> params = {});
  int ExecuteQuery(const QString& sql, const std::vector<SqlValue>& params);
  // 0 when a row is ready, else the engine's code (101 at the end); -1 without a statement.
  int NextRow();
  void Finalize();

  int GetColumnIndex(const QString& name) const;
  std::int32_t GetInt(const QString& name) const;
  std::int64_t GetInt64(const QString& name) const;
  double GetDouble(const QString& name) const;
  QString GetText(const QString& name) const;
  // By position, for an explicit select list.
  std::int32_t GetIntAt(int column) const;
  std::int64_t GetInt64At(int column) const;
  QString GetTextAt(int column) const;

  std::int64_t GetLastInsertId() const;
  QString GetErrorMessage() const;
  bool CheckDiskFull();

  bool IsDiskFull() const { return m_diskFull; }
  void SetShowTips(bool show) { m_showTips = show; }
  sqlite3* Handle() const { return m_db; }
  bool IsShared() const { return m_shared; }

  // The two files whose handles stay open for the whole process (the signed-in user's main
  // and message-box databases); a change of path closes the old handle. Empty paths: none.
  static void SetSharedDatabasePaths(const QString& mainDb, const QString& msgboxDb);
  // The quit routine: closes both shared handles (they reopen on the next use).
  static void CloseSharedHandles();

 private:
  int OpenConnection(const QString& path, bool keyed, const QByteArray& passPhrase);
  int OpenKeyedAndProbe(const QString& path);
  void CloseHandle();
  int Prepare(const QString& sql, const std::vector<SqlValue>& params, const char* logPrefix);
  void ReportDiskFull(const QString& tip);
  int ColumnIndex(const QString& name) const;
  void WriteUsageLog();

  bool m_shared = false;
  std::unique_lock<std::recursive_mutex> m_sharedLock;
  bool m_showTips = true;
  bool m_diskFull = false;
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_stmt = nullptr;
  std::int64_t m_openTime = 0;
  std::vector<QString> m_statementLog;
};

// "?,?,...,?" with n parameters (n >= 1), for "in (...)" lists.
QString SqlPlaceholders(int n);

// The absolute path with symbolic links, "." and ".." resolved as far as the path exists.
QString CanonicalDatabasePath(const QString& path);
