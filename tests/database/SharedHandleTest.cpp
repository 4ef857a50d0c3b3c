// The shared handles of the signed-in user's main and message-box databases.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <set>
#include <thread>

#include "DatabaseTestSupport.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

class SharedHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionPaths::SetAccount(QStringLiteral("alice"));
    ASSERT_TRUE(UserFolders::Setup());
  }
  void TearDown() override {
    CSqlite::CloseSharedHandles();
    SessionPaths::SetAccount({});
  }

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
