// The contact list's checkpoint after the write of a whole organisation, while another
// connection of the program is copying the same file's journal.

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "ContactTableWrite.h"
#include "Log.h"
#include "SignedInAccount.h"
#include "Sqlite.h"
#include "TestSupport.h"
#include "UserFolders.h"
#include "WalCheckpoint.h"

namespace {

// The default file system of the engine with one difference: while armed, the first write to a
// main database file (in the write-ahead journal's mode only a checkpoint writes there) waits
// until released, so that a checkpoint stays in the middle of its copy as long as a test needs.
class HeldCheckpointFileSystem {
 public:
  HeldCheckpointFileSystem() {
    s_self = this;
    m_base = sqlite3_vfs_find(nullptr);
    m_vfs = *m_base;
    m_vfs.zName = "held-checkpoint";
    m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_base->szOsFile;
    m_vfs.xOpen = &Open;
    sqlite3_vfs_register(&m_vfs, 1);
  }
  ~HeldCheckpointFileSystem() {
    Release();
    sqlite3_vfs_register(m_base, 1);
    sqlite3_vfs_unregister(&m_vfs);
    s_self = nullptr;
  }

  void Arm() {
    std::lock_guard lock(m_mutex);
    m_armed = true;
  }
  bool WaitUntilHeld() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_held; });
  }
  void Release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool mainDatabase;
  };

  static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* own = reinterpret_cast<File*>(file);
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    own->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = s_self->m_base->xOpen(s_self->m_base, name, own->real, flags, outFlags);
    if (rc != SQLITE_OK || !own->real->pMethods) {
      own->base.pMethods = nullptr;
      return rc;
    }
    static std::once_flag once;
    std::call_once(once, [&] {
      s_methods = *own->real->pMethods;
      s_methods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
      s_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        return Real(f)->pMethods->xRead(Real(f), b, n, o);
      };
      s_methods.xWrite = &Write;
      s_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        return Real(f)->pMethods->xTruncate(Real(f), size);
      };
      s_methods.xSync = [](sqlite3_file* f, int flags) {
        return Real(f)->pMethods->xSync(Real(f), flags);
      };
      s_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
      };
      s_methods.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
      s_methods.xUnlock = [](sqlite3_file* f, int l) {
        return Real(f)->pMethods->xUnlock(Real(f), l);
      };
      s_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
      };
      s_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
      };
      s_methods.xSectorSize = [](sqlite3_file* f) {
        return Real(f)->pMethods->xSectorSize(Real(f));
      };
      s_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
      };
      s_methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                             void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
      };
      s_methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
      };
      s_methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
      s_methods.xShmUnmap = [](sqlite3_file* f, int remove) {
        return Real(f)->pMethods->xShmUnmap(Real(f), remove);
      };
      s_methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), o, n, out);
      };
      s_methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
        return Real(f)->pMethods->xUnfetch(Real(f), o, p);
      };
    });
    own->base.pMethods = &s_methods;
    return rc;
  }

  static int Write(sqlite3_file* file, const void* bytes, int n, sqlite3_int64 offset) {
    if (reinterpret_cast<File*>(file)->mainDatabase) s_self->HoldIfArmed();
    return Real(file)->pMethods->xWrite(Real(file), bytes, n, offset);
  }

  void HoldIfArmed() {
    std::unique_lock lock(m_mutex);
    if (!m_armed) return;
    m_armed = false;
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_released; });
  }

  static inline HeldCheckpointFileSystem* s_self = nullptr;
  static inline sqlite3_io_methods s_methods{};
  sqlite3_vfs* m_base = nullptr;
  sqlite3_vfs m_vfs{};
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_armed = false;
  bool m_held = false;
  bool m_released = false;
};

ContactUpdateRecord Person(std::int32_t id) {
  ContactUpdateRecord row;
  row.nId = id;
  row.nParentId = 1;
  row.nType = 2;
  row.strAccount = QStringLiteral("p%1@demo.pelquardo").arg(id);
  row.strName = QStringLiteral("P%1").arg(id);
  row.strFullName = QStringLiteral("Person %1").arg(id);
  row.strEmail = row.strAccount;
  row.strMobile = QStringLiteral("1380000%1").arg(id, 4, 10, QLatin1Char('0'));
  row.nUpdateTime = 1700000000;
  return row;
}

// The organisation's first write of `persons` persons into the main database, once its shared
// handle is open and keeps the file in the write-ahead journal; empty when it did not open.
std::optional<ContactTableWrite> PersonsWrite(int persons) {
  ContactTableWrite write;
  write.path = UserFolders::MainDbPath();
  {
    CSqlite db;
    if (db.Open(write.path) != 0) return std::nullopt;
  }
  write.batches.emplace_back();
  for (int i = 0; i < persons; ++i)
    write.batches.back().push_back(Person(10000 + i));
  return write;
}

QString ReadLog(const QString& folder) {
  QFile file(folder + QStringLiteral("/exe_log.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll().mid(2);  // after the byte-order mark
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

}  // namespace

// The first sign-in to an organisation of 5,000 persons: the contact list's worker commits
// the whole table and then copies the journal into the file while another connection of the
// program copies it too (as a writer that copies its own journal does; held in the middle
// here). The worker's copy waits for the other instead of failing with "database is locked",
// and the rows reach the file.
TEST(ContactTableCheckpoint, TheOrganisationsCheckpointWaitsForAnotherConnectionsCopy) {
  constexpr int kPersons = 5000;
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  OpenLogFile();
  CSqlite::CloseSharedHandles();
  HeldCheckpointFileSystem files;
  std::optional<ContactTableWrite> made = PersonsWrite(kPersons);
  ASSERT_TRUE(made);
  ContactTableWrite& write = *made;
  const QString path = write.path;

  // Another commit of the program, then its copy of the journal.
  std::thread other;
  const auto commitOnSharedHandle = [&] {
    CSqlite db;
    ASSERT_EQ(db.Open(path), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("BEGIN")), 0);
    const QString text(2000, u'm');
    for (int i = 0; i < 3000; ++i) {
      ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO singlelog (sender,content) VALUES (?,?)"),
                           {i, text}),
                0);
    }
    ASSERT_EQ(db.Execute(QStringLiteral("COMMIT")), 0);
    ASSERT_EQ(CheckpointWal(db.Handle()), SQLITE_OK);
  };
  std::atomic<bool> done{false};
  std::size_t persons = 0;
  bool written = false;
  std::thread worker([&] {
    WriteContactTable(std::move(write), [&](ContactTableWrite result) {
      written = result.written;
      persons = result.persons.size();
      files.Arm();
      other = std::thread(commitOnSharedHandle);
      files.WaitUntilHeld();
    });
    done = true;
  });
  EXPECT_TRUE(files.WaitUntilHeld());
  EXPECT_TRUE(WaitUntil([&] { return done || ThreadsWaitingForCheckpoints() > 0; }, 60000));
  files.Release();
  worker.join();
  other.join();
  CloseLogFile();

  EXPECT_TRUE(written);
  EXPECT_EQ(persons, std::size_t{kPersons});
  const QString log = ReadLog(UserFolders::UserFolder());
  EXPECT_FALSE(log.contains(QStringLiteral("checkpoint"))) << log.toStdString();
  EXPECT_EQ(SignedInAccount::QueryInt(path, QStringLiteral("SELECT count(*) FROM contact WHERE "
                                                           "type=2 AND id>=10000")),
            kPersons);
  CSqlite::CloseSharedHandles();
}

// While the contact list's worker holds its written pages in the journal until the hand-over,
// a commit of another connection (the user-interface thread's next write) copies none of them,
// though the journal is past the automatic copy's point: the worker copies them after the
// hand-over, on its own thread.
TEST(ContactTableCheckpoint, AnotherConnectionsCommitLeavesTheWritersPagesToTheWriter) {
  constexpr int kPersons = 20000;  // past the automatic copy's point of 1,000 pages
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  CSqlite::CloseSharedHandles();
  std::optional<ContactTableWrite> made = PersonsWrite(kPersons);
  ASSERT_TRUE(made);
  ContactTableWrite& write = *made;
  const QString path = write.path;

  qint64 before = -1;
  qint64 afterOtherCommit = -1;
  WriteContactTable(std::move(write), [&](ContactTableWrite result) {
    ASSERT_TRUE(result.written);
    before = QFileInfo(path).size();
    CSqlite db;
    ASSERT_EQ(db.Open(path), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO singlelog (sender,content) VALUES (?,?)"),
                         {1, QStringLiteral("hello")}),
              0);
    afterOtherCommit = QFileInfo(path).size();
  });
  ASSERT_GT(before, 0);
  EXPECT_EQ(afterOtherCommit, before);        // nothing copied by the other's commit
  EXPECT_GT(QFileInfo(path).size(), before);  // the worker's copy
  EXPECT_EQ(SignedInAccount::QueryInt(path, QStringLiteral("SELECT count(*) FROM contact WHERE "
                                                           "type=2 AND id>=10000")),
            kPersons);
  CSqlite::CloseSharedHandles();
}
