// The daily healthy copy.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "DatabaseBackup.h"
#include "DatabaseTestSupport.h"
#include "Sqlite.h"

namespace {

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetBackupClock([this] { return m_now; });
    QDir().mkpath(m_folder.path(QStringLiteral("kivuser/alice")));
    CSqlite db;
    ASSERT_EQ(db.Open(m_path), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT)")), 0);
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO t (s) VALUES (?)"),
                           {QString(200, QLatin1Char('a' + i % 26))}),
                0);
    }
  }

  int OpenAt(std::int64_t now) {
    m_now = now;
    CSqlite db;
    return db.Open(m_path);
  }

  std::int64_t m_now = 1'000'000;
  DatabaseTestFolder m_folder;
  QString m_path = m_folder.path(QStringLiteral("kivuser/alice/note.db"));
  QString m_copy = m_folder.path(QStringLiteral("kivuser/alice/dbbackup/note.db"));
};

TEST_F(BackupTest, CopyIsTakenWhenDue) {
  // SetUp opened the file at 1,000,000: the first check falls due 360 seconds later.
  EXPECT_EQ(OpenAt(1'000'359), 0);
  EXPECT_FALSE(QFile::exists(m_copy));
  EXPECT_EQ(OpenAt(1'000'360), 0);
  ASSERT_TRUE(QFile::exists(m_copy));
  EXPECT_FALSE(ReadsWithoutKey(m_copy));
  EXPECT_EQ(QueryColumn(m_copy, QStringLiteral("SELECT count(*) FROM t")),
            QStringList{QStringLiteral("200")});

  // The next check comes a day after that one.
  QFile::remove(m_copy);
  EXPECT_EQ(OpenAt(1'000'360 + 86'399), 0);
  EXPECT_FALSE(QFile::exists(m_copy));
  EXPECT_EQ(OpenAt(1'000'360 + 86'400), 0);
  EXPECT_TRUE(QFile::exists(m_copy));
}

TEST_F(BackupTest, DamagedFileNeverReplacesTheGoodCopy) {
  EXPECT_EQ(OpenAt(1'000'360), 0);
  ASSERT_TRUE(QFile::exists(m_copy));
  QFile copy(m_copy);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  const QByteArray good = copy.readAll();
  copy.close();

  // Damage a page in the middle of the file (the first page, which the open reads, stays).
  QFile file(m_path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_GT(file.size(), 8192);
  file.seek(file.size() / 2);
  file.write(QByteArray(512, '\x5a'));
  file.close();

  m_now = 1'000'360 + 86'400;
  EXPECT_FALSE(BackupDatabaseIfDue(m_path));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), good);
}

TEST_F(BackupTest, FilesOutsideTheUserFoldersAreCheckedButNotCopied) {
  const QString login = m_folder.path(QStringLiteral("database/login.db"));
  QDir().mkpath(m_folder.path(QStringLiteral("database")));
  m_now = 1'000'000;
  EXPECT_FALSE(BackupDatabaseIfDue(login));  // first sight
  {
    CSqlite db;
    ASSERT_EQ(db.Open(login), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE loginuser (id INTEGER PRIMARY KEY)")), 0);
  }
  m_now = 1'000'360;
  EXPECT_TRUE(BackupDatabaseIfDue(login));
  EXPECT_FALSE(QFile::exists(m_folder.path(QStringLiteral("database/dbbackup/login.db"))));
}

}  // namespace
