// Log rows written while the search index is held back: noted with the rows in their
// transaction, indexed afterwards in steps, searches kept off the index until then; a rolled
// back transaction takes its note with it; a noted row's old index entry is replaced.

#include <gtest/gtest.h>

#include "HistorySearchIndex.h"
#include "SearchIndexDeferral.h"
#include "SignedInAccount.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

const QString kLog = QStringLiteral("singlelog");

class SearchIndexDeferralTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    ASSERT_EQ(m_db.Open(UserFolders::MainDbPath()), 0);
    ASSERT_TRUE(m_db.IsShared());
    ASSERT_TRUE(IsHistorySearchReady(kLog));
  }
  void TearDown() override { m_db.Close(); }

  void Insert(int number) {
    ASSERT_EQ(m_db.Execute(QStringLiteral("INSERT INTO singlelog (sender,recver,content) VALUES "
                                          "(7,8,?)"),
                           {Text(number)}),
              0);
  }
  static QString Text(int number) { return QStringLiteral("第%1条消息 note%1").arg(number); }
  std::int64_t Count(const QString& sql) {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(), sql);
  }
  // The log rows whose index entry matches the text of the message.
  std::vector<std::int64_t> Found(int number) {
    std::vector<std::int64_t> ids;
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) != 0 ||
        db.ExecuteQuery(QStringLiteral("SELECT docid FROM singlelog_search WHERE grams MATCH ?"),
                        {*SearchMatchPhrase(Text(number))}) != 0)
      return ids;
    while (db.NextRow() == 0)
      ids.push_back(db.GetInt64At(0));
    return ids;
  }
  // Writes messages [first, first + count) under a deferral; commits when asked.
  void WriteDeferred(int first, int count, bool commit) {
    SqlTransaction transaction(m_db);
    ASSERT_TRUE(transaction.IsOpen());
    SearchIndexDeferral deferral(m_db);
    ASSERT_TRUE(deferral.Active());
    for (int i = first; i < first + count; ++i)
      Insert(i);
    ASSERT_TRUE(deferral.Finish());
    if (commit) {
      ASSERT_TRUE(transaction.Commit());
    }
  }

  SignedInAccount m_account;
  CSqlite m_db;
};

TEST_F(SearchIndexDeferralTest, HeldBackRowsAreIndexedInStepsAndSearchesWaitForThem) {
  // Row 1 is indexed by its trigger as it is written.
  Insert(1);
  ASSERT_EQ(Found(1), std::vector<std::int64_t>{1});
  WriteDeferred(2, 120, true);
  RecountWaitingRows(m_db);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM singlelog")), 121);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM singlelog_search")), 1);
  EXPECT_EQ(WaitingRowCount(kLog), 120);
  EXPECT_FALSE(IsHistorySearchReady(kLog));
  // Rows written after the deferral are indexed at once again.
  Insert(122);
  EXPECT_EQ(Found(122), std::vector<std::int64_t>{122});

  // Steps of 50 rows: 120 waiting rows take three, the fourth finds none.
  const std::int64_t waitingAfter[] = {70, 20, 0};
  for (const std::int64_t waiting : waitingAfter) {
    SCOPED_TRACE(waiting);
    ASSERT_TRUE(IndexWaitingRows(m_db, 50));
    EXPECT_EQ(WaitingRowCount(kLog), waiting);
    EXPECT_EQ(IsHistorySearchReady(kLog), waiting == 0);
  }
  EXPECT_FALSE(IndexWaitingRows(m_db, 50));
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM history_search_waiting")), 0);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM singlelog_search")), 122);
  for (int i = 1; i <= 122; ++i)
    ASSERT_EQ(Found(i), std::vector<std::int64_t>{i}) << i;
}

TEST_F(SearchIndexDeferralTest, ARolledBackTransactionTakesItsNoteWithIt) {
  WriteDeferred(1, 10, false);
  RecountWaitingRows(m_db);
  EXPECT_EQ(WaitingRowCount(kLog), 0);
  EXPECT_TRUE(IsHistorySearchReady(kLog));
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM history_search_waiting")), 0);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM singlelog")), 0);
  EXPECT_FALSE(IndexWaitingRows(m_db, 50));
}

TEST_F(SearchIndexDeferralTest, ANotedRowsOldIndexEntryIsReplaced) {
  WriteDeferred(1, 3, true);
  // An entry left under the id of row 2 by a row written and deleted before it.
  ASSERT_EQ(m_db.Execute(QStringLiteral("INSERT INTO singlelog_search (docid,grams) VALUES "
                                        "(2,history_grams(?))"),
                         {Text(99)}),
            0);
  RecountWaitingRows(m_db);
  while (IndexWaitingRows(m_db, 50)) {
  }
  EXPECT_EQ(Found(2), std::vector<std::int64_t>{2});
  EXPECT_TRUE(Found(99).empty());
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM singlelog_search")), 3);
}

TEST_F(SearchIndexDeferralTest, RowsStillNotedAtTheNextSignInAreIndexedThen) {
  WriteDeferred(1, 30, true);
  m_db.Close();
  CSqlite::CloseSharedHandles();
  // The next sign-in's upgrade finds the note and indexes the rows on the indexing worker.
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  ASSERT_TRUE(EnsureHistorySearchIndex(db, UserFolders::MainDbPath()));
  db.Close();
  WaitForHistorySearchIndexing();
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM singlelog_search")), 30);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM history_search_waiting")), 0);
  EXPECT_EQ(Found(30), std::vector<std::int64_t>{30});
  EXPECT_TRUE(IsHistorySearchReady(kLog));
}

}  // namespace
