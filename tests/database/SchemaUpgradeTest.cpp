// The schema upgrade at sign-in, against the built templates.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include <vector>

#include "DatabaseTestSupport.h"
#include "SchemaUpgrade.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

// Every schema entry as "type name", sorted by that text, so that two snapshots compare equal
// whatever order the objects were created in. Only kinds and names are compared, not definitions.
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
  // Rows come in declaration order, so two tables with the same columns in a different order do
  // not compare equal.
  while (db.NextRow() == 0) {
    columns << db.GetText(QStringLiteral("name")) + QLatin1Char(' ') +
                   db.GetText(QStringLiteral("type")) + QLatin1Char(' ') +
                   db.GetText(QStringLiteral("notnull")) + QLatin1Char(' ') +
                   db.GetText(QStringLiteral("dflt_value")) + QLatin1Char(' ') +
                   db.GetText(QStringLiteral("pk"));
  }
  // A table that does not exist gives an empty list, not an error. Two missing tables would
  // therefore compare equal, so a caller should first check that the expected side has columns.
  return columns;
}

class SchemaUpgradeTest : public AliceFoldersTest {
 protected:
  // The upgrade leaves the feed connection open, so it is closed before the base class takes down
  // its part; otherwise it would outlast the test whose folder it belongs to.
  void TearDown() override {
    CloseFeedDatabase();
    AliceFoldersTest::TearDown();
  }

  DatabaseTestFolder m_folder;
};

// Upgrades once and takes snapshots of the feed and main schemas, then removes the seed row and
// upgrades again. Equal snapshots show that the second run neither added nor dropped an object.
TEST_F(SchemaUpgradeTest, CreatesWhatIsMissingOnceAndOnlyProbesAfterwards) {
  EXPECT_TRUE(UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()));
  const QStringList feed = Objects(UserFolders::FeedDbPath());
  for (const char* name :
       {"table dongtai", "table dongtai_at", "table dongtai_attach", "table dongtai_comment",
        "table dongtai_message", "table dongtai_recentat", "index dongtai_sid",
        "index dongtai_issue_time", "index dongtai_contactid", "index dongtai_at_sid",
        "index dongtai_attach_sid", "index dongtai_comment_sid",
        "index dongtai_message_update_time", "index dongtai_source_sid",
        "index dongtai_comment_dongtai_sid"}) {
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
        "index singlelog_sender_logtime_type_index",
        "index singlelog_recver_logtime_type_index",
        "index multilogatt_multilogid_logtime_index",
        "index systemlog_logtime_index", "table publicgroup_admin", "index ifriend_friendid",
        "index vote_sid", "index vote_option_sid", "index vote_statistics_sid",
        "index vote_comment_sid ", "index visitor_update_time",
        "index message_sid_recv_sid_index", "index recent_chat_from_index",
        "index recent_chat_last_time_index"}) {
    // Whole entries are matched, so the space at the end of "index vote_comment_sid " is part of
    // the expected name.
    EXPECT_TRUE(main.contains(QLatin1String(name))) << name;
  }
  EXPECT_EQ(QueryColumn(UserFolders::MainDbPath(),
                        QStringLiteral("SELECT count(*) FROM publicgroup_admin")),
            QStringList{QStringLiteral("1")});

  // The second run changes nothing, and a deleted seed row is not put back.
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  // With the table left in place but empty, a run that seeded whenever it found no rows would
  // bring the count back to 1. Seeding has to go with creating the table.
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

// The columns of an index in order, or nothing when it does not exist.
QStringList IndexColumns(const QString& file, const QString& index) {
  CSqlite db;
  QStringList columns;
  if (db.Open(file) != 0 ||
      db.ExecuteQuery(QStringLiteral("PRAGMA index_info(") + index + QStringLiteral(")")) != 0)
    return columns;
  // index_info lists the columns by their rank in the key, so the result can be compared with the
  // order in which the index sorts. An unknown index gives no rows.
  while (db.NextRow() == 0)
    columns << db.GetText(QStringLiteral("name"));
  return columns;
}

// Starts from a current database and turns only the two conversation indexes back to the earlier
// layout, so the next upgrade has to replace them in a file that is otherwise up to date.
TEST_F(SchemaUpgradeTest, AnEarlierMainDatabaseGetsTheConversationIndexesThatCoverCounts) {
  const QString main = UserFolders::MainDbPath();
  ASSERT_TRUE(UpgradeDatabases(main, UserFolders::UserDbPath()));
  // The layout of a database upgraded by an earlier version: the two (side, time) indexes
  // without the row's kind and other side.
  CSqlite db;
  ASSERT_EQ(db.Open(main), 0);
  for (const char* side : {"sender", "recver"}) {
    // For "sender" the name is singlelog_sender_logtime: singlelog_sender_logtime_type_index is
    // dropped and singlelog_sender_logtime_index is created on (sender,logtime).
    const QString name = QStringLiteral("singlelog_%1_logtime").arg(QLatin1String(side));
    ASSERT_EQ(db.Execute(QStringLiteral("DROP INDEX %1_type_index").arg(name)), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE INDEX %1_index ON singlelog (%2,logtime)")
                             .arg(name, QLatin1String(side))),
              0);
  }
  // A row written under the old layout, to show that exchanging the indexes leaves the table's
  // content alone.
  ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO singlelog (sender,recver,chat_type,content,"
                                      "logtime) VALUES (1,2,1,'kept',100)")),
            0);
  db.Close();

  EXPECT_TRUE(UpgradeDatabases(main, UserFolders::UserDbPath()));
  // The order matters: the side is matched first, then the time range, and the last two columns
  // let a count filter by kind and other side without reading the table rows.
  EXPECT_EQ(IndexColumns(main, QStringLiteral("singlelog_sender_logtime_type_index")),
            (QStringList{u"sender"_qs, u"logtime"_qs, u"chat_type"_qs, u"recver"_qs}));
  EXPECT_EQ(IndexColumns(main, QStringLiteral("singlelog_recver_logtime_type_index")),
            (QStringList{u"recver"_qs, u"logtime"_qs, u"chat_type"_qs, u"sender"_qs}));
  const QStringList objects = Objects(main);
  // The old index holds the first two columns of the new one, so keeping both would only add work
  // to each insert.
  EXPECT_FALSE(objects.contains(u"index singlelog_sender_logtime_index"_qs));
  EXPECT_FALSE(objects.contains(u"index singlelog_recver_logtime_index"_qs));
  // The rows stay, and the single-column side indexes that read a side in stored order too.
  EXPECT_TRUE(objects.contains(u"index singlelog_sender_index"_qs));
  EXPECT_TRUE(objects.contains(u"index singlelog_recver_index"_qs));
  EXPECT_EQ(QueryColumn(main, QStringLiteral("SELECT content FROM singlelog")),
            QStringList{u"kept"_qs});
  EXPECT_TRUE(TakePostedNotices().empty());
}

// The check of every received message's id against those received before (run on the receive
// thread for each message) reads the id's index, not the table.
TEST_F(SchemaUpgradeTest, AReceivedIdIsLookedUpByItsIndex) {
  ASSERT_TRUE(UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()));
  // Despite its name, the index has the single column sid.
  EXPECT_EQ(IndexColumns(UserFolders::MainDbPath(), QStringLiteral("message_sid_recv_sid_index")),
            QStringList{u"sid"_qs});
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  // EXPLAIN QUERY PLAN returns the engine's chosen steps without running the query, so the table
  // may be empty and the bound 5 is arbitrary.
  ASSERT_EQ(db.ExecuteQuery(QStringLiteral(
                "EXPLAIN QUERY PLAN select count(*) from message_sid_recv where sid=?"),
                            {std::int64_t{5}}),
            0);
  QStringList plan;
  while (db.NextRow() == 0)
    plan << db.GetText(QStringLiteral("detail"));
  // The plan says "USING INDEX" or "USING COVERING INDEX" before the name; matching from the word
  // INDEX accepts both.
  EXPECT_TRUE(plan.join(u'|').contains(u"INDEX message_sid_recv_sid_index"_qs))
      << plan.join(u'|').toStdString();
}

// What every received message asks of the recent list: its conversation's row, and the rows
// beyond the list's length newest first, read through the indexes.
TEST_F(SchemaUpgradeTest, TheRecentListIsReadByItsIndexes) {
  ASSERT_TRUE(UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()));
  // Each query is paired with the index its plan must name. In the second one, LIMIT -1 sets no
  // upper bound, so it returns every row after the first OFFSET ones.
  const struct {
    const char* query;
    const char* index;
    bool sorts;  // the rows found are few; the engine may sort them
  } cases[] = {
      {"SELECT id,type FROM recent_chat WHERE type=? and from_id=? and createid=? and chatid=? "
       "order by last_time desc;",
       "recent_chat_from_index", true},
      {"SELECT id FROM recent_chat order by last_time desc LIMIT -1 OFFSET ?;",
       "recent_chat_last_time_index", false},
  };
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const QString sql = QString::fromLatin1(c.query);
    // One value for each question mark: four for the first query, one for the second. The values
    // do not matter, as only the plan is read.
    const std::vector<SqlValue> params(static_cast<std::size_t>(sql.count(u'?')),
                                       std::int64_t{1});
    ASSERT_EQ(db.ExecuteQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params), 0);
    QStringList plan;
    while (db.NextRow() == 0)
      plan << db.GetText(QStringLiteral("detail"));
    const QString joined = plan.join(u'|');
    EXPECT_TRUE(joined.contains(QStringLiteral("INDEX ") + QLatin1String(c.index)))
        << joined.toStdString();
    // "TEMP B-TREE" in a plan means a separate sort. The second query has no WHERE clause, so
    // without the index's order it would sort the whole table for every message.
    if (!c.sorts) {
      EXPECT_FALSE(joined.contains(u"TEMP B-TREE"_qs)) << joined.toStdString();
    }
  }
}

// Compares the tables the upgrade creates, column by column, with those in the shipped template
// files, so a change to one definition must be made in the other as well.
TEST_F(SchemaUpgradeTest, CreatesTheTablesOfTheTemplates) {
  UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath());
  // The engine opens a file for writing, so the templates are read through copies.
  const QString templates = m_folder.path(QStringLiteral("templates/"));
  ASSERT_TRUE(QDir().mkpath(templates));
  for (const QString name : {QStringLiteral("dongtai.db"), QStringLiteral("user.db")}) {
    // The templates are found through PQ_TEST_BINARY_DIR, which must be set when the test runs.
    // QFile::copy does not overwrite, so the target folder must not hold these files yet.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                                QStringLiteral("/Pelquardo/kivtpl/") + name,
                            templates + name))
        << name.toStdString();
  }
  for (const char* table : {"dongtai", "dongtai_at", "dongtai_attach", "dongtai_comment",
                            "dongtai_message", "dongtai_recentat"}) {
    const QStringList expected =
        Columns(templates + QStringLiteral("dongtai.db"), QLatin1String(table));
    // Without this check a table missing from both files would pass as two equal empty lists.
    ASSERT_FALSE(expected.isEmpty()) << table;
    EXPECT_EQ(Columns(UserFolders::FeedDbPath(), QLatin1String(table)), expected) << table;
  }
  EXPECT_EQ(Columns(UserFolders::UserDbPath(), QStringLiteral("customgroup")),
            Columns(templates + QStringLiteral("user.db"), QStringLiteral("customgroup")));
}

// Builds a note table with five columns and one row, upgrades it twice, and checks the three added
// columns through the values that the old row shows.
TEST_F(SchemaUpgradeTest, NoteTableGetsItsColumnsOnce) {
  const QString path = m_folder.path(QStringLiteral("old_note.db"));
  {
    // The block ends the connection before the upgrade opens the same file.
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
  // SQLite refuses to add a column that already exists, so a repeated run has to look at the table
  // first.
  UpgradeNoteTable(path);
  // Joining with || gives NULL if any part is NULL, so "000" proves that all three columns read 0
  // in a row older than they are.
  EXPECT_EQ(QueryColumn(path, QStringLiteral("SELECT deldata || mode || pid FROM note")),
            QStringList{QStringLiteral("000")});
  // The template already has the columns.
  UpgradeNoteTable(UserFolders::UserFolder() + QStringLiteral("/note.db"));
  // Eight is the five original columns plus deldata, mode and pid.
  EXPECT_EQ(Columns(UserFolders::UserFolder() + QStringLiteral("/note.db"), QStringLiteral("note"))
                .size(),
            8);
}

// Every database of the user's folder is the user's alone: the files made from templates and
// the ones the first open creates (user.db, dongtai.db).
TEST_F(SchemaUpgradeTest, EveryUserDatabaseIsOwnerOnly) {
  EXPECT_TRUE(UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()));
  const QDir folder(UserFolders::UserFolder());
  // The -wal and -shm files are included because the write-ahead journal holds committed rows too,
  // and would expose them if its mode were wider than the database's.
  const QStringList files = folder.entryList(
      {QStringLiteral("*.db"), QStringLiteral("*.db-wal"), QStringLiteral("*.db-shm")},
      QDir::Files);
  // Guards the loop below, which would pass without checking anything if the folder listing came
  // back empty.
  for (const char* expected : {"dongtai.db", "user.db", "kiv_new.db", "msgbox.db"})
    EXPECT_TRUE(files.contains(QLatin1String(expected))) << expected;
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.filePath(file)).constData(), &info), 0);
    // The mask drops the file type bits. 0600 is read and write for the owner; a file made with
    // the common 0644 would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

}  // namespace
