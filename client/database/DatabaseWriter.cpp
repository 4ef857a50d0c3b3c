#include "DatabaseWriter.h"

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

void DatabaseWriter::WriteBatch(CSqlite& db, const std::vector<Write>& batch) {
  // The writes whose failure was reported already.
  std::vector<bool> reported(batch.size(), false);
  bool committed = false;
  if (m_opened == 0) {
    SqlTransaction transaction(db);
    if (transaction.IsOpen()) {
      // Transactions of the writes are savepoints of the batch's.
      db.MarkBatch(true);
      std::optional<SearchIndexDeferral> deferral;
      if (m_index == SearchIndex::Deferred) deferral.emplace(db);
      for (std::size_t i = 0; i < batch.size(); ++i) {
        if (batch[i].write(db)) continue;
        reported[i] = true;
        if (batch[i].failed) batch[i].failed();
      }
      if (deferral) (void)deferral->Finish();
      db.MarkBatch(false);
      committed = transaction.Commit();
    }
    if (!committed) {
      LogSqlError(QStringLiteral("the writes of a batch to %1 were not committed: %2")
                      .arg(m_path, db.GetErrorMessage()));
    }
    // The rows left for the index, as kept or rolled back with the batch.
    if (m_index == SearchIndex::Deferred) RecountWaitingRows(db);
  }
  if (!committed) {
    std::lock_guard lock(m_mutex);
    ++m_rolledBack;
  }
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const std::function<void()>& then = committed ? batch[i].committed : batch[i].failed;
    if (then && !reported[i]) then();
  }
}
