#pragma once
// The one way into the program's encrypted SQLite databases.
//
// A caller builds a CSqlite on its own stack, opens a file by path, runs statements and reads
// result rows by column name. Every value is bound to a '?' parameter, never formatted into
// the statement text; lists of ids use SqlPlaceholders(n). Result codes are SQLite's (0 OK,
// 100 row, 101 done, 13 disk full...) and -1 for no connection, no statement or no text.
//
// Every file is keyed (SQLCipher) while the encode setting is on, with the pass phrase
// DatabaseKeys gives for its path: Open keys first and probes with a read; a plaintext file is
// converted in place, a file keyed with an older pass phrase is rekeyed, a new file is keyed at
// creation. The
// signed-in user's kiv_new.db and msgbox.db (SetSharedDatabasePaths, matched by canonical
// path) keep one handle each for the whole process; any thread may use them, and a CSqlite
// that opened one holds the process-wide shared-database lock from Open to Close, so a
// statement and its row id or error text are never mixed with another thread's.
//
// Connections run with synchronous = OFF: a commit reaches the operating system before it
// returns (a crash of the program loses nothing committed) and nothing waits for the disk.
// Most files are opened and closed around every statement and keep the rollback journal: the
// write-ahead journal with synchronous = NORMAL made that path tens of times slower (a
// checkpoint with two syncs at every close); see bench/DatabaseBench.cpp. The two shared
// handles, open for the whole signed-in period, use the write-ahead journal, which writes a
// changed page once per commit (a burst of received messages commits every few milliseconds);
// with synchronous = NORMAL its checkpoints waited for the disk on the user-interface thread
// (waits of 47-86 ms in bench/IncomingBurstBench.cpp on a loaded machine), so they stay OFF.
// A statement waits up to 5 s for another connection's lock. A database file is created with
// mode 0600 (its journals take the same mode). Code that copies or moves database files goes
// through the engine (backup interface) or takes the journals (-journal, -wal) along and
// drops the shared-memory index (-shm).
//
// Each connection keeps its last prepared statements for reuse by their text
// (StatementCache.h), and a path text that named a shared file once is recognised again
// without canonicalising it.

#include <QString>
#include <QUtf8StringView>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "SqlValue.h"

struct sqlite3;
struct sqlite3_stmt;
class DatabaseWriter;
class StatementCache;

// A database file that does not exist yet is created empty (a valid empty database) with
// mode 0600 before the engine opens it: the engine would create it readable by everyone, and
// its journal files take the mode of the file. An existing file is left as it is.
void CreateOwnerOnlyDatabaseFile(const QString& path);

class CSqlite {
 public:
  CSqlite();
  ~CSqlite();
  CSqlite(const CSqlite&) = delete;
  CSqlite& operator=(const CSqlite&) = delete;

  // Runs the daily backup check (queued on the backup worker when due), then opens the file
  // or takes its shared handle.
  [[nodiscard]] int Open(const QString& path);
  // Opens a connection of its own, even on a file that has a shared handle, and runs no
  // backup check: for the backup worker, which must not hold the shared handle's lock while
  // it copies.
  [[nodiscard]] int OpenOwnConnection(const QString& path);
  void Close();
  // Opens a file that another program or account may have written, for reading only, with a
  // connection of its own: keyed with its pass phrase (DatabaseKeys.h), else with an older one,
  // else plain (plain first while the encode setting is off). Nothing is converted, rekeyed or
  // written, and no backup check runs.
  [[nodiscard]] int OpenReadOnly(const QString& path);
  // After OpenReadOnly: the pass phrase that opened the file; nothing for a plaintext file.
  const std::optional<QByteArray>& ReadOnlyPassPhrase() const { return m_readOnlyPassPhrase; }

  // Prepares, binds, steps once and finalizes; rows are dropped.
  [[nodiscard]] int Execute(const QString& sql, std::initializer_list<SqlValue> params = {});
  [[nodiscard]] int Execute(const QString& sql, const std::vector<SqlValue>& params);
  // Prepares and binds; the statement becomes current and NextRow steps it.
  [[nodiscard]] int ExecuteQuery(const QString& sql, std::initializer_list<SqlValue> params = {});
  [[nodiscard]] int ExecuteQuery(const QString& sql, const std::vector<SqlValue>& params);
  // 0 when a row is ready, else the engine's code (101 at the end); -1 without a statement.
  [[nodiscard]] int NextRow();
  void Finalize();

  int GetColumnIndex(QStringView name) const;
  std::int32_t GetInt(const QString& name) const;
  std::int64_t GetInt64(const QString& name) const;
  double GetDouble(const QString& name) const;
  QString GetText(const QString& name) const;
  // By position, for an explicit select list or an index from GetColumnIndex; -1 or a
  // position past the row reads as 0 or the empty text.
  std::int32_t GetIntAt(int column) const;
  std::int64_t GetInt64At(int column) const;
  double GetDoubleAt(int column) const;
  QString GetTextAt(int column) const;
  // The engine's type of a column of the current row (SQLITE_INTEGER 1, SQLITE_FLOAT 2,
  // SQLITE_TEXT 3, SQLITE_BLOB 4, SQLITE_NULL 5); SQLITE_NULL past the row or without one.
  int GetTypeAt(int column) const;
  // The UTF-8 text of a column without a copy: valid until the row is stepped or the column
  // read otherwise.
  QUtf8StringView GetTextViewAt(int column) const;
  // The bytes of a blob (or text) column; empty for NULL or past the row.
  QByteArray GetBlobAt(int column) const;

  std::int64_t GetLastInsertId() const;
  // The rows the last finished INSERT, UPDATE or DELETE changed (an insert ignored on a
  // conflict changed none); -1 without a connection.
  int ChangedRows() const;
  // True while the connection is inside a transaction (BEGIN or a savepoint not yet ended).
  bool InTransaction() const;
  // While marked, a batch of this thread (SharedTransactions) holds a transaction on the
  // connection: a transaction begun on it then is a savepoint of the batch's.
  void MarkBatch(bool held);
  bool InBatch() const;
  QString GetErrorMessage() const;
  [[nodiscard]] bool CheckDiskFull();

  bool IsDiskFull() const { return m_diskFull; }
  void SetShowTips(bool show) { m_showTips = show; }
  sqlite3* Handle() const { return m_db; }
  bool IsShared() const { return m_shared; }

  // The two files whose handles stay open for the whole process (the signed-in user's main
  // and message-box databases); a change of path closes the old handle. Empty paths: none.
  static void SetSharedDatabasePaths(const QString& mainDb, const QString& msgboxDb);
  // The quit routine: closes both shared handles (they reopen on the next use).
  static void CloseSharedHandles();
  // The writer thread of a shared file (DatabaseWriter.h): MakeSharedWriter makes it on first
  // use, SharedWriter gives it once made; null for a path that is not one of the shared files.
  // Any connection opened on the file waits for the writer first. Both calls above destroy the
  // writers of the files they close, after they wrote all they held.
  static std::shared_ptr<DatabaseWriter> MakeSharedWriter(const QString& path);
  static std::shared_ptr<DatabaseWriter> SharedWriter(const QString& path);
  // Every shared file's writer has written what was handed to it.
  static bool SharedWritersIdle();
  // Changes whenever the shared handles' paths are set or the handles are closed: a connection
  // that a thread keeps open on one of those files is to be opened again then.
  static std::uint64_t SharedHandlesGeneration();
  // For a worker that takes the shared handles again and again (history export) or writes to
  // their file through a connection of its own (history import): blocks while other threads
  // wait for the shared handles' lock, or a statement of a shared handle waits for another
  // connection's lock on its file, until each of them has had it, so that a user-interface
  // statement waits for at most one of the worker's turns. Returns at once when this thread
  // holds a shared handle open.
  static void LetWaitersFirst();
  // The number of threads blocked on the shared handles' lock now.
  static int ThreadsWaitingForSharedHandles();

 private:
  int OpenConnection(const QString& path, bool keyed, const QByteArray& passPhrase);
  int OpenKeyedAndProbe(const QString& path);
  int OpenPath(const QString& path, bool useShared);
  void CloseHandle();
  int Prepare(const QString& sql, const std::vector<SqlValue>& params, const char* logPrefix);
  // Gives the current statement back to the connection's cache (reset) or finalizes it; the
  // engine's result of the last step.
  int ReleaseStatement();
  void ReportDiskFull(const QString& tip);
  void WriteUsageLog();

  bool m_shared = false;
  std::unique_lock<std::recursive_mutex> m_sharedLock;
  bool m_showTips = true;
  bool m_diskFull = false;
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_stmt = nullptr;
  // The prepared statements of the connection: the shared handle's, or this object's own.
  StatementCache* m_cache = nullptr;
  std::unique_ptr<StatementCache> m_ownStatements;
  std::int64_t m_openTime = 0;
  std::vector<QString> m_statementLog;
  std::optional<QByteArray> m_readOnlyPassPhrase;
};

// "?,?,...,?" with n parameters (n >= 1), for "in (...)" lists.
QString SqlPlaceholders(int n);

// The absolute path with symbolic links, "." and ".." resolved as far as the path exists.
QString CanonicalDatabasePath(const QString& path);
