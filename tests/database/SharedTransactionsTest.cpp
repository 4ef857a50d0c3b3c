// One transaction on each shared handle for a batch of writes, and transactions opened inside
// it: they become savepoints, whose rollback undoes only their own rows.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QDir>

#include <atomic>
#include <memory>
#include <thread>

#include "DatabaseTestSupport.h"
#include "DatabaseWriter.h"
#include "Log.h"
#include "SharedTransactions.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

// Checks how writes on the shared database handles are grouped, nested, committed and refused.
// Rows go in through CSqlite objects opened on the database's path, which join the transaction
// that a SharedTransactions object holds on the same handle, and are read back once the batch or
// transaction has ended. Scopes carry the order: closing one ends the batch, or rolls back an
// SqlTransaction that was not committed. The last tests refuse commits through the engine's commit
// hook and set a second connection against the shared one.
class SharedTransactionsTest : public AliceFoldersTest {
 protected:
  // The CSqlite goes at the return, yet the row stays in an open batch, because the transaction
  // belongs to the shared handle. False when either the open or the insert fails.
  static bool Insert(const QString& path, const QString& content) {
    CSqlite db;
    return db.Open(path) == 0 &&
           db.Execute(QStringLiteral("INSERT INTO singlelog (sender, content) VALUES (1, ?)"),
                      {content}) == 0;
  }
  // Ordering by id gives the rows in the order they were inserted, so tests can compare whole
  // lists.
  static QStringList Contents() {
    return QueryColumn(UserFolders::MainDbPath(),
                       QStringLiteral("SELECT content FROM singlelog ORDER BY id"));
  }

  DatabaseTestFolder m_folder;
};

TEST_F(SharedTransactionsTest, TheBatchsRowsAreCommittedTogetherWhenItEnds) {
  // -1 stands for "not counted yet"; a count of 0 would mean that the thread had read the table
  // and found it empty.
  std::atomic<int> seenByOther{-1};
  std::jthread other;  // joined at the latest when the test ends, after the batch
  {
    const SharedTransactions batch{UserFolders::MainDbPath(), UserFolders::MsgboxDbPath()};
    EXPECT_EQ(batch.Count(), 2u);
    {
      // A newly opened CSqlite reports the batch's transaction as its own, which shows that the
      // path leads to the same handle.
      CSqlite db;
      ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
      EXPECT_TRUE(db.InTransaction());
    }
    ASSERT_TRUE(Insert(UserFolders::MainDbPath(), QStringLiteral("一")));
    // Another thread waits for its turn until the batch ends, then sees all of it.
    other = std::jthread([&] {
      CSqlite own;
      if (own.OpenOwnConnection(UserFolders::MainDbPath()) == 0 &&
          own.ExecuteQuery(QStringLiteral("SELECT count(*) FROM singlelog")) == 0 &&
          own.NextRow() == 0)
        seenByOther = own.GetIntAt(0);
    });
    // The second insert must happen while the thread is really blocked. Without this wait the
    // thread might start only after the batch, and the test would pass without showing anything.
    ASSERT_TRUE(WaitUntil([] { return CSqlite::ThreadsWaitingForSharedHandles() == 1; }));
    ASSERT_TRUE(Insert(UserFolders::MainDbPath(), QStringLiteral("二")));
    // Neither 1, the first row alone, nor 2 has been read while the batch is open.
    EXPECT_EQ(seenByOther, -1);
  }
  // Joined only after the batch's scope: inside it the thread would wait for the batch and the
  // batch for the thread.
  other.join();
  EXPECT_EQ(seenByOther, 2);
  EXPECT_EQ(Contents(), (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  EXPECT_FALSE(db.InTransaction());
}

TEST_F(SharedTransactionsTest, AFileWithoutASharedHandleGetsNoTransaction) {
  const QString other = m_folder.path(QStringLiteral("other.db"));
  {
    // Creates the file beforehand, so that it is left out of the batch for having no shared handle
    // and not for being absent.
    CSqlite db;
    ASSERT_EQ(db.Open(other), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE t (x)")), 0);
  }
  // Of the four paths, the empty one, the one without a shared handle and the one in a missing
  // folder are passed over, which leaves a count of 1.
  const SharedTransactions batch{QString(), other, UserFolders::MainDbPath(),
                                 m_folder.path(QStringLiteral("missing/folder/x.db"))};
  EXPECT_EQ(batch.Count(), 1u);
  CSqlite db;
  ASSERT_EQ(db.Open(other), 0);
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(db.Execute(QStringLiteral("INSERT INTO t VALUES (1)")), 0);
}

TEST_F(SharedTransactionsTest, ATransactionInsideTheBatchIsASavepoint) {
  struct Case {
    const char* name;
    bool commitInner;
    QStringList kept;
  };
  const Case cases[] = {
      {"committed", true, {QStringLiteral("外"), QStringLiteral("内")}},
      {"rolled back", false, {QStringLiteral("外")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Both cases use one database. Without the delete the second would find 外, 内, 外 instead of 外
      // alone.
      CSqlite cleared;
      ASSERT_EQ(cleared.Open(UserFolders::MainDbPath()), 0);
      ASSERT_EQ(cleared.Execute(QStringLiteral("DELETE FROM singlelog")), 0);
    }
    {
      const SharedTransactions batch{UserFolders::MainDbPath()};
      ASSERT_TRUE(Insert(UserFolders::MainDbPath(), QStringLiteral("外")));
      CSqlite db;
      ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
      // Declared last, so destroyed first: the savepoint is settled while the batch's transaction
      // is still open, and the batch commits afterwards.
      SqlTransaction inner(db);
      ASSERT_TRUE(inner.IsOpen());
      ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO singlelog (sender, content) VALUES (1, ?)"),
                           {QStringLiteral("内")}),
                0);
      if (c.commitInner) {
        EXPECT_TRUE(inner.Commit());
      }
    }
    EXPECT_EQ(Contents(), c.kept);
  }
}

TEST_F(SharedTransactionsTest, InsideAnotherOpenTransactionATransactionCannotBegin) {
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  // This BEGIN is run by hand and not by a SharedTransactions, so the inner transaction has no
  // batch in which to become a savepoint.
  ASSERT_EQ(db.Execute(QStringLiteral("BEGIN")), 0);
  {
    SqlTransaction inner(db);
    EXPECT_FALSE(inner.IsOpen());
    EXPECT_FALSE(inner.Commit());
  }
  // The inner object's destructor must not roll back a transaction it did not begin.
  EXPECT_TRUE(db.InTransaction());
  ASSERT_EQ(db.Execute(QStringLiteral("ROLLBACK")), 0);
}

TEST_F(SharedTransactionsTest, AnOuterTransactionCommitsOrRollsBackAsBefore) {
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  {
    SqlTransaction transaction(db);
    EXPECT_TRUE(db.InTransaction());
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO singlelog (sender, content) VALUES (1, 'a')")),
              0);
  }  // not committed
  EXPECT_FALSE(db.InTransaction());
  {
    SqlTransaction transaction(db);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO singlelog (sender, content) VALUES (1, 'b')")),
              0);
    EXPECT_TRUE(transaction.Commit());
  }
  db.Close();
  EXPECT_EQ(Contents(), QStringList{QStringLiteral("b")});
}

// Commit names the files whose commit failed (rolled back); the others' rows stand.
TEST_F(SharedTransactionsTest, CommitNamesTheFilesWhoseCommitFailedAndTheOthersStand) {
  const QString main = UserFolders::MainDbPath();
  const QString box = UserFolders::MsgboxDbPath();
  const struct {
    QString refusing;  // the file whose next commit is refused, none when empty
    QStringList failed;
  } cases[] = {{{}, {}}, {main, {main}}, {box, {box}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusing.toStdString());
    // An empty result reads as 0 through value(0).
    const auto boxRows = [&] {
      return QueryColumn(box, QStringLiteral("SELECT count(*) FROM msgboxsingle")).value(0).toInt();
    };
    // Rows pile up over the cases, so each is judged by its difference: the main table grows by 1,
    // 0 and 1 rows, the box by 1, 1 and 0.
    const QStringList contentsBefore = Contents();
    const int boxRowsBefore = boxRows();
    // A commit hook that returns nonzero makes SQLite turn the commit into a rollback. The hook
    // belongs to the connection, so it is set through the shared handle that the batch commits.
    // The unary plus turns the lambda into a function pointer, which the conditional needs beside
    // nullptr.
    const auto hook = [&](bool on) {
      if (c.refusing.isEmpty()) return;
      CSqlite db;
      ASSERT_EQ(db.Open(c.refusing), 0);
      sqlite3_commit_hook(db.Handle(), on ? +[](void*) { return 1; } : nullptr, nullptr);
    };
    QStringList failed;
    {
      SharedTransactions batch{main, box};
      ASSERT_EQ(batch.Count(), 2u);
      ASSERT_TRUE(Insert(main, QStringLiteral("行")));
      CSqlite db;
      ASSERT_EQ(db.Open(box), 0);
      ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO msgboxsingle (content) VALUES ('行')")), 0);
      db.Close();
      // Set after the inserts and taken off right after Commit, so that it meets the batch's
      // commit alone.
      hook(true);
      failed = batch.Commit();
      hook(false);
      // Later statements commit one by one again.
      EXPECT_TRUE(batch.Commit().isEmpty());
    }
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(Contents().size(), contentsBefore.size() + (c.failed.contains(main) ? 0 : 1));
    EXPECT_EQ(boxRows(), boxRowsBefore + (c.failed.contains(box) ? 0 : 1));
    CSqlite db;
    ASSERT_EQ(db.Open(main), 0);
    EXPECT_FALSE(db.InTransaction());
  }
}

// A batch whose commit the engine refuses (and rolls back itself) is logged once with the
// commit's own cause, on the user-interface thread's handles and on the writer's connection.
TEST_F(SharedTransactionsTest, ARefusedCommitIsLoggedWithItsOwnCause) {
  const QString main = UserFolders::MainDbPath();
  // The hook removes itself when first called, so one commit is refused and later ones pass. It
  // gets the handle as its argument because a plain C callback cannot capture. The result true
  // lets the same lambda serve as a job for the writer.
  const auto refuseNextCommit = [](CSqlite& db) {
    sqlite3_commit_hook(
        db.Handle(),
        +[](void* db) {
          sqlite3_commit_hook(static_cast<sqlite3*>(db), nullptr, nullptr);
          return 1;
        },
        db.Handle());
    return true;
  };
  const QString line = QStringLiteral("the writes of a batch to %1 were not committed: ").arg(main);
  OpenLogFile();
  {
    SharedTransactions batch{main};
    ASSERT_EQ(batch.Count(), 1u);
    ASSERT_TRUE(Insert(main, QStringLiteral("行")));
    CSqlite db;
    ASSERT_EQ(db.Open(main), 0);
    ASSERT_TRUE(refuseNextCommit(db));
    db.Close();
    EXPECT_EQ(batch.Commit(), QStringList{main});
  }
  {
    const std::shared_ptr<DatabaseWriter> writer = CSqlite::MakeSharedWriter(main);
    ASSERT_NE(writer, nullptr);
    writer->BeginBatch();
    writer->Post({[](CSqlite& db) {
                    return db.Execute(QStringLiteral("INSERT INTO singlelog (sender, content) "
                                                     "VALUES (1, '行')")) == 0;
                  },
                  {},
                  {}});
    // Posted inside the batch after the insert, so the commit it refuses is the one that would
    // keep that row.
    writer->Post({refuseNextCommit, {}, {}});
    writer->EndBatch();
    writer->Drain();
    EXPECT_EQ(writer->RolledBack(), 1u);
  }
  CloseLogFile();
  const QString log = ReadUserLog();
  // Two lines with this cause and two lines in all: one from each batch, and none with another
  // cause.
  EXPECT_EQ(log.count(line + QStringLiteral("constraint failed")), 2) << log.toStdString();
  EXPECT_EQ(log.count(line), 2) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("no transaction is active"))) << log.toStdString();
  EXPECT_TRUE(Contents().isEmpty());
}

// A transaction of the shared handle reads, then writes, while a connection of its own (the
// history import's, a search indexer's) writes to the same file: the other connection waits for
// the transaction, so the transaction's write is not refused for reading an older state of the
// file, and both rows are kept.
TEST_F(SharedTransactionsTest, AReadThenAWriteHoldAgainstAnotherConnectionsWrite) {
  CSqlite own;
  ASSERT_EQ(own.OpenOwnConnection(UserFolders::MainDbPath()), 0);
  CSqlite shared;
  ASSERT_EQ(shared.Open(UserFolders::MainDbPath()), 0);
  ASSERT_TRUE(shared.IsShared());
  SqlTransaction transaction(shared);
  ASSERT_TRUE(transaction.IsOpen());
  ASSERT_EQ(shared.ExecuteQuery(QStringLiteral("SELECT count(*) FROM singlelog")), 0);
  ASSERT_EQ(shared.NextRow(), 0);
  shared.Finalize();

  // 1: the other connection waits for the lock; 2: its write returned.
  std::atomic<int> other{0};
  std::atomic<int> otherResult{-1};
  std::jthread writer([&] {
    // SQLite calls this while the file is locked; returning 1 makes it try again, after a pause of
    // one millisecond. Only the first call finds 0 and wakes the test.
    sqlite3_busy_handler(
        own.Handle(),
        [](void* state, int) {
          auto& flag = *static_cast<std::atomic<int>*>(state);
          if (flag.exchange(1) == 0) flag.notify_all();
          sqlite3_sleep(1);
          return 1;
        },
        &other);
    otherResult =
        own.Execute(QStringLiteral("INSERT INTO singlelog (sender, content) VALUES (2, 'other')"));
    // Also set when the write was never blocked, so that the wait below cannot hang.
    other = 2;
    other.notify_all();
  });
  other.wait(0);
  EXPECT_EQ(shared.Execute(QStringLiteral("INSERT INTO singlelog (sender, content) VALUES (1, "
                                          "'mine')")),
            0);
  EXPECT_TRUE(transaction.Commit());
  shared.Close();
  // Joined after the commit, since the other write can finish only when the transaction has
  // released its lock.
  writer.join();
  EXPECT_EQ(otherResult, 0);
  // "mine" comes first because the other row got its id only after this transaction had ended.
  EXPECT_EQ(Contents(), (QStringList{QStringLiteral("mine"), QStringLiteral("other")}));
}

}  // namespace
