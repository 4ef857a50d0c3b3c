// The service keeps every message in its directory before it relays it, on the thread that
// relays: a kept message waits for no disk (no sync of any file), and what was kept survives a
// kill -9 of the service. The syncs are counted by a file layer put between SQLite and the
// system's files.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <string>

#include "Directory.h"
#include "MessageStore.h"
#include "StandinProcess.h"

namespace {

constexpr std::uint32_t kAlice = 1001;

// SQLite's default file layer with every sync counted: each file opened through it holds the
// real layer's file right behind its own head.
class CountedSyncs {
 public:
  CountedSyncs() {
    m_real = sqlite3_vfs_find(nullptr);
    s_real = m_real;
    m_layer = *m_real;
    m_layer.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
    m_layer.zName = "counted-syncs";
    m_layer.pNext = nullptr;
    m_layer.xOpen = Open;
    m_layer.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) {
      return s_real->xDelete(s_real, name, syncDir);
    };
    m_layer.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
      return s_real->xAccess(s_real, name, flags, out);
    };
    m_layer.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
      return s_real->xFullPathname(s_real, name, size, out);
    };
    sqlite3_vfs_register(&m_layer, 1);
  }
  ~CountedSyncs() {
    sqlite3_vfs_unregister(&m_layer);
    sqlite3_vfs_register(m_real, 1);
  }
  CountedSyncs(const CountedSyncs&) = delete;
  CountedSyncs& operator=(const CountedSyncs&) = delete;

  static int Count() { return s_syncs.load(); }

 private:
  struct File {
    sqlite3_file head;
    sqlite3_file* real;
  };
  static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
    auto* own = reinterpret_cast<File*>(file);
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    const int rc = s_real->xOpen(s_real, name, own->real, flags, out);
    if (rc == SQLITE_OK && own->real->pMethods) {
      Methods(own->real->pMethods->iVersion);
      own->head.pMethods = &s_methods;
    } else {
      own->head.pMethods = nullptr;
    }
    return rc;
  }

  // Every call goes to the real file's; a sync is counted first.
  static void Methods(int version) {
    s_methods.iVersion = version;
    s_methods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
    s_methods.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
      return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
    };
    s_methods.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
      return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
    };
    s_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      return Real(f)->pMethods->xTruncate(Real(f), size);
    };
    s_methods.xSync = [](sqlite3_file* f, int flags) {
      ++s_syncs;
      return Real(f)->pMethods->xSync(Real(f), flags);
    };
    s_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      return Real(f)->pMethods->xFileSize(Real(f), size);
    };
    s_methods.xLock = [](sqlite3_file* f, int lock) {
      return Real(f)->pMethods->xLock(Real(f), lock);
    };
    s_methods.xUnlock = [](sqlite3_file* f, int lock) {
      return Real(f)->pMethods->xUnlock(Real(f), lock);
    };
    s_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    };
    s_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    };
    s_methods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    s_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    s_methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    };
    s_methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    };
    s_methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    s_methods.xShmUnmap = [](sqlite3_file* f, int remove) {
      return Real(f)->pMethods->xShmUnmap(Real(f), remove);
    };
    s_methods.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
      return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
    };
    s_methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
      return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
    };
  }

  sqlite3_vfs* m_real = nullptr;
  sqlite3_vfs m_layer{};
  static inline sqlite3_vfs* s_real = nullptr;
  static inline sqlite3_io_methods s_methods{};
  static inline std::atomic<int> s_syncs{0};
};

StoredMessage Message(std::uint64_t id) {
  return {id, 1, 0, 1700000000, {0, 0, 0, 1, static_cast<std::uint8_t>(id)}};
}

}  // namespace

// Fifty messages kept one by one (each its own commit, as the relay keeps them) sync no file,
// and are all kept, in order.
TEST(DirectoryDiskWaitsTest, KeepingAMessageWaitsForNoDisk) {
  QTemporaryDir folder;
  CountedSyncs syncs;
  const std::unique_ptr<Directory> directory =
      Directory::Open(folder.filePath(QStringLiteral("directory.db")).toStdString(), "");
  MessageStore store(*directory);
  const int before = CountedSyncs::Count();
  for (std::uint64_t id = 1; id <= 50; ++id)
    store.Keep(kAlice, Message(id));
  EXPECT_EQ(CountedSyncs::Count() - before, 0);
  const std::vector<StoredMessage> kept = store.Since(kAlice, 0);
  ASSERT_EQ(kept.size(), 50u);
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(kept[i].messageId, i + 1);
}

// The service killed at once after it kept the demo's three waiting messages: a new start of
// the directory finds them.
TEST(DirectoryDiskWaitsTest, KeptMessagesSurviveAKillOfTheService) {
  QTemporaryDir folder;
  const std::string path = folder.filePath(QStringLiteral("directory.db")).toStdString();
  {
    StandinProcess service(path, {"--demo-messages", "1"});
    ASSERT_TRUE(service.Started());
    ASSERT_EQ(::kill(service.Pid(), SIGKILL), 0);
    const int status = service.Stop();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
  }
  const std::unique_ptr<Directory> directory = Directory::Open(path, "");
  EXPECT_EQ(MessageStore(*directory).Since(kAlice, 0).size(), 3u);
}
