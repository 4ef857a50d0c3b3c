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

// The checkpoint lock of the file a connection has open: one per file (device and inode, so
// that two path texts of one file share it), kept for the process's life.
std::mutex& FileCheckpointMutex(sqlite3* db, const char* schema) {
  static std::mutex registry;
  static std::map<std::pair<dev_t, ino_t>, std::unique_ptr<std::mutex>> mutexes;
  std::pair<dev_t, ino_t> key{0, 0};
  const char* file = sqlite3_db_filename(db, schema);
  struct stat status {};
  if (file && *file && ::stat(file, &status) == 0) key = {status.st_dev, status.st_ino};
  std::lock_guard lock(registry);
  std::unique_ptr<std::mutex>& mutex = mutexes[key];
  if (!mutex) mutex = std::make_unique<std::mutex>();
  return *mutex;
}

int Checkpoint(sqlite3* db, const char* schema) {
  return sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// The connection's hook after every commit in the write-ahead journal.
int AfterCommit(void*, sqlite3* db, const char* schema, int pages) {
  if (pages < kAutomaticCheckpointPages) return SQLITE_OK;
  std::unique_lock lock(FileCheckpointMutex(db, schema), std::try_to_lock);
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

int ThreadsWaitingForCheckpoints() {
  return g_waiting.load();
}
