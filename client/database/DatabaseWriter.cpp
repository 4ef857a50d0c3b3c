#include "DatabaseWriter.h"

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <utility>

#include "SearchIndexDeferral.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "StatementSupport.h"

namespace {

// The writer's page cache, as large as a shared handle's: the pages of the tables and indexes
// a burst appends to stay decrypted from one batch to the next.
constexpr int kCacheKib = 32768;
// A batch that met the file locked by another connection or process (beyond the connection's
// busy timeout) is written again after this pause, until it is written; once the writer stops,
// for this many attempts in all.
constexpr std::chrono::milliseconds kPauseBeforeAgain(100);
constexpr int kAttemptsWhenStopping = 3;

// The engine's code names another connection's lock.
bool IsLocked(int code) {
  return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

}  // namespace

DatabaseWriter::DatabaseWriter(QString path, SearchIndex index)
    : m_path(std::move(path)), m_index(index), m_db(std::make_unique<CSqlite>()) {
  // Opened here, on the thread that makes the writer (it may hold the shared handles' lock,
  // which an open takes).
  m_opened = m_db->OpenOwnConnection(m_path);
  if (m_opened != 0) {
    LogSqlError(QStringLiteral("the writer of %1 could not open it: %2").arg(m_path).arg(m_opened));
  } else {
    (void)m_db->Execute(QStringLiteral("PRAGMA cache_size = -%1;").arg(kCacheKib));
  }
  m_thread = std::thread([this] { Run(); });
}

DatabaseWriter::~DatabaseWriter() {
  {
    std::lock_guard lock(m_mutex);
    if (!m_gathered.empty()) m_waiting.push_back(std::exchange(m_gathered, {}));
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void DatabaseWriter::BeginBatch() {
  std::lock_guard lock(m_mutex);
  if (m_gatherer != std::this_thread::get_id()) HandOverLocked();
  m_gatherer = std::this_thread::get_id();
}

void DatabaseWriter::EndBatch() {
  {
    std::lock_guard lock(m_mutex);
    if (m_gatherer != std::this_thread::get_id()) return;
    HandOverLocked();
    m_gatherer = {};
  }
  m_wake.notify_all();
}

bool DatabaseWriter::Gathering() const {
  std::lock_guard lock(m_mutex);
  return m_gatherer == std::this_thread::get_id();
}

void DatabaseWriter::Post(Write write) {
  {
    std::lock_guard lock(m_mutex);
    if (m_gatherer == std::this_thread::get_id()) {
      m_gathered.push_back(std::move(write));
      return;
    }
    // Alone, behind the batches handed over before it.
    m_waiting.push_back({});
    m_waiting.back().push_back(std::move(write));
  }
  m_wake.notify_all();
}

void DatabaseWriter::Drain() {
  if (std::this_thread::get_id() == m_thread.get_id()) return;
  std::unique_lock lock(m_mutex);
  if (m_gatherer == std::this_thread::get_id() && !m_gathered.empty()) {
    HandOverLocked();
    m_wake.notify_all();
  }
  m_written.wait(lock, [this] { return m_waiting.empty() && !m_writing; });
}

bool DatabaseWriter::Idle() const {
  std::lock_guard lock(m_mutex);
  return m_waiting.empty() && !m_writing && m_gathered.empty();
}

std::size_t DatabaseWriter::RolledBack() const {
  std::lock_guard lock(m_mutex);
  return m_rolledBack;
}

std::size_t DatabaseWriter::WrittenAgain() const {
  std::lock_guard lock(m_mutex);
  return m_writtenAgain;
}

void DatabaseWriter::HandOverLocked() {
  if (!m_gathered.empty()) m_waiting.push_back(std::exchange(m_gathered, {}));
}

void DatabaseWriter::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
    if (m_waiting.empty()) break;
    // The batches that waited meanwhile go in one transaction: a writer that fell behind
    // commits less often.
    std::vector<Write> writes = std::move(m_waiting.front());
    for (std::size_t i = 1; i < m_waiting.size(); ++i)
      std::move(m_waiting[i].begin(), m_waiting[i].end(), std::back_inserter(writes));
    m_waiting.clear();
    m_writing = true;
    lock.unlock();
    WriteBatch(*m_db, writes);
    lock.lock();
    m_writing = false;
    if (m_waiting.empty()) m_written.notify_all();
  }
  m_written.notify_all();
}

DatabaseWriter::Attempt DatabaseWriter::TryBatch(CSqlite& db, const std::vector<Write>& batch,
                                                 std::vector<bool>& failedAlone, int& cause) {
  failedAlone.assign(batch.size(), false);
  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) {
    cause = transaction.Error();
    return IsLocked(cause) ? Attempt::Locked : Attempt::RolledBack;
  }
  // Transactions of the writes are savepoints of the batch's.
  db.MarkBatch(true);
  std::optional<SearchIndexDeferral> deferral;
  if (m_index == SearchIndex::Deferred) deferral.emplace(db);
  bool lost = false;
  for (std::size_t i = 0; i < batch.size() && !lost; ++i) {
    failedAlone[i] = !batch[i].write(db);
    // A write whose failure made the engine roll the whole transaction back: the later writes
    // would each commit alone, so the batch ends here and none of its writes stands.
    lost = !db.InTransaction();
    if (lost) cause = sqlite3_extended_errcode(db.Handle());
  }
  if (deferral && !lost) (void)deferral->Finish();
  db.MarkBatch(false);
  if (!lost && transaction.Commit()) return Attempt::Committed;
  if (!lost) cause = transaction.Error();
  return IsLocked(cause) ? Attempt::Locked : Attempt::RolledBack;
}

bool DatabaseWriter::WaitToWriteAgain(int attempts) {
  std::unique_lock lock(m_mutex);
  if (m_stop && attempts >= kAttemptsWhenStopping) return false;
  ++m_writtenAgain;
  m_wake.wait_for(lock, kPauseBeforeAgain, [this] { return m_stop; });
  return true;
}

void DatabaseWriter::WriteBatch(CSqlite& db, const std::vector<Write>& batch) {
  // The writes that failed on their own in the batch's last attempt.
  std::vector<bool> failedAlone(batch.size(), false);
  Attempt attempt = Attempt::RolledBack;
  if (m_opened == 0) {
    int cause = 0;
    for (int attempts = 1;; ++attempts) {
      attempt = TryBatch(db, batch, failedAlone, cause);
      if (attempt != Attempt::Locked) break;
      if (attempts == 1) {
        LogSqlError(QStringLiteral("the writes of a batch to %1 met the file locked (%2): they are "
                                   "written again")
                        .arg(m_path, QString::fromUtf8(sqlite3_errstr(cause))));
      }
      if (!WaitToWriteAgain(attempts)) break;
    }
    if (attempt != Attempt::Committed) {
      LogSqlError(QStringLiteral("the writes of a batch to %1 were not committed: %2")
                      .arg(m_path, QString::fromUtf8(sqlite3_errstr(cause))));
    }
    // The rows left for the index, as kept or rolled back with the batch.
    if (m_index == SearchIndex::Deferred) RecountWaitingRows(db);
  }
  const bool committed = attempt == Attempt::Committed;
  if (!committed) {
    std::lock_guard lock(m_mutex);
    ++m_rolledBack;
  }
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const std::function<void()>& then =
        committed && !failedAlone[i] ? batch[i].committed : batch[i].failed;
    if (then) then();
  }
}
