// The schema upgrade at sign-in, against the built templates.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "DatabaseTestSupport.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

QStringList Objects(const QString& file) {
  return QueryColumn(file,
                     QStringLiteral("SELECT type || ' ' || name FROM sqlite_master ORDER BY 1"));
}

// "name type notnull default pk" of every column, for comparing two definitions of a table.
QStringList Columns(const QString& file, const QString& table) {
  CSqlite db;
  QStringList columns;
  if (db.Open(file) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT * FROM pragma_table_info(?)"), {table}) != 0) {
    // pragma functions are newer than this engine: read the pragma itself.
    if (db.ExecuteQuery(QStringLiteral("PRAGMA table_info(") + table + QStringLiteral(")")) != 0)
      return columns;
  }
  while (db.NextRow() == 0) {
    columns << db.GetText(QStringLiteral("name")) + QLatin1Char(' ') +
                   db.GetText(QStringLiteral("type")) + QLatin1Char(' ') +
                   db.GetText(QStringLiteral("notnull")) + QLatin1Char(' ') +
                   db.GetText(QStringLiteral("dflt_value")) + QLatin1Char(' ') +
                   db.GetText(QStringLiteral("pk"));
  }
  return columns;
}

class SchemaUpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionPaths::SetAccount(QStringLiteral("alice"));
    ASSERT_TRUE(UserFolders::Setup());
  }
  void TearDown() override {
    CloseFeedDatabase();
    CSqlite::CloseSharedHandles();
    SessionPaths::SetAccount({});
  }

  DatabaseTestFolder m_folder;
};

TEST_F(SchemaUpgradeTest, CreatesWhatIsMissingOnceAndOnlyProbesAfterwards) {
  EXPECT_TRUE(UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()));
  const QStringList feed = Objects(UserFolders::FeedDbPath());
  for (const char* name :
       {"table dongtai", "table dongtai_at", "table dongtai_attach", "table dongtai_comment",
        "table dongtai_message", "table dongtai_recentat", "index dongtai_sid",
        "index dongtai_issue_time", "index dongtai_contactid", "index dongtai_at_sid",
        "index dongtai_attach_sid", "index dongtai_comment_sid",
        "index dongtai_message_update_time"}) {
    EXPECT_TRUE(feed.contains(QLatin1String(name))) << name;
  }
  EXPECT_TRUE(Objects(UserFolders::UserDbPath()).contains(QStringLiteral("table customgroup")));
  const QStringList main = Objects(UserFolders::MainDbPath());
  for (const char* name :
       {"index broadcastlog_logtime_index", "index broadcastlog_sender_index",
        "index filelognew_logtime_index", "index filelognew_sender_index",
        "index multilogatt_logtime_index", "index multilogatt_multilogid_index",
        "index singlelog_logtime_index", "index singlelog_partner_index",
        "index singlelog_sender_index", "index singlelog_recver_index",
        "index singlelog_sender_logtime_index", "index singlelog_recver_logtime_index",
        "index multilogatt_multilogid_logtime_index",
        "index systemlog_logtime_index", "table publicgroup_admin", "index ifriend_friendid",
        "index vote_sid", "index vote_option_sid", "index vote_statistics_sid",
        "index vote_comment_sid ", "index visitor_update_time"}) {
    EXPECT_TRUE(main.contains(QLatin1String(name))) << name;
  }
  EXPECT_EQ(QueryColumn(UserFolders::MainDbPath(),
                        QStringLiteral("SELECT count(*) FROM publicgroup_admin")),
            QStringList{QStringLiteral("1")});

  // The second run changes nothing, and a deleted seed row is not put back.
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(db.Execute(QStringLiteral("DELETE FROM publicgroup_admin")), 0);
  db.Close();
  EXPECT_TRUE(UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()));
  EXPECT_EQ(Objects(UserFolders::FeedDbPath()), feed);
  EXPECT_EQ(Objects(UserFolders::MainDbPath()), main);
  EXPECT_EQ(QueryColumn(UserFolders::MainDbPath(),
                        QStringLiteral("SELECT count(*) FROM publicgroup_admin")),
            QStringList{QStringLiteral("0")});
  EXPECT_TRUE(TakePostedNotices().empty());
  // The feed connection stays open for the session.
  EXPECT_NE(FeedDatabase().Handle(), nullptr);
  // The files the layer created are keyed.
  EXPECT_FALSE(ReadsWithoutKey(UserFolders::FeedDbPath()));
  EXPECT_FALSE(ReadsWithoutKey(UserFolders::UserDbPath()));
}

TEST_F(SchemaUpgradeTest, CreatesTheTablesOfTheTemplates) {
  UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath());
  // The engine opens a file for writing, so the templates are read through copies.
  const QString templates = m_folder.path(QStringLiteral("templates/"));
  ASSERT_TRUE(QDir().mkpath(templates));
  for (const QString name : {QStringLiteral("dongtai.db"), QStringLiteral("user.db")}) {
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                                QStringLiteral("/Pelquardo/kivtpl/") + name,
                            templates + name))
        << name.toStdString();
  }
  for (const char* table : {"dongtai", "dongtai_at", "dongtai_attach", "dongtai_comment",
                            "dongtai_message", "dongtai_recentat"}) {
    const QStringList expected =
        Columns(templates + QStringLiteral("dongtai.db"), QLatin1String(table));
    ASSERT_FALSE(expected.isEmpty()) << table;
    EXPECT_EQ(Columns(UserFolders::FeedDbPath(), QLatin1String(table)), expected) << table;
  }
  EXPECT_EQ(Columns(UserFolders::UserDbPath(), QStringLiteral("customgroup")),
            Columns(templates + QStringLiteral("user.db"), QStringLiteral("customgroup")));
}

TEST_F(SchemaUpgradeTest, NoteTableGetsItsColumnsOnce) {
  const QString path = m_folder.path(QStringLiteral("old_note.db"));
  {
    CSqlite db;
    ASSERT_EQ(db.Open(path), 0);
    ASSERT_EQ(db.Execute(QStringLiteral(
                  "CREATE TABLE note (id INTEGER PRIMARY KEY, type INTEGER, alarmtime TEXT, "
                  "context TEXT, notetime TEXT)")),
              0);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO note (type, context) VALUES (0, ?)"),
                         {QStringLiteral("记事")}),
              0);
  }
  UpgradeNoteTable(path);
  UpgradeNoteTable(path);
  EXPECT_EQ(QueryColumn(path, QStringLiteral("SELECT deldata || mode || pid FROM note")),
            QStringList{QStringLiteral("000")});
  // The template already has the columns.
  UpgradeNoteTable(UserFolders::UserFolder() + QStringLiteral("/note.db"));
  EXPECT_EQ(Columns(UserFolders::UserFolder() + QStringLiteral("/note.db"), QStringLiteral("note"))
                .size(),
            8);
}

// Every database of the user's folder is the user's alone: the files made from templates and
// the ones the first open creates (user.db, dongtai.db).
TEST_F(SchemaUpgradeTest, EveryUserDatabaseIsOwnerOnly) {
  EXPECT_TRUE(UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()));
  const QDir folder(UserFolders::UserFolder());
  const QStringList files = folder.entryList(
      {QStringLiteral("*.db"), QStringLiteral("*.db-wal"), QStringLiteral("*.db-shm")},
      QDir::Files);
  for (const char* expected : {"dongtai.db", "user.db", "kiv_new.db", "msgbox.db"})
    EXPECT_TRUE(files.contains(QLatin1String(expected))) << expected;
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.filePath(file)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

}  // namespace
