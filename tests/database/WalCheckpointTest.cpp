// The checkpoints of a writer that copies the journal itself (the history import) beside the
// other connections of the same file.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <string>

#include "WalCheckpoint.h"

namespace {

struct Connection {
  explicit Connection(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  ~Connection() { sqlite3_close(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  int Exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  sqlite3* db = nullptr;
};

}  // namespace

// While the writer copies the journal itself, another connection's commit (the shared handle's,
// on the user-interface thread) copies nothing of the many pages the writer left; the writer's
// copy before its next transaction does, and once it is done the others copy again.
TEST(WalCheckpointTurn, AnotherConnectionsCommitLeavesTheJournalToTheWriter) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("main.db"));
  const std::string path = file.toStdString();
  Connection writer(path);
  Connection other(path);
  ASSERT_EQ(writer.Exec("PRAGMA journal_mode=WAL"), SQLITE_OK);
  ASSERT_EQ(writer.Exec("CREATE TABLE t(x)"), SQLITE_OK);
  InstallWalCheckpoints(writer.db);
  InstallWalCheckpoints(other.db);
  // Well over the automatic point of 1,000 pages, in one commit.
  const char* many =
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<6000) INSERT INTO t "
      "SELECT randomblob(1000) FROM c";
  {
    WalCheckpointTurn turn(writer.db, 1000);
    ASSERT_EQ(writer.Exec(many), SQLITE_OK);
    const qint64 before = QFileInfo(file).size();
    ASSERT_EQ(other.Exec("INSERT INTO t VALUES(1)"), SQLITE_OK);
    EXPECT_EQ(QFileInfo(file).size(), before);  // nothing copied by the other's commit
    EXPECT_EQ(turn.CopyIfDue(), SQLITE_OK);
    EXPECT_GT(QFileInfo(file).size(), before);  // the writer's copy
  }
  const qint64 after = QFileInfo(file).size();
  ASSERT_EQ(writer.Exec(many), SQLITE_OK);
  EXPECT_GT(QFileInfo(file).size(), after);  // the automatic copy again, by the commit itself
}
