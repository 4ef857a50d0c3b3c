// The connection class: statements with bound values, getters, result codes, disk full.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDateTime>
#include <QFile>

#include "DatabaseTestSupport.h"
#include "Sqlite.h"

namespace {

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_db.Open(m_folder.path(QStringLiteral("t.db"))), 0);
    ASSERT_EQ(m_db.Execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, big "
                                          "INTEGER, r REAL, s TEXT, b BLOB)")),
              0);
  }

  DatabaseTestFolder m_folder;
  CSqlite m_db;
};

TEST_F(SqliteTest, BoundTextsComeBackUnchanged) {
  const QString texts[] = {QStringLiteral("it's"),
                           QStringLiteral("'; DROP TABLE t; --"),
                           QStringLiteral("中文消息，你好"),
                           QStringLiteral("😀 emoji"),
                           QString(100000, QLatin1Char('x')) + QStringLiteral("'尾"),
                           QStringLiteral(""),
                           QString()};
  for (const QString& text : texts) {
    ASSERT_EQ(m_db.Execute(QStringLiteral("INSERT INTO t (s) VALUES (?)"), {text}), 0);
    const std::int64_t id = m_db.GetLastInsertId();
    ASSERT_EQ(m_db.ExecuteQuery(QStringLiteral("SELECT s, typeof(s) AS k FROM t WHERE id=?"), {id}),
              0);
    ASSERT_EQ(m_db.NextRow(), 0);
    EXPECT_EQ(m_db.GetText(QStringLiteral("s")), text.isNull() ? QString(QLatin1String("")) : text);
    EXPECT_EQ(m_db.GetText(QStringLiteral("k")), QStringLiteral("text"));  // empty, never NULL
    EXPECT_EQ(m_db.NextRow(), 101);
  }
  ASSERT_EQ(m_db.ExecuteQuery(QStringLiteral("SELECT count(*) AS c FROM t")), 0);
  ASSERT_EQ(m_db.NextRow(), 0);
  EXPECT_EQ(m_db.GetInt(QStringLiteral("c")), 7);
}

TEST_F(SqliteTest, GettersReadEveryTypeAndDefaultForMissingColumns) {
  const QByteArray blob("\0\1\2", 3);
  ASSERT_EQ(
      m_db.Execute(QStringLiteral("INSERT INTO t (n, big, r, s, b) VALUES (?,?,?,?,?)"),
                   {std::int32_t{-7}, std::int64_t{5000000000}, 2.5, QStringLiteral("a"), blob}),
      0);
  ASSERT_EQ(m_db.ExecuteQuery(QStringLiteral("SELECT * FROM t")), 0);
  ASSERT_EQ(m_db.NextRow(), 0);
  EXPECT_EQ(m_db.GetInt(QStringLiteral("n")), -7);
  EXPECT_EQ(m_db.GetInt64(QStringLiteral("big")), 5000000000);
  EXPECT_EQ(m_db.GetInt(QStringLiteral("big")),
            static_cast<std::int32_t>(5000000000LL & 0xffffffff));
  EXPECT_DOUBLE_EQ(m_db.GetDouble(QStringLiteral("r")), 2.5);
  EXPECT_EQ(m_db.GetIntAt(1), -7);
  EXPECT_EQ(m_db.GetInt64At(2), 5000000000);
  EXPECT_EQ(m_db.GetTextAt(4), QStringLiteral("a"));
  // Names compare exactly; a missing name or position reads as nothing.
  EXPECT_EQ(m_db.GetColumnIndex(QStringLiteral("S")), -1);
  EXPECT_EQ(m_db.GetColumnIndex(QStringLiteral("s")), 4);
  EXPECT_EQ(m_db.GetText(QStringLiteral("nothere")), QString());
  EXPECT_EQ(m_db.GetInt(QStringLiteral("nothere")), 0);
  EXPECT_EQ(m_db.GetDouble(QStringLiteral("nothere")), 0.0);
  EXPECT_EQ(m_db.GetIntAt(99), 0);
  EXPECT_EQ(m_db.GetText(QString()), QString());
  EXPECT_EQ(m_db.GetText(QStringLiteral("id")), QStringLiteral("1"));
  // A NULL text reads as empty.
  ASSERT_EQ(m_db.Execute(QStringLiteral("INSERT INTO t (n) VALUES (1)")), 0);
  ASSERT_EQ(m_db.ExecuteQuery(QStringLiteral("SELECT s FROM t WHERE s IS NULL")), 0);
  ASSERT_EQ(m_db.NextRow(), 0);
  EXPECT_EQ(m_db.GetText(QStringLiteral("s")), QString());
  m_db.Finalize();
  EXPECT_EQ(m_db.NextRow(), -1);
  EXPECT_EQ(m_db.GetInt(QStringLiteral("n")), 0);
}

TEST_F(SqliteTest, ResultCodes) {
  // A SELECT through Execute succeeds and its rows are dropped.
  EXPECT_EQ(m_db.Execute(QStringLiteral("SELECT * FROM t")), 0);
  // Only the first statement of a text runs.
  EXPECT_EQ(
      m_db.Execute(QStringLiteral("INSERT INTO t (n) VALUES (1); INSERT INTO t (n) VALUES (2);")),
      0);
  EXPECT_EQ(QueryColumn(m_folder.path(QStringLiteral("t.db")), QStringLiteral("SELECT n FROM t")),
            QStringList{QStringLiteral("1")});
  // Syntax errors, missing tables and constraint failures return the engine's codes.
  EXPECT_EQ(m_db.Execute(QStringLiteral("SELEC 1")), 1);
  EXPECT_EQ(m_db.ExecuteQuery(QStringLiteral("SELECT * FROM missing")), 1);
  EXPECT_TRUE(m_db.GetErrorMessage().contains(QStringLiteral("missing")));
  EXPECT_EQ(m_db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (100)")), 0);
  EXPECT_EQ(m_db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (100)")), 19);
  // A parameter count that does not match the statement is refused (SQLITE_RANGE).
  EXPECT_EQ(m_db.Execute(QStringLiteral("INSERT INTO t (n) VALUES (?)"), {1, 2}), 25);
  EXPECT_EQ(m_db.Execute(QStringLiteral("INSERT INTO t (n, s) VALUES (?, ?)"), {1}), 25);
  // Empty text and no handle.
  EXPECT_EQ(m_db.Execute(QString()), -1);
  m_db.Close();
  EXPECT_EQ(m_db.Execute(QStringLiteral("SELECT 1")), -1);
  EXPECT_EQ(m_db.ExecuteQuery(QStringLiteral("SELECT 1")), -1);
  EXPECT_EQ(m_db.GetLastInsertId(), -1);
  EXPECT_TRUE(m_db.GetErrorMessage().isNull());
  EXPECT_EQ(m_db.Open(QString()), -1);
  // A folder that does not exist cannot hold a database.
  EXPECT_NE(m_db.Open(m_folder.path(QStringLiteral("no/such/folder/x.db"))), 0);
  EXPECT_EQ(m_db.Handle(), nullptr);
}

TEST_F(SqliteTest, DiskFullIsMappedAndTippedOncePerSecond) {
  TakePostedNotices();
  ASSERT_EQ(m_db.Execute(QStringLiteral("PRAGMA max_page_count = 3")), 0);
  const QString longText(4000, QLatin1Char('z'));
  int failures = 0;
  for (int i = 0; i < 20 && failures < 2; ++i) {
    if (m_db.Execute(QStringLiteral("INSERT INTO t (s) VALUES (?)"), {longText}) == 13) ++failures;
  }
  ASSERT_EQ(failures, 2);
  EXPECT_TRUE(m_db.IsDiskFull());
  EXPECT_EQ(m_db.GetErrorMessage(), QStringLiteral("磁盘空间不足，无法完成操作！"));
  const auto notices = TakePostedNotices();
  // Two failures within the same second post one tip (a slow second may post two).
  ASSERT_GE(notices.size(), 1u);
  ASSERT_LE(notices.size(), 2u);
  EXPECT_EQ(notices[0].first, QStringLiteral("提示"));
  EXPECT_EQ(notices[0].second, QStringLiteral("磁盘空间不足，数据库执行失败！"));
  // A statement that fails otherwise clears the flag.
  EXPECT_EQ(m_db.Execute(QStringLiteral("SELEC")), 1);
  EXPECT_FALSE(m_db.CheckDiskFull());
  EXPECT_FALSE(m_db.IsDiskFull());

  // Without tips nothing is posted, not even in a later second.
  m_db.SetShowTips(false);
  const qint64 tipped = QDateTime::currentSecsSinceEpoch();
  ASSERT_TRUE(WaitUntil([&] { return QDateTime::currentSecsSinceEpoch() > tipped; }));
  EXPECT_EQ(m_db.Execute(QStringLiteral("INSERT INTO t (s) VALUES (?)"), {longText}), 13);
  EXPECT_TRUE(TakePostedNotices().empty());
}

// The engine would create a new file readable by everyone; journals take the file's mode.
TEST_F(SqliteTest, NewFilesAndTheirJournalsAreOwnerOnly) {
  ASSERT_EQ(m_db.Execute(QStringLiteral("PRAGMA journal_mode = PERSIST")), 0);
  ASSERT_EQ(m_db.Execute(QStringLiteral("INSERT INTO t (n) VALUES (1)")), 0);
  for (const char* suffix : {"", "-journal"}) {
    const QString file = m_folder.path(QStringLiteral("t.db")) + QLatin1String(suffix);
    SCOPED_TRACE(file.toStdString());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

TEST(SqlPlaceholdersTest, MakesOneMarkPerValue) {
  EXPECT_EQ(SqlPlaceholders(1), QStringLiteral("?"));
  EXPECT_EQ(SqlPlaceholders(3), QStringLiteral("?,?,?"));
}

}  // namespace
