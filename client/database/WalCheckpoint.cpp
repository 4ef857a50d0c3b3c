#include "WalCheckpoint.h"

#include <sqlcipher/sqlite3.h>

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// The engine's automatic checkpoint point, in journal pages.
constexpr int kAutomaticCheckpointPages = 1000;

std::atomic<int> g_waiting{0};

// What the process keeps per file (device and inode, so that two path texts of one file share
// it) for the file's life in the process: its checkpoint lock, and how many writers copy its
// journal themselves (WalCheckpointTurn).
struct FileCheckpoints {
  std::mutex mutex;
  std::atomic<int> ownCopiers{0};
};

FileCheckpoints& CheckpointsOf(sqlite3* db, const char* schema) {
  static std::mutex registry;
  static std::map<std::pair<dev_t, ino_t>, std::unique_ptr<FileCheckpoints>> files;
  std::pair<dev_t, ino_t> key{0, 0};
  const char* file = sqlite3_db_filename(db, schema);
  struct stat status {};
  if (file && *file && ::stat(file, &status) == 0) key = {status.st_dev, status.st_ino};
  std::lock_guard lock(registry);
  std::unique_ptr<FileCheckpoints>& checkpoints = files[key];
  if (!checkpoints) checkpoints = std::make_unique<FileCheckpoints>();
  return *checkpoints;
}

std::mutex& FileCheckpointMutex(sqlite3* db, const char* schema) {
  return CheckpointsOf(db, schema).mutex;
}

int Checkpoint(sqlite3* db, const char* schema) {
  return sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// The connection's hook after every commit in the write-ahead journal.
int AfterCommit(void*, sqlite3* db, const char* schema, int pages) {
  if (pages < kAutomaticCheckpointPages) return SQLITE_OK;
  FileCheckpoints& checkpoints = CheckpointsOf(db, schema);
  // A writer that copies the journal itself does it after its own commits.
  if (checkpoints.ownCopiers > 0) return SQLITE_OK;
  std::unique_lock lock(checkpoints.mutex, std::try_to_lock);
  // As the engine's own automatic checkpoint does, a failure here fails no commit.
  if (lock.owns_lock()) (void)Checkpoint(db, schema);
  return SQLITE_OK;
}

}  // namespace

void InstallWalCheckpoints(sqlite3* db) {
  sqlite3_wal_hook(db, AfterCommit, nullptr);
}

int CheckpointWal(sqlite3* db) {
  std::mutex& mutex = FileCheckpointMutex(db, "main");
  std::unique_lock lock(mutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    ++g_waiting;
    lock.lock();
    --g_waiting;
  }
  return Checkpoint(db, "main");
}

// The journal's pages of the holder's commits, as the engine counts them after each.
int WalCheckpointTurn::CountPages(void* turn, sqlite3*, const char*, int pages) {
  static_cast<WalCheckpointTurn*>(turn)->m_pages = pages;
  return SQLITE_OK;
}

WalCheckpointTurn::WalCheckpointTurn(sqlite3* db, int pages) : m_db(db), m_threshold(pages) {
  ++CheckpointsOf(m_db, "main").ownCopiers;
  sqlite3_wal_hook(m_db, CountPages, this);
}

WalCheckpointTurn::~WalCheckpointTurn() {
  InstallWalCheckpoints(m_db);
  --CheckpointsOf(m_db, "main").ownCopiers;
  // What the holder's last commits left is copied as any commit's would be.
  if (m_pages >= kAutomaticCheckpointPages) (void)CheckpointWal(m_db);
}

int WalCheckpointTurn::CopyIfDue() {
  if (m_pages < m_threshold) return SQLITE_OK;
  m_pages = 0;
  return CheckpointWal(m_db);
}

int ThreadsWaitingForCheckpoints() {
  return g_waiting.load();
}
