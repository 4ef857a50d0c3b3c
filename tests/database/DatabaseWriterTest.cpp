// The writer thread of a shared file: batches and single writes land in the order they were
// posted; whoever opens the file reads every row handed over or gathered before; a rolled-back
// transaction reports each of its writes once and keeps none of its rows, also when a write lost
// it; a batch that meets the file locked by another connection is written again once the lock
// is gone; the writers write all they hold before the files close (quit) or change (another
// account signs in).

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

#include "DatabaseTestSupport.h"
#include "DatabaseWriter.h"
#include "SessionPaths.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "UserFolders.h"

namespace {

class DatabaseWriterTest : public AliceFoldersTest {
 protected:
  static QString Main() { return UserFolders::MainDbPath(); }
  // A write of one log row with the text.
  static DatabaseWriter::Write Row(const QString& content) {
    return {[content](CSqlite& db) {
              return RunStatement(
                  db, QStringLiteral("INSERT INTO singlelog (sender, content) VALUES (1, ?)"),
                  {content});
            },
            {},
            {}};
  }
  static QStringList Contents(const QString& path) {
    return QueryColumn(path, QStringLiteral("SELECT content FROM singlelog ORDER BY id"));
  }

  DatabaseTestFolder m_folder;
};

TEST_F(DatabaseWriterTest, WritesLandInTheOrderPostedAndAReaderSeesAllOfThem) {
  EXPECT_EQ(CSqlite::SharedWriter(Main()), nullptr);
  EXPECT_EQ(CSqlite::MakeSharedWriter(m_folder.path(QStringLiteral("other.db"))), nullptr);
  const std::shared_ptr<DatabaseWriter> writer = CSqlite::MakeSharedWriter(Main());
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(CSqlite::SharedWriter(Main()), writer);
  // Batches of this thread, single writes between them, and writes through WriteOnPath: only
  // those of a gathering thread go to the writer.
  QStringList expected;
  for (int batch = 0; batch < 20; ++batch) {
    writer->BeginBatch();
    EXPECT_TRUE(writer->Gathering());
    for (int i = 0; i < 10; ++i) {
      const QString text = QStringLiteral("%1-%2").arg(batch).arg(i);
      if (i % 2 == 0) {
        writer->Post(Row(text));
      } else {
        EXPECT_TRUE(WriteOnPath(Main(), Row(text).write));
      }
      expected.push_back(text);
    }
    writer->EndBatch();
    EXPECT_FALSE(writer->Gathering());
    writer->Post(Row(QStringLiteral("alone %1").arg(batch)));
    expected.push_back(QStringLiteral("alone %1").arg(batch));
  }
  // Gathered and not handed over yet: the same thread's reader still sees it.
  writer->BeginBatch();
  writer->Post(Row(QStringLiteral("gathered")));
  expected.push_back(QStringLiteral("gathered"));
  EXPECT_EQ(Contents(Main()), expected);
  EXPECT_TRUE(writer->Idle());
  // Still gathering after the reader: the next post waits for the batch's end.
  writer->Post(Row(QStringLiteral("after the read")));
  EXPECT_FALSE(writer->Idle());
  writer->EndBatch();
  writer->Drain();
  expected.push_back(QStringLiteral("after the read"));
  EXPECT_EQ(Contents(Main()), expected);
  EXPECT_EQ(writer->RolledBack(), 0u);
}

TEST_F(DatabaseWriterTest, AWriteOfAThreadThatGathersNothingRunsAtOnce) {
  // No writer: the file is opened and written now, the result told.
  EXPECT_TRUE(WriteOnPath(Main(), Row(QStringLiteral("now")).write));
  EXPECT_EQ(CSqlite::SharedWriter(Main()), nullptr);
  int failed = 0;
  EXPECT_FALSE(WriteOnPath(
      Main(), [](CSqlite& db) { return RunStatement(db, QStringLiteral("INSERT INTO nowhere")); },
      [&] { ++failed; }));
  EXPECT_EQ(failed, 1);
  // Another thread's batch does not take this thread's writes.
  const std::shared_ptr<DatabaseWriter> writer = CSqlite::MakeSharedWriter(Main());
  std::thread([&] { writer->BeginBatch(); }).join();
  EXPECT_FALSE(writer->Gathering());
  EXPECT_TRUE(WriteOnPath(Main(), Row(QStringLiteral("also now")).write));
  EXPECT_EQ(Contents(Main()), (QStringList{QStringLiteral("now"), QStringLiteral("also now")}));
}

TEST_F(DatabaseWriterTest, ARolledBackBatchReportsEachWriteOnceAndKeepsNoneOfItsRows) {
  const std::shared_ptr<DatabaseWriter> writer = CSqlite::MakeSharedWriter(Main());
  ASSERT_NE(writer, nullptr);
  std::atomic<int> failed{0};
  std::atomic<int> committed{0};
  const auto counted = [&](DatabaseWriter::Write write) {
    write.failed = [&] { ++failed; };
    write.committed = [&] { ++committed; };
    return write;
  };
  writer->BeginBatch();
  writer->Post(counted(Row(QStringLiteral("kept"))));
  writer->EndBatch();
  // Batches that wait together share a transaction: each one is written alone here.
  writer->Drain();
  writer->BeginBatch();
  writer->Post(counted(Row(QStringLiteral("lost 1"))));
  // A write that fails on its own: reported once, though its batch fails later too.
  writer->Post(
      counted({[](CSqlite& db) { return RunStatement(db, QStringLiteral("INSERT INTO nowhere")); },
               {},
               {}}));
  // The connection's next commit is refused (the engine rolls the transaction back).
  int refusals = 1;
  writer->Post(counted({[&refusals](CSqlite& db) {
                          sqlite3_commit_hook(
                              db.Handle(),
                              +[](void* left) { return (*static_cast<int*>(left))-- > 0 ? 1 : 0; },
                              &refusals);
                          return true;
                        },
                        {},
                        {}}));
  writer->Post(counted(Row(QStringLiteral("lost 2"))));
  writer->EndBatch();
  writer->Drain();
  writer->Post(counted(Row(QStringLiteral("kept after"))));
  writer->Drain();
  EXPECT_EQ(failed, 4);
  EXPECT_EQ(committed, 2);
  EXPECT_EQ(writer->RolledBack(), 1u);
  EXPECT_EQ(Contents(Main()), (QStringList{QStringLiteral("kept"), QStringLiteral("kept after")}));
}

TEST_F(DatabaseWriterTest, TheWritersWriteAllTheyHoldBeforeTheFilesCloseOrChange) {
  // At quit: a batch still gathered and batches handed over.
  {
    const std::shared_ptr<DatabaseWriter> writer = CSqlite::MakeSharedWriter(Main());
    for (int i = 0; i < 200; ++i)
      writer->Post(Row(QStringLiteral("handed %1").arg(i)));
    writer->BeginBatch();
    writer->Post(Row(QStringLiteral("gathered")));
  }
  CSqlite::CloseSharedHandles();
  EXPECT_EQ(CSqlite::SharedWriter(Main()), nullptr);
  EXPECT_EQ(Contents(Main()).size(), 201);
  EXPECT_EQ(Contents(Main()).last(), QStringLiteral("gathered"));

  // Another account signs in: the first account's writer finishes first.
  const QString first = Main();
  CSqlite::MakeSharedWriter(first)->Post(Row(QStringLiteral("before the change")));
  SessionPaths::SetAccount(QStringLiteral("bob"));
  ASSERT_TRUE(UserFolders::Setup());
  EXPECT_EQ(CSqlite::SharedWriter(first), nullptr);
  EXPECT_EQ(Contents(first).last(), QStringLiteral("before the change"));
}

TEST_F(DatabaseWriterTest, ABatchThatMeetsTheFileLockedIsWrittenAgainOnceItIsFree) {
  const std::shared_ptr<DatabaseWriter> writer = CSqlite::MakeSharedWriter(Main());
  ASSERT_NE(writer, nullptr);
  // Another connection (another process reading and writing the file, say) holds the write
  // lock beyond the writer's busy timeout.
  CSqlite other;
  ASSERT_EQ(other.OpenOwnConnection(Main()), 0);
  ASSERT_EQ(other.Execute(QStringLiteral("BEGIN IMMEDIATE")), 0);
  std::atomic<int> failed{0};
  std::atomic<int> committed{0};
  QStringList expected;
  writer->BeginBatch();
  for (int i = 0; i < 5; ++i) {
    expected.push_back(QStringLiteral("received %1").arg(i));
    // As a received message's write: in a transaction of its own, a savepoint of the batch's.
    writer->Post({[write = Row(expected.back()).write](CSqlite& db) {
                    SqlTransaction transaction(db);
                    return transaction.IsOpen() && write(db) && transaction.Commit();
                  },
                  [&] { ++failed; }, [&] { ++committed; }});
  }
  writer->EndBatch();
  // Until the writer met the lock once (and gave up on the batch, or waits to write it again).
  ASSERT_TRUE(WaitUntil([&] { return writer->WrittenAgain() + writer->RolledBack() > 0; }, 30000));
  ASSERT_EQ(other.Execute(QStringLiteral("COMMIT")), 0);
  writer->Drain();
  EXPECT_EQ(Contents(Main()), expected);
  EXPECT_EQ(committed, 5);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(writer->RolledBack(), 0u);
}

TEST_F(DatabaseWriterTest, AWriteThatLosesTheBatchsTransactionEndsItWithNoneOfItsRowsKept) {
  const std::shared_ptr<DatabaseWriter> writer = CSqlite::MakeSharedWriter(Main());
  ASSERT_NE(writer, nullptr);
  std::atomic<int> failed{0};
  std::atomic<int> committed{0};
  const auto counted = [&](std::function<bool(CSqlite&)> write) {
    writer->Post({std::move(write), [&] { ++failed; }, [&] { ++committed; }});
  };
  writer->BeginBatch();
  counted(Row(QStringLiteral("before")).write);
  // A write in a transaction of its own whose statement made the engine roll the whole batch
  // back (as a full disk can): its savepoint is gone with it.
  counted([](CSqlite& db) {
    SqlTransaction transaction(db);
    (void)db.Execute(QStringLiteral("ROLLBACK"));
    return false;
  });
  counted(Row(QStringLiteral("after")).write);
  writer->EndBatch();
  writer->Drain();
  // Every write reported failed once, and none of them stored: no later write committed alone.
  EXPECT_EQ(failed, 3);
  EXPECT_EQ(committed, 0);
  EXPECT_EQ(writer->RolledBack(), 1u);
  EXPECT_EQ(Contents(Main()), QStringList());
}

}  // namespace
