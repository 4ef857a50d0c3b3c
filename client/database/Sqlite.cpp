#include "Sqlite.h"

#include <sqlcipher/sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <type_traits>

#include "CipherKeys.h"
#include "DatabaseBackup.h"
#include "DatabaseKeys.h"
#include "DatabaseWriter.h"
#include "FileCook.h"
#include "HistorySearchIndex.h"
#include "Log.h"
#include "SqliteSettings.h"
#include "StatementCache.h"
#include "TipMessage.h"
#include "WalCheckpoint.h"

namespace {

constexpr const char* kLogSource = "Sqlite";
constexpr int kBusyTimeoutMs = 5000;
// The page cache of a shared handle, in KiB (the engine keeps 2,000 KiB otherwise).
constexpr int kSharedCacheKib = 32768;

const QString& DiskFullText() {
  static const QString text = QStringLiteral("磁盘空间不足，无法完成操作！");
  return text;
}

std::int64_t Now() {
  return QDateTime::currentSecsSinceEpoch();
}

bool IsDiskFullCode(int code) {
  return code == SQLITE_FULL || code == SQLITE_NOMEM;
}

// The last disk-full tip, shared by the open tip and the statement tip of every thread.
std::atomic<std::int64_t> g_lastTipTime{0};

// The process-wide handles of the signed-in user's main and message-box databases, both
// guarded by one lock: a routine may hold both files at once, and one lock cannot be taken
// in two orders.
struct SharedDatabase {
  QString path;  // canonical; empty: none
  sqlite3* db = nullptr;
  StatementCache statements;
  // Path texts already known to name this file, so that a path is canonicalised once.
  std::vector<QString> aliases;
  // The file's writer thread, once a burst asked for it (SharedWriter).
  std::shared_ptr<DatabaseWriter> writer;
};

// How many shared files have a writer: while none has, an open looks for none.
std::atomic<int> g_writers{0};

constexpr std::size_t kMaxAliases = 8;

std::recursive_mutex& SharedMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// The threads blocked on SharedMutex(), so that a thread that takes it again and again can let
// them go first (the mutex itself grants it to whoever asks at the moment it is free).
struct SharedWaiters {
  std::mutex mutex;
  std::condition_variable served;
  int waiting = 0;
  // Statements of the shared handles waiting for another connection's lock on their file.
  int waitingForFile = 0;
};

SharedWaiters& Waiters() {
  static SharedWaiters waiters;
  return waiters;
}

// How many shared handles this thread holds open (each holds SharedMutex()).
thread_local int t_sharedHeld = 0;

// SharedMutex() locked, counted among the waiters while the lock is not free at once.
std::unique_lock<std::recursive_mutex> LockShared() {
  std::unique_lock lock(SharedMutex(), std::try_to_lock);
  if (lock.owns_lock()) return lock;
  SharedWaiters& waiters = Waiters();
  {
    std::lock_guard count(waiters.mutex);
    ++waiters.waiting;
  }
  lock.lock();
  {
    std::lock_guard count(waiters.mutex);
    --waiters.waiting;
  }
  waiters.served.notify_all();
  return lock;
}

// Whether this thread's statement on a shared handle is counted among those waiting for another
// connection's lock, and since when it waits.
thread_local bool t_waitingForFile = false;
thread_local std::chrono::steady_clock::time_point t_fileWaitStart;

// The busy handler of the shared handles: waits for another connection's lock (a writer on a
// connection of its own, such as the history import) in steps of a millisecond, up to the busy
// timeout, and counts the statement among the waiters that LetWaitersFirst lets go first. The
// engine's own handler sleeps in growing steps of up to 100 ms, so a writer that takes the lock
// again at once could keep it from a waiting statement for seconds.
int WaitForFileLock(void*, int calls) {
  const auto now = std::chrono::steady_clock::now();
  if (calls == 0) {
    t_fileWaitStart = now;
    if (!t_waitingForFile) {
      std::lock_guard count(Waiters().mutex);
      ++Waiters().waitingForFile;
      t_waitingForFile = true;
    }
  }
  if (now - t_fileWaitStart >= std::chrono::milliseconds(kBusyTimeoutMs)) return 0;
  sqlite3_sleep(1);
  return 1;
}

// After a statement of this thread ran (or gave up): it no longer waits for the file's lock.
void EndFileLockWait() {
  if (!t_waitingForFile) return;
  t_waitingForFile = false;
  {
    std::lock_guard count(Waiters().mutex);
    --Waiters().waitingForFile;
  }
  Waiters().served.notify_all();
}

SharedDatabase (&SharedDatabases())[2] {
  static SharedDatabase databases[2];
  return databases;
}

// The shared database that the path names. A path text met before is recognised without
// touching the file system; any other is canonicalised and, when it names a shared file,
// remembered.
SharedDatabase* FindShared(const QString& path) {
  for (SharedDatabase& shared : SharedDatabases()) {
    if (shared.path.isEmpty()) continue;
    if (std::find(shared.aliases.begin(), shared.aliases.end(), path) != shared.aliases.end())
      return &shared;
  }
  const QString canonical = CanonicalDatabasePath(path);
  for (SharedDatabase& shared : SharedDatabases()) {
    if (shared.path.isEmpty() || shared.path != canonical) continue;
    if (shared.aliases.size() < kMaxAliases) shared.aliases.push_back(path);
    return &shared;
  }
  return nullptr;
}

// Takes the file's writer away (it is destroyed, after writing all it holds, by the caller
// once the shared handles' lock is free).
std::shared_ptr<DatabaseWriter> TakeWriter(SharedDatabase& shared) {
  if (shared.writer) --g_writers;
  return std::exchange(shared.writer, nullptr);
}

void CloseShared(SharedDatabase& shared) {
  shared.statements.Clear();
  if (shared.db) sqlite3_close_v2(shared.db);
  shared.db = nullptr;
}

// Reads sqlite_master: the first read of a keyed file tells whether the key fits.
int Probe(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master;", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Texts are handed over in UTF-8, the files' encoding: the engine keeps one copy and converts
// nothing when it writes them (a UTF-16 text is copied, then converted once more).
int BindText(sqlite3_stmt* stmt, int index, const QString& text) {
  if (text.isEmpty()) return sqlite3_bind_text(stmt, index, "", 0, SQLITE_STATIC);
  thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  thread_local std::vector<char> buffer;
  buffer.resize(static_cast<std::size_t>(encoder.requiredSpace(text.size())));
  const char* end = encoder.appendToBuffer(buffer.data(), text);
  const int rc = sqlite3_bind_text(stmt, index, buffer.data(),
                                   static_cast<int>(end - buffer.data()), SQLITE_TRANSIENT);
  // The engine took its copy: the room of a long text is not kept for the thread's life.
  constexpr std::size_t kKeptBufferBytes = 64 * 1024;
  if (buffer.capacity() > kKeptBufferBytes) std::vector<char>().swap(buffer);
  return rc;
}

int BindAll(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) {
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt)) return SQLITE_RANGE;
  int index = 1;
  for (const SqlValue& param : params) {
    const int rc = std::visit(
        [&](const auto& value) -> int {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            return sqlite3_bind_null(stmt, index);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return sqlite3_bind_int64(stmt, index, value);
          } else if constexpr (std::is_same_v<T, double>) {
            return sqlite3_bind_double(stmt, index, value);
          } else if constexpr (std::is_same_v<T, QString>) {
            return BindText(stmt, index, value);
          } else {
            if (value.isEmpty()) return sqlite3_bind_zeroblob(stmt, index, 0);
            return sqlite3_bind_blob(stmt, index, value.constData(), static_cast<int>(value.size()),
                                     SQLITE_TRANSIENT);
          }
        },
        param.value());
    if (rc != SQLITE_OK) return rc;
    ++index;
  }
  return SQLITE_OK;
}

}  // namespace

void CreateOwnerOnlyDatabaseFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) ::close(fd);
}

CSqlite::CSqlite() = default;

CSqlite::~CSqlite() {
  Finalize();
  CloseHandle();
  m_statementLog.clear();
}

namespace {

std::atomic<std::uint64_t> g_sharedGeneration{0};

}  // namespace

std::uint64_t CSqlite::SharedHandlesGeneration() {
  return g_sharedGeneration.load();
}

void CSqlite::SetSharedDatabasePaths(const QString& mainDb, const QString& msgboxDb) {
  // The writers of the files left go first, after writing what they hold.
  std::vector<std::shared_ptr<DatabaseWriter>> writers;
  std::lock_guard lock(SharedMutex());
  ++g_sharedGeneration;
  const QString paths[2] = {mainDb.isEmpty() ? QString() : CanonicalDatabasePath(mainDb),
                            msgboxDb.isEmpty() ? QString() : CanonicalDatabasePath(msgboxDb)};
  for (int i = 0; i < 2; ++i) {
    SharedDatabase& shared = SharedDatabases()[i];
    if (shared.path == paths[i]) continue;
    writers.push_back(TakeWriter(shared));
    CloseShared(shared);
    shared.path = paths[i];
    shared.aliases.clear();
    if (!paths[i].isEmpty()) shared.aliases.push_back(paths[i]);
  }
}

void CSqlite::CloseSharedHandles() {
  std::vector<std::shared_ptr<DatabaseWriter>> writers;
  std::lock_guard lock(SharedMutex());
  ++g_sharedGeneration;
  for (SharedDatabase& shared : SharedDatabases()) {
    writers.push_back(TakeWriter(shared));
    CloseShared(shared);
  }
}

std::shared_ptr<DatabaseWriter> CSqlite::SharedWriter(const QString& path) {
  if (g_writers == 0) return nullptr;
  std::lock_guard lock(SharedMutex());
  const SharedDatabase* shared = FindShared(path);
  return shared ? shared->writer : nullptr;
}

std::shared_ptr<DatabaseWriter> CSqlite::MakeSharedWriter(const QString& path) {
  std::lock_guard lock(SharedMutex());
  SharedDatabase* shared = FindShared(path);
  if (!shared) return nullptr;
  if (!shared->writer) {
    const bool mainDatabase = shared == &SharedDatabases()[0];
    shared->writer = std::make_shared<DatabaseWriter>(
        shared->path,
        mainDatabase ? DatabaseWriter::SearchIndex::Deferred : DatabaseWriter::SearchIndex::Kept);
    ++g_writers;
  }
  return shared->writer;
}

bool CSqlite::SharedWritersIdle() {
  std::lock_guard lock(SharedMutex());
  for (const SharedDatabase& shared : SharedDatabases()) {
    if (shared.writer && !shared.writer->Idle()) return false;
  }
  return true;
}

int CSqlite::Open(const QString& path) {
  BackupDatabaseIfDue(path);
  return OpenPath(path, true);
}

int CSqlite::OpenOwnConnection(const QString& path) {
  return OpenPath(path, false);
}

int CSqlite::OpenPath(const QString& path, bool useShared) {
  m_diskFull = false;
  if (path.isEmpty()) return -1;
  if (m_db) Close();

  std::unique_lock lock = LockShared();
  // Whoever opens a file with a writer reads what was handed to the writer before: it waits
  // for the writer (without the shared handles' lock, which the writer's thread may want).
  if (g_writers > 0) {
    const SharedDatabase* written = FindShared(path);
    if (std::shared_ptr<DatabaseWriter> writer = written ? written->writer : nullptr) {
      lock.unlock();
      writer->Drain();
      lock = LockShared();
    }
  }
  SharedDatabase* shared = useShared ? FindShared(path) : nullptr;
  if (!shared) {
    lock.unlock();
  } else if (shared->db) {
    m_db = shared->db;
    m_shared = true;
    m_sharedLock = std::move(lock);
    ++t_sharedHeld;
    m_cache = &shared->statements;
    return 0;
  }

  int rc = OpenKeyedAndProbe(path);
  if (!m_db) return rc;
  if (rc == 0) rc = Execute(QStringLiteral("PRAGMA synchronous = OFF;"));
  // Temporary tables, sorts and statement journals stay in memory: the engine does not encrypt
  // temporary files, and the statement journal of every insert that fires a trigger was written
  // to one page by page, encrypted, which made such inserts several times slower.
  if (rc == 0) rc = Execute(QStringLiteral("PRAGMA temp_store = MEMORY;"));
  // A shared handle stays open for the signed-in period: a page cache that holds a long
  // conversation's index keeps its pages decrypted from one read to the next.
  if (rc == 0 && shared)
    rc = Execute(QStringLiteral("PRAGMA cache_size = -%1;").arg(kSharedCacheKib));
  // A shared handle writes through the write-ahead journal: a commit appends the changed pages
  // once, where the rollback journal first copied each page it was about to change (both
  // encrypted). The file keeps the mode; a file that cannot take it goes on with its rollback
  // journal (logged).
  if (rc == 0 && shared) (void)Execute(QStringLiteral("PRAGMA journal_mode = WAL;"));
  if (rc == 0 && shared) sqlite3_busy_handler(m_db, WaitForFileLock, nullptr);
  if (rc == 0) {
    m_openTime = Now();
    if (shared) {
      shared->db = m_db;
      m_shared = true;
      m_sharedLock = std::move(lock);
      ++t_sharedHeld;
      m_cache = &shared->statements;
    } else {
      m_ownStatements = std::make_unique<StatementCache>();
      m_cache = m_ownStatements.get();
    }
  }
  return rc;
}

int CSqlite::OpenReadOnly(const QString& path) {
  m_diskFull = false;
  m_readOnlyPassPhrase.reset();
  if (path.isEmpty()) return -1;
  if (m_db) Close();
  if (!QFileInfo(path).isFile()) return SQLITE_CANTOPEN;
  // With the encoding off a plain file is the likely one, but keyed files still read.
  std::vector<std::optional<QByteArray>> keys;
  if (!SqliteSettings::Encode()) keys.emplace_back(std::nullopt);
  keys.emplace_back(DatabaseKeys::PassPhraseFor(path));
  for (const QByteArray& older : DatabaseKeys::OlderPassPhrasesFor(path))
    keys.emplace_back(older);
  if (SqliteSettings::Encode()) keys.emplace_back(std::nullopt);
  int rc = SQLITE_NOTADB;
  for (const std::optional<QByteArray>& key : keys) {
    rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
      if (key) rc = KeyDatabaseConnection(m_db, path, *key);
      if (rc == SQLITE_OK) rc = Probe(m_db);
    }
    if (rc == SQLITE_OK) {
      m_readOnlyPassPhrase = key;
      m_ownStatements = std::make_unique<StatementCache>();
      m_cache = m_ownStatements.get();
      m_openTime = Now();
      return 0;
    }
    CloseHandle();
    if (rc != SQLITE_NOTADB) break;
  }
  LogError(kLogSource, __LINE__, u"sqlite read-only open: %s\r\n", path);
  return rc;
}

// Opens the file, keys it when asked and returns the engine's code; on an engine open failure
// the handle is released, the failure logged and the free space tested.
int CSqlite::OpenConnection(const QString& path, bool keyed, const QByteArray& passPhrase) {
  CreateOwnerOnlyDatabaseFile(path);
  int rc = sqlite3_open16(path.utf16(), &m_db);
  if (rc != SQLITE_OK) {
    CloseHandle();
    LogError(kLogSource, __LINE__, u"sqlite open: %s\r\n", path);
    if (!HasEnoughDiskSpace(path, 0)) {
      m_diskFull = true;
      ReportDiskFull(QStringLiteral("磁盘空间不足，数据库打开失败！"));
    }
    return rc;
  }
  // Another connection's lock (the backup worker's copy step, another thread's statement) is
  // waited for instead of failing the statement.
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  // The chat logs' triggers index every message through it (HistorySearchIndex.h).
  RegisterSearchFunctions(m_db);
  // Its checkpoints wait for, or leave to, the other connections' of the file.
  InstallWalCheckpoints(m_db);
  return keyed ? KeyDatabaseConnection(m_db, path, passPhrase) : SQLITE_OK;
}

// Keys first and reads. A file that does not read with the key is tried without one: a
// plaintext file is encrypted in place (or, with encode off, used as it is); a file still
// keyed with an older pass phrase (the setting's or the default, DatabaseKeys.h) is rekeyed.
// A file that reads no way returns the engine's code with the handle kept, as a key failure
// does.
int CSqlite::OpenKeyedAndProbe(const QString& path) {
  const bool encode = SqliteSettings::Encode();
  const QByteArray passPhrase = DatabaseKeys::PassPhraseFor(path);
  int rc = OpenConnection(path, encode, passPhrase);
  if (rc != SQLITE_OK) return rc;
  rc = Probe(m_db);
  // A lock held by another connection does not make the file unreadable.
  if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return SQLITE_OK;
  if (rc != SQLITE_NOTADB) return rc;

  CloseHandle();
  rc = OpenConnection(path, !encode, passPhrase);
  if (rc != SQLITE_OK) return rc;
  if (Probe(m_db) == SQLITE_OK) {
    if (!encode || !IsPlaintextDatabaseFile(path)) return SQLITE_OK;
    const bool converted = EncryptPlaintextDatabase(m_db, path, passPhrase);
    if (!converted) {
      LogError(kLogSource, __LINE__, u"sqlite encrypt: %s\r\n", path);
      return SQLITE_OK;  // the data stays reachable in its plaintext file
    }
    CloseHandle();
    rc = OpenConnection(path, true, passPhrase);
    return rc == SQLITE_OK ? Probe(m_db) : rc;
  }

  for (const QByteArray& older :
       encode ? DatabaseKeys::OlderPassPhrasesFor(path) : std::vector<QByteArray>()) {
    CloseHandle();
    rc = OpenConnection(path, true, older);
    if (rc != SQLITE_OK) return rc;
    if (Probe(m_db) == SQLITE_OK) {
      // Every page is rewritten under the new key in the main file: a file in the
      // write-ahead journal (made by another program) leaves it first.
      if (Execute(QStringLiteral("PRAGMA journal_mode = DELETE;")) != 0) return SQLITE_OK;
      rc = sqlite3_rekey(m_db, passPhrase.constData(), static_cast<int>(passPhrase.size()));
      if (rc != SQLITE_OK) LogError(kLogSource, __LINE__, u"sqlite rekey: %s\r\n", path);
      return SQLITE_OK;
    }
  }
  LogError(kLogSource, __LINE__, u"sqlite key: %s\r\n", path);
  return SQLITE_NOTADB;
}

void CSqlite::CloseHandle() {
  m_cache = nullptr;
  m_ownStatements.reset();  // finalizes the connection's statements before it closes
  if (m_db && !m_shared) sqlite3_close_v2(m_db);
  m_db = nullptr;
  m_shared = false;
  if (m_sharedLock.owns_lock()) {
    m_sharedLock.unlock();
    --t_sharedHeld;
  }
  m_sharedLock = {};
}

void CSqlite::LetWaitersFirst() {
  if (t_sharedHeld > 0) return;
  SharedWaiters& waiters = Waiters();
  std::unique_lock count(waiters.mutex);
  waiters.served.wait(count, [&] { return waiters.waiting == 0 && waiters.waitingForFile == 0; });
}

int CSqlite::ThreadsWaitingForSharedHandles() {
  std::lock_guard count(Waiters().mutex);
  return Waiters().waiting;
}

void CSqlite::Close() {
  Finalize();
  CloseHandle();
  WriteUsageLog();
}

void CSqlite::WriteUsageLog() {
  const int limit = SqliteSettings::SqlOpenTimeLog();
  if (limit == 0) return;
  if (m_openTime != 0) {
    const std::int64_t held = Now() - m_openTime;
    if (held >= limit) {
      LogError(kLogSource, __LINE__, u"sqlite use %d\r\n", held);
      for (const QString& entry : m_statementLog)
        LogError(kLogSource, __LINE__, entry);
    }
  }
  m_openTime = 0;
  m_statementLog.clear();
}

int CSqlite::Prepare(const QString& sql, const std::vector<SqlValue>& params,
                     const char* logPrefix) {
  Finalize();
  // The statement texts hold no values (every value is bound), so the log never shows one.
  if (SqliteSettings::SqlOpenTimeLog() != 0) {
    m_statementLog.push_back(QString::fromLatin1(logPrefix) + sql + QStringLiteral("\r\n"));
  }
  m_stmt = m_cache ? m_cache->Take(sql) : nullptr;
  int rc = SQLITE_OK;
  if (!m_stmt) {
    rc =
        sqlite3_prepare16_v2(m_db, sql.utf16(), static_cast<int>(sql.size() * 2), &m_stmt, nullptr);
    EndFileLockWait();
    if (rc == SQLITE_OK && m_stmt && m_cache) m_cache->Keep(sql, m_stmt);
  }
  if (rc == SQLITE_OK && !m_stmt) rc = SQLITE_MISUSE;  // no statement in the text
  if (rc == SQLITE_OK) rc = BindAll(m_stmt, params);
  if (rc != SQLITE_OK) {
    ReleaseStatement();
    LogError(kLogSource, __LINE__, u"%s\r\n%s\r\n", sql,
             rc == SQLITE_RANGE ? QStringLiteral("parameter count") : GetErrorMessage());
  }
  return rc;
}

int CSqlite::Execute(const QString& sql, std::initializer_list<SqlValue> params) {
  return Execute(sql, std::vector<SqlValue>(params));
}

int CSqlite::Execute(const QString& sql, const std::vector<SqlValue>& params) {
  if (!m_db || sql.isEmpty()) return -1;
  try {
    int rc = Prepare(sql, params, "Execute:");
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(m_stmt);
      EndFileLockWait();
      if (rc == SQLITE_ROW || rc == SQLITE_DONE) return ReleaseStatement();
      ReleaseStatement();
      LogError(kLogSource, __LINE__, u"%s\r\n%s\r\n", sql, GetErrorMessage());
    }
    if (CheckDiskFull()) ReportDiskFull(QStringLiteral("磁盘空间不足，数据库执行失败！"));
    return rc;
  } catch (const std::exception&) {
    Finalize();
    return 1;
  }
}

int CSqlite::ExecuteQuery(const QString& sql, std::initializer_list<SqlValue> params) {
  return ExecuteQuery(sql, std::vector<SqlValue>(params));
}

int CSqlite::ExecuteQuery(const QString& sql, const std::vector<SqlValue>& params) {
  if (!m_db || sql.isEmpty()) return -1;
  return Prepare(sql, params, "ExecuteQuery:");
}

int CSqlite::NextRow() {
  if (!m_stmt) return -1;
  const int rc = sqlite3_step(m_stmt);
  EndFileLockWait();
  return rc == SQLITE_ROW ? 0 : rc;
}

void CSqlite::Finalize() {
  ReleaseStatement();
}

int CSqlite::ReleaseStatement() {
  int rc = SQLITE_OK;
  if (m_stmt && !(m_cache && m_cache->Release(m_stmt, rc))) rc = sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
  return rc;
}

int CSqlite::GetColumnIndex(QStringView name) const {
  if (!m_stmt || name.isEmpty()) return -1;
  const int count = sqlite3_column_count(m_stmt);
  for (int i = 0; i < count; ++i) {
    const auto* columnName = static_cast<const char16_t*>(sqlite3_column_name16(m_stmt, i));
    if (columnName && QStringView(columnName) == name) return i;
  }
  return -1;
}

std::int32_t CSqlite::GetInt(const QString& name) const {
  return GetIntAt(GetColumnIndex(name));
}

std::int64_t CSqlite::GetInt64(const QString& name) const {
  return GetInt64At(GetColumnIndex(name));
}

double CSqlite::GetDouble(const QString& name) const {
  return GetDoubleAt(GetColumnIndex(name));
}

QString CSqlite::GetText(const QString& name) const {
  return GetTextAt(GetColumnIndex(name));
}

std::int32_t CSqlite::GetIntAt(int column) const {
  if (!m_stmt || column < 0 || column >= sqlite3_column_count(m_stmt)) return 0;
  return sqlite3_column_int(m_stmt, column);
}

std::int64_t CSqlite::GetInt64At(int column) const {
  if (!m_stmt || column < 0 || column >= sqlite3_column_count(m_stmt)) return 0;
  return sqlite3_column_int64(m_stmt, column);
}

double CSqlite::GetDoubleAt(int column) const {
  if (!m_stmt || column < 0 || column >= sqlite3_column_count(m_stmt)) return 0.0;
  return sqlite3_column_double(m_stmt, column);
}

QString CSqlite::GetTextAt(int column) const {
  if (!m_stmt || column < 0 || column >= sqlite3_column_count(m_stmt)) return {};
  // The files hold their texts in UTF-8: read so, the engine converts nothing and keeps no
  // second copy (half the cost of reading a large table's texts).
  const auto* text = sqlite3_column_text(m_stmt, column);
  if (!text) return {};
  return QString::fromUtf8(reinterpret_cast<const char*>(text),
                           sqlite3_column_bytes(m_stmt, column));
}

int CSqlite::GetTypeAt(int column) const {
  if (!m_stmt || column < 0 || column >= sqlite3_column_count(m_stmt)) return SQLITE_NULL;
  return sqlite3_column_type(m_stmt, column);
}

QUtf8StringView CSqlite::GetTextViewAt(int column) const {
  if (!m_stmt || column < 0 || column >= sqlite3_column_count(m_stmt)) return {};
  const auto* text = sqlite3_column_text(m_stmt, column);
  if (!text) return {};
  return QUtf8StringView(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, column));
}

QByteArray CSqlite::GetBlobAt(int column) const {
  if (!m_stmt || column < 0 || column >= sqlite3_column_count(m_stmt)) return {};
  const void* data = sqlite3_column_blob(m_stmt, column);
  if (!data) return {};
  return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column));
}

std::int64_t CSqlite::GetLastInsertId() const {
  return m_db ? sqlite3_last_insert_rowid(m_db) : -1;
}

int CSqlite::ChangedRows() const {
  return m_db ? sqlite3_changes(m_db) : -1;
}

bool CSqlite::InTransaction() const {
  return m_db != nullptr && sqlite3_get_autocommit(m_db) == 0;
}

namespace {

// The connections that a batch of this thread holds a transaction on.
thread_local std::vector<sqlite3*> t_batched;

}  // namespace

void CSqlite::MarkBatch(bool held) {
  if (!m_db) return;
  if (held) {
    t_batched.push_back(m_db);
    return;
  }
  const auto last = std::find(t_batched.rbegin(), t_batched.rend(), m_db);
  if (last != t_batched.rend()) t_batched.erase(std::next(last).base());
}

bool CSqlite::InBatch() const {
  return m_db != nullptr && std::find(t_batched.begin(), t_batched.end(), m_db) != t_batched.end();
}

QString CSqlite::GetErrorMessage() const {
  if (!m_db) return {};
  if (IsDiskFullCode(sqlite3_errcode(m_db))) return DiskFullText();
  return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db)));
}

bool CSqlite::CheckDiskFull() {
  m_diskFull = m_db && IsDiskFullCode(sqlite3_errcode(m_db));
  return m_diskFull;
}

// The tip goes to the main window as a posted message (its record freed by the window): this runs
// on worker threads too, which never create a window. At most one tip per second in the whole
// process.
void CSqlite::ReportDiskFull(const QString& tip) {
  if (!m_showTips) return;
  const std::int64_t now = Now();
  std::int64_t last = g_lastTipTime.load();
  do {
    if (now - last < 1) return;
  } while (!g_lastTipTime.compare_exchange_weak(last, now));
  PostTip(tip);
}

QString SqlPlaceholders(int n) {
  QString text;
  for (int i = 0; i < n; ++i)
    text += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
  return text;
}

QString CanonicalDatabasePath(const QString& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(
      std::filesystem::path(QFile::encodeName(path).toStdString()), error);
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return QFile::decodeName(
      QByteArray::fromStdString((error ? absolute.lexically_normal() : canonical).string()));
}
