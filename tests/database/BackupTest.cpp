// The daily healthy copy.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "DatabaseBackup.h"
#include "DatabaseTestSupport.h"
#include "Sqlite.h"

namespace {

// Each test sets the time through m_now and opens the database, which may queue a check on the
// worker thread. Outcomes are collected under m_mutex because they are written on that worker and
// read by the test.
class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Due times are counted in this test clock, so a day passes by assigning a number. It must be
    // in place before the first open below, which fixes the time the first check falls due.
    SetBackupClock([this] { return m_now.load(); });
    QDir().mkpath(m_folder.path(QStringLiteral("kivuser/alice")));
    CSqlite db;
    ASSERT_EQ(db.Open(m_path), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT)")), 0);
    // 200 rows of 200 characters are about 40,000 bytes of text, which spreads the file over
    // several pages; the damage test needs that.
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO t (s) VALUES (?)"),
                           {QString(200, QLatin1Char('a' + i % 26))}),
                0);
    }
  }

  // Sets the clock before opening, since the open compares that time with the due time. The
  // connection is gone on return, but a queued check may still be running.
  int OpenAt(std::int64_t now) {
    m_now = now;
    CSqlite db;
    return db.Open(m_path);
  }

  // Opens at now and waits for the check that the open queued.
  int OpenAndWaitAt(std::int64_t now) {
    const int rc = OpenAt(now);
    WaitForDatabaseBackups();
    return rc;
  }

  // 3000 more rows: enough pages for several copy steps.
  void AddRowsForSeveralCopySteps() {
    // 3000 rows of 300 characters add about 900,000 bytes. The hook after a copy step can then
    // stop or pause a copy that is still under way.
    CSqlite db;
    ASSERT_EQ(db.Open(m_path), 0);
    for (int i = 0; i < 3000; ++i)
      ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO t (s) VALUES (?)"), {QString(300, u'b')}),
                0);
  }

  // A missing copy also reads as empty, so a test that compares two readings first asserts that
  // the earlier one has content.
  QByteArray CopyBytes() const {
    QFile copy(m_copy);
    return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
  }

  // Records the outcome of every check on the worker.
  void RecordOutcomes(BackupHooks hooks = {}) {
    hooks.afterCheck = [this](const QString&, BackupOutcome outcome) {
      std::lock_guard lock(m_mutex);
      m_outcomes.push_back(outcome);
    };
    SetBackupHooks(std::move(hooks));
  }
  std::vector<BackupOutcome> Outcomes() {
    // The lock covers the copying of the vector into the return value; the caller then reads its
    // own copy.
    std::lock_guard lock(m_mutex);
    return m_outcomes;
  }

  std::atomic<std::int64_t> m_now{1'000'000};
  std::mutex m_mutex;
  std::vector<BackupOutcome> m_outcomes;
  // Has to stand before the two paths: members are initialised in the order of declaration, and
  // both paths are built from this folder.
  DatabaseTestFolder m_folder;
  QString m_path = m_folder.path(QStringLiteral("kivuser/alice/note.db"));
  QString m_copy = m_folder.path(QStringLiteral("kivuser/alice/dbbackup/note.db"));
};

TEST_F(BackupTest, CopyIsTakenWhenDue) {
  // SetUp opened the file at 1,000,000: the first check falls due 360 seconds later.
  EXPECT_EQ(OpenAndWaitAt(1'000'359), 0);
  EXPECT_FALSE(QFile::exists(m_copy));
  EXPECT_EQ(OpenAndWaitAt(1'000'360), 0);
  ASSERT_TRUE(QFile::exists(m_copy));
  // The copy is encrypted like a database that needs its key, not written out as plain SQLite.
  EXPECT_FALSE(ReadsWithoutKey(m_copy));
  EXPECT_EQ(QueryColumn(m_copy, QStringLiteral("SELECT count(*) FROM t")),
            QStringList{QStringLiteral("200")});

  // The next check comes a day after that one.
  QFile::remove(m_copy);
  // The day counts from the check at 1,000,360, not from the first open; one second less than
  // 86,400 still does nothing.
  EXPECT_EQ(OpenAndWaitAt(1'000'360 + 86'399), 0);
  EXPECT_FALSE(QFile::exists(m_copy));
  EXPECT_EQ(OpenAndWaitAt(1'000'360 + 86'400), 0);
  EXPECT_TRUE(QFile::exists(m_copy));
}

TEST_F(BackupTest, DamagedFileNeverReplacesTheGoodCopy) {
  EXPECT_EQ(OpenAndWaitAt(1'000'360), 0);
  const QByteArray good = CopyBytes();
  ASSERT_FALSE(good.isEmpty());

  // Damage a page in the middle of the file (the first page, which the open reads, stays).
  QFile file(m_path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Half of more than 8192 bytes lies beyond byte 4096, SQLite's default page size, so the write
  // below misses the first page.
  ASSERT_GT(file.size(), 8192);
  file.seek(file.size() / 2);
  file.write(QByteArray(512, '\x5a'));
  file.close();

  const std::atomic<bool> noStop{false};
  // Calls the check directly on this thread, with no clock or queue involved. The stop flag stays
  // false, so the outcome can only come from the state of the file.
  EXPECT_EQ(CheckAndCopyDatabase(m_path, noStop), BackupOutcome::Unhealthy);
  EXPECT_EQ(CopyBytes(), good);
}

TEST_F(BackupTest, FilesOutsideTheUserFoldersAreCheckedButNotCopied) {
  const QString login = m_folder.path(QStringLiteral("database/login.db"));
  QDir().mkpath(m_folder.path(QStringLiteral("database")));
  m_now = 1'000'000;
  // The first call for a path only notes the time and reports that nothing is due; 360 seconds
  // later the same call queues a check.
  EXPECT_FALSE(BackupDatabaseIfDue(login));  // first sight
  {
    CSqlite db;
    ASSERT_EQ(db.Open(login), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE loginuser (id INTEGER PRIMARY KEY)")), 0);
  }
  RecordOutcomes();
  m_now = 1'000'360;
  EXPECT_TRUE(BackupDatabaseIfDue(login));
  WaitForDatabaseBackups();
  EXPECT_EQ(Outcomes(), std::vector{BackupOutcome::Checked});
  EXPECT_FALSE(QFile::exists(m_folder.path(QStringLiteral("database/dbbackup/login.db"))));
}

TEST_F(BackupTest, OpenReturnsBeforeTheCheckRunsOnTheWorker) {
  // The two semaphores fix the order: started tells the test that the check has begun, release
  // holds the check until the test has looked at the folder.
  std::binary_semaphore started{0};
  std::binary_semaphore release{0};
  std::atomic<bool> openReturned{false};
  std::atomic<bool> releasedInTime{false};
  std::thread::id checkThread;
  BackupHooks hooks;
  hooks.beforeCheck = [&](const QString&) {
    checkThread = std::this_thread::get_id();
    started.release();
    // A check run inside the open would wait here for a release that never comes.
    releasedInTime = release.try_acquire_for(std::chrono::seconds(30));
  };
  RecordOutcomes(std::move(hooks));

  EXPECT_EQ(OpenAt(1'000'360), 0);
  openReturned = true;
  started.acquire();
  // The worker is still held in beforeCheck here, so no copy can exist yet.
  EXPECT_FALSE(QFile::exists(m_copy));
  release.release();
  WaitForDatabaseBackups();

  EXPECT_TRUE(releasedInTime);
  // Reading checkThread is free of a race: the worker wrote it before releasing started, which
  // this thread has acquired.
  EXPECT_NE(checkThread, std::this_thread::get_id());
  EXPECT_EQ(Outcomes(), std::vector{BackupOutcome::Copied});
  EXPECT_EQ(QueryColumn(m_copy, QStringLiteral("SELECT count(*) FROM t")),
            QStringList{QStringLiteral("200")});
  EXPECT_EQ(QueryColumn(m_copy, QStringLiteral("PRAGMA quick_check")),
            QStringList{QStringLiteral("ok")});
}

TEST_F(BackupTest, StoppedCopyLeavesTheFileAndThePreviousCopy) {
  EXPECT_EQ(OpenAndWaitAt(1'000'360), 0);
  const QByteArray previous = CopyBytes();
  ASSERT_FALSE(previous.isEmpty());
  AddRowsForSeveralCopySteps();

  std::binary_semaphore midCopy{0};
  BackupHooks hooks;
  // Blocks the worker after a copy step until the flag changes from false, so the stop reliably
  // arrives in the middle of the copy.
  hooks.afterCopyStep = [&](const std::atomic<bool>& stop) {
    midCopy.release();
    stop.wait(false);  // until StopDatabaseBackups
  };
  RecordOutcomes(std::move(hooks));
  EXPECT_EQ(OpenAt(1'000'360 + 86'400), 0);
  // Waits until at least one step is done. Stopping earlier would test a copy that had not begun.
  midCopy.acquire();
  StopDatabaseBackups();

  // Read straight after the stop, with no further wait, so StopDatabaseBackups must not return
  // before the worker has reported.
  EXPECT_EQ(Outcomes(), std::vector{BackupOutcome::Interrupted});
  EXPECT_EQ(CopyBytes(), previous);
  EXPECT_FALSE(QFile::exists(m_copy + QStringLiteral(".tmp")));
  // The 200 rows from SetUp and the 3000 added later: the interrupted copy has not touched the
  // source.
  EXPECT_EQ(QueryColumn(m_path, QStringLiteral("SELECT count(*) FROM t")),
            QStringList{QStringLiteral("3200")});
  EXPECT_EQ(QueryColumn(m_path, QStringLiteral("PRAGMA quick_check")),
            QStringList{QStringLiteral("ok")});
}

TEST_F(BackupTest, FailedCopyKeepsThePreviousCopy) {
  EXPECT_EQ(OpenAndWaitAt(1'000'360), 0);
  const QByteArray previous = CopyBytes();
  ASSERT_FALSE(previous.isEmpty());
  // The temporary copy cannot be made: a folder holds its name.
  ASSERT_TRUE(QDir().mkpath(m_copy + QStringLiteral(".tmp")));
  RecordOutcomes();
  EXPECT_EQ(OpenAndWaitAt(1'000'360 + 86'400), 0);
  // The check itself passed and only the writing failed, which is a different outcome from an
  // unhealthy file.
  EXPECT_EQ(Outcomes(), std::vector{BackupOutcome::CopyFailed});
  EXPECT_EQ(CopyBytes(), previous);
  EXPECT_EQ(QueryColumn(m_path, QStringLiteral("SELECT count(*) FROM t")),
            QStringList{QStringLiteral("200")});
}

TEST_F(BackupTest, OtherConnectionsWriteDuringTheCopy) {
  // The copy holds the file's lock only within a step: a writer gets through between steps,
  // and the copy starts again and ends with the file as it is then.
  std::binary_semaphore midCopy{0};
  // The worker waits on this one until the row is in, so the write falls between two copy steps.
  std::binary_semaphore written{0};
  AddRowsForSeveralCopySteps();
  std::atomic<bool> once{false};
  BackupHooks hooks;
  hooks.afterCopyStep = [&](const std::atomic<bool>&) {
    // Pauses after the first step only. The semaphore written is released once, so a second wait
    // here would hold the worker for good.
    if (once.exchange(true)) return;
    midCopy.release();
    written.acquire();
  };
  RecordOutcomes(std::move(hooks));
  EXPECT_EQ(OpenAt(1'000'360), 0);
  midCopy.acquire();
  {
    CSqlite db;
    ASSERT_EQ(db.Open(m_path), 0);
    // Must succeed while the copy is half done; a lock held across steps would make it fail.
    EXPECT_EQ(db.Execute(QStringLiteral("INSERT INTO t (s) VALUES ('late')")), 0);
  }
  written.release();
  WaitForDatabaseBackups();
  EXPECT_EQ(Outcomes(), std::vector{BackupOutcome::Copied});
  // 200 rows from SetUp, 3000 added and the late one: the copy holds the row written after its
  // first step.
  EXPECT_EQ(QueryColumn(m_copy, QStringLiteral("SELECT count(*) FROM t")),
            QStringList{QStringLiteral("3201")});
  EXPECT_EQ(QueryColumn(m_copy, QStringLiteral("PRAGMA quick_check")),
            QStringList{QStringLiteral("ok")});
}

}  // namespace
