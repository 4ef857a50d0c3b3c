// The shared handles of the signed-in user's main and message-box databases.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <set>
#include <thread>

#include "DatabaseTestSupport.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

class SharedHandleTest : public AliceFoldersTest {
 protected:

  DatabaseTestFolder m_folder;
};

TEST_F(SharedHandleTest, MainDatabaseKeepsOneHandleReachedByAnySpelling) {
  sqlite3* first = nullptr;
  {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    EXPECT_TRUE(db.IsShared());
    first = db.Handle();
  }  // closing leaves the shared handle open
  CSqlite again;
  ASSERT_EQ(again.Open(UserFolders::UserFolder() + QStringLiteral("/../alice/./kiv_new.db")), 0);
  EXPECT_EQ(again.Handle(), first);
  again.Close();

  CSqlite msgbox;
  ASSERT_EQ(msgbox.Open(UserFolders::MsgboxDbPath()), 0);
  EXPECT_TRUE(msgbox.IsShared());
  EXPECT_NE(msgbox.Handle(), first);
}

TEST_F(SharedHandleTest, SharedFilesWriteThroughTheWriteAheadJournalAndKeepWhatWasCommitted) {
  const auto journalMode = [](const QString& path) {
    CSqlite db;
    if (db.Open(path) != 0 || db.ExecuteQuery(QStringLiteral("PRAGMA journal_mode")) != 0 ||
        db.NextRow() != 0)
      return QString();
    return db.GetTextAt(0);
  };
  const QString other = m_folder.path(QStringLiteral("kivuser/bob/kiv_new.db"));
  QDir().mkpath(QFileInfo(other).absolutePath());
  EXPECT_EQ(journalMode(UserFolders::MainDbPath()), QStringLiteral("wal"));
  EXPECT_EQ(journalMode(UserFolders::MsgboxDbPath()), QStringLiteral("wal"));
  EXPECT_EQ(journalMode(other), QStringLiteral("delete"));

  // A committed row is in the journal, owner-only, while the handle stays open; the files as a
  // crash would leave them (the shared-memory index is rebuilt) read it back.
  {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO singlelog (sender, content) VALUES (?, ?)"),
                         {7, QStringLiteral("崩溃前")}),
              0);
  }
  const QString wal = UserFolders::MainDbPath() + QStringLiteral("-wal");
  ASSERT_TRUE(QFileInfo::exists(wal));
  EXPECT_EQ(QFile::permissions(wal) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                       QFile::WriteOther),
            QFile::Permissions());
  const QString copy = m_folder.path(QStringLiteral("crashed/kiv_new.db"));
  QDir().mkpath(QFileInfo(copy).absolutePath());
  ASSERT_TRUE(QFile::copy(UserFolders::MainDbPath(), copy));
  ASSERT_TRUE(QFile::copy(wal, copy + QStringLiteral("-wal")));
  EXPECT_EQ(QueryColumn(copy, QStringLiteral("SELECT content FROM singlelog WHERE sender=7")),
            QStringList{QStringLiteral("崩溃前")});
}

TEST_F(SharedHandleTest, OtherFilesOfTheSameNameAreNotShared) {
  CSqlite main;
  ASSERT_EQ(main.Open(UserFolders::MainDbPath()), 0);
  main.Close();
  const QString others[] = {m_folder.path(QStringLiteral("kivuser/bob/kiv_new.db")),
                            UserFolders::UserFolder() + QStringLiteral("/dbbackup/kiv_new.db"),
                            m_folder.path(QStringLiteral("export kiv_new.db.msr"))};
  for (const QString& other : others) {
    QDir().mkpath(QFileInfo(other).absolutePath());
    CSqlite db;
    ASSERT_EQ(db.Open(other), 0) << other.toStdString();
    EXPECT_FALSE(db.IsShared());
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE mine (x)")), 0);
  }
  EXPECT_TRUE(QueryColumn(UserFolders::MainDbPath(),
                          QStringLiteral("SELECT name FROM sqlite_master WHERE name='mine'"))
                  .isEmpty());
}

TEST_F(SharedHandleTest, ThreadsWritingThroughTheSharedHandleGetTheirOwnRowIds) {
  constexpr int kRows = 200;
  auto writer = [](int sender, std::vector<std::pair<std::int64_t, int>>* seen) {
    for (int i = 0; i < kRows; ++i) {
      CSqlite db;
      if (db.Open(UserFolders::MainDbPath()) != 0) return;
      if (db.Execute(QStringLiteral("INSERT INTO singlelog (sender, content) VALUES (?, ?)"),
                     {sender, QStringLiteral("消息")}) == 0) {
        seen->emplace_back(db.GetLastInsertId(), sender);
      }
    }
  };
  std::vector<std::pair<std::int64_t, int>> first, second;
  std::thread a(writer, 1, &first);
  std::thread b(writer, 2, &second);
  a.join();
  b.join();
  ASSERT_EQ(first.size(), static_cast<size_t>(kRows));
  ASSERT_EQ(second.size(), static_cast<size_t>(kRows));
  std::set<std::int64_t> ids;
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  for (const auto* list : {&first, &second}) {
    for (const auto& [id, sender] : *list) {
      ids.insert(id);
      ASSERT_EQ(db.ExecuteQuery(QStringLiteral("SELECT sender FROM singlelog WHERE id=?"), {id}),
                0);
      ASSERT_EQ(db.NextRow(), 0);
      EXPECT_EQ(db.GetInt(QStringLiteral("sender")), sender) << "row " << id;
    }
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(2 * kRows));
}

// A worker that takes the shared handle again and again (export, import) lets a thread that
// waits for it go first: without that the worker's next open usually won the lock again and the
// waiting thread (the user-interface thread) waited for many turns.
TEST_F(SharedHandleTest, AWorkerLetsAThreadWaitingForTheSharedHandleGoFirst) {
  CSqlite held;
  ASSERT_EQ(held.Open(UserFolders::MainDbPath()), 0);
  std::atomic<bool> waiterHadIt{false};
  std::thread waiter([&] {
    CSqlite db;
    EXPECT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    waiterHadIt = true;
  });
  while (CSqlite::ThreadsWaitingForSharedHandles() == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // While this thread holds the handle, waiting for the waiter would never end.
  CSqlite::LetWaitersFirst();
  EXPECT_FALSE(waiterHadIt);
  held.Close();
  CSqlite::LetWaitersFirst();
  // The waiter has the lock now, so this open waits until it is done.
  CSqlite again;
  ASSERT_EQ(again.Open(UserFolders::MainDbPath()), 0);
  EXPECT_TRUE(waiterHadIt);
  again.Close();
  waiter.join();
  EXPECT_EQ(CSqlite::ThreadsWaitingForSharedHandles(), 0);
}

TEST_F(SharedHandleTest, CloseSharedHandlesLetsTheNextOpenReopen) {
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO friend (friendid) VALUES (?)"), {42}), 0);
  db.Close();
  CSqlite::CloseSharedHandles();
  EXPECT_EQ(QueryColumn(UserFolders::MainDbPath(), QStringLiteral("SELECT friendid FROM friend")),
            QStringList{QStringLiteral("42")});
}

}  // namespace

// Statements are kept for reuse per connection: one in use is never handed out twice (a query
// of the same text opened inside another one's loop reads its own rows), a kept statement
// sees a changed table, and more texts than the cache holds still run.
TEST_F(SharedHandleTest, ReusedStatementsStayIndependentAndCurrent) {
  CSqlite setup;
  ASSERT_EQ(setup.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(setup.Execute(QStringLiteral("CREATE TABLE reuse (n INTEGER)")), 0);
  for (int n = 1; n <= 3; ++n)
    ASSERT_EQ(setup.Execute(QStringLiteral("INSERT INTO reuse (n) VALUES (?)"), {n}), 0);
  setup.Close();

  const QString query = QStringLiteral("SELECT * FROM reuse WHERE n>=? ORDER BY n");
  CSqlite outer;
  ASSERT_EQ(outer.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(outer.ExecuteQuery(query, {1}), 0);
  std::vector<std::pair<int, int>> pairs;
  while (outer.NextRow() == 0) {
    CSqlite inner;  // the same shared handle, the same text
    ASSERT_EQ(inner.Open(UserFolders::MainDbPath()), 0);
    ASSERT_EQ(inner.ExecuteQuery(query, {outer.GetIntAt(0)}), 0);
    while (inner.NextRow() == 0)
      pairs.emplace_back(outer.GetIntAt(0), inner.GetIntAt(0));
  }
  outer.Close();
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}}));

  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(db.Execute(QStringLiteral("ALTER TABLE reuse ADD COLUMN m INTEGER DEFAULT 7")), 0);
  ASSERT_EQ(db.ExecuteQuery(query, {3}), 0);
  ASSERT_EQ(db.NextRow(), 0);
  EXPECT_EQ(db.GetInt(QStringLiteral("m")), 7);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(db.ExecuteQuery(QStringLiteral("SELECT n + %1 FROM reuse WHERE n=?").arg(i), {1}), 0);
    ASSERT_EQ(db.NextRow(), 0);
    EXPECT_EQ(db.GetIntAt(0), 1 + i);
  }
  // A kept statement's earlier values are not bound again.
  EXPECT_NE(db.Execute(QStringLiteral("INSERT INTO reuse (n) VALUES (?)")), 0);
}
