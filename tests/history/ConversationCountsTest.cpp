// The message counts kept beside the chat logs stay equal to the logs' own counts through
// every writer: rows written, changed and deleted one by one (the triggers), a burst written
// with the triggers off, the history import and its undoing, the deletions of the message
// manager, and the first counting of a database that had messages before the counts existed.

#include <gtest/gtest.h>

#include <QStringList>

#include "ConversationCounts.h"
#include "HistoryExport.h"
#include "HistoryKind.h"
#include "HistoryTransferFixture.h"
#include "SearchIndexDeferral.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "StatementSupport.h"

namespace {

using namespace TransferIds;

// The rows of a query as text, NULL shown as such.
QStringList Lines(const QString& sql) {
  QStringList lines;
  EXPECT_TRUE(ForEachRow(MainDatabasePath(), sql, {}, [&](const CSqlite& db) {
    QStringList line;
    for (int column = 0; column < 4; ++column)
      line << (db.GetTypeAt(column) == 5 ? QStringLiteral("NULL") : db.GetTextAt(column));
    lines << line.join(u'|');
  }));
  return lines;
}

// Each log's kept counts (one row per key, zeros left out) against a count of its rows.
void ExpectCountsEqualTheLogs() {
  for (const auto& [log, keys] : {std::pair{u"singlelog"_qs, u"sender,recver,chat_type"_qs},
                                  std::pair{u"multilogatt"_qs, u"multilog_id,0,0"_qs}}) {
    SCOPED_TRACE(log.toStdString());
    const QString counts = ConversationCountsTable(log);
    const QString keyColumns = QString(keys).remove(u",0"_qs);
    EXPECT_EQ(Lines(QStringLiteral("SELECT %1,n FROM %2 WHERE n<>0 ORDER BY %3")
                        .arg(keys, counts, keyColumns)),
              Lines(QStringLiteral("SELECT %1,count(*) FROM %2 GROUP BY %3 ORDER BY %3")
                        .arg(keys, log, keyColumns)));
    EXPECT_EQ(QueryInt64OnPath(MainDatabasePath(),
                               QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 GROUP BY %2 "
                                              "HAVING count(*)>1)")
                                   .arg(counts, keyColumns)),
              0);
  }
}

class ConversationCountsTest : public HistoryTransferFixture {
 protected:
  void AddSingle(const SqlValue& sender, const SqlValue& recver, const SqlValue& chatType) {
    Exec(
        u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
        u"VALUES (?,?,?,1,'s','counted',1700000500)"_qs,
        {sender, recver, chatType});
  }
};

}  // namespace

TEST_F(ConversationCountsTest, RowsWrittenChangedAndDeletedOneByOne) {
  ExpectCountsEqualTheLogs();
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"new messages", [&] { AddSingle(kOwn, kBob, 1), AddSingle(kBob, kOwn, 2); }},
      {"a new conversation", [&] { AddSingle(kOwn, 4242, 1); }},
      {"NULLs are values of their own", [&] { AddSingle({}, kBob, 1), AddSingle(kOwn, {}, {}); }},
      {"a second NULL row", [&] { AddSingle(kOwn, {}, {}); }},
      {"a changed chat type",
       [&] { Exec(u"UPDATE singlelog SET chat_type=2 WHERE recver=?"_qs, {4242}); }},
      {"a changed receiver",
       [&] { Exec(u"UPDATE singlelog SET recver=? WHERE recver IS NULL"_qs, {kCarol}); }},
      {"a changed text counts nothing", [&] { Exec(u"UPDATE singlelog SET content='x'"_qs); }},
      {"one deleted", [&] { Exec(u"DELETE FROM singlelog WHERE sender IS NULL"_qs); }},
      {"a conversation deleted",
       [&] { Exec(u"DELETE FROM singlelog WHERE ? IN (sender,recver)"_qs, {kBob}); }},
      {"multi-person messages",
       [&] {
         Exec(
             u"INSERT INTO multilogatt (multilog_id,sender,content,logtime) SELECT multilog_id,"
             u"sender,content,logtime FROM multilogatt"_qs);
         Exec(u"DELETE FROM multilogatt WHERE id=(SELECT min(id) FROM multilogatt)"_qs);
         Exec(u"UPDATE multilogatt SET multilog_id=multilog_id+100 WHERE id%2=0"_qs);
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    ExpectCountsEqualTheLogs();
  }
}

// A burst of received messages runs without triggers; its deferral counts the rows itself, and
// a burst that is rolled back takes its counts with it.
TEST_F(ConversationCountsTest, ABurstWrittenWithTheTriggersOffIsCountedWithItsTransaction) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    CSqlite db;
    ASSERT_EQ(db.Open(MainDatabasePath()), 0);
    {
      SqlTransaction transaction(db);
      ASSERT_TRUE(transaction.IsOpen());
      SearchIndexDeferral deferral(db);
      ASSERT_TRUE(deferral.Active());
      for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(db.Execute(u"INSERT INTO singlelog (sender,recver,chat_type,content,logtime) "
                             u"VALUES (?,?,1,'burst',?)"_qs,
                             {i % 3 == 0 ? kBob : kOwn, i % 3 == 0 ? kOwn : 7000 + i % 4, i}),
                  0);
        ASSERT_EQ(db.Execute(u"INSERT INTO multilogatt (multilog_id,sender,content,logtime) "
                             u"VALUES (?,?,'burst',?)"_qs,
                             {1 + i % 2, kBob, i}),
                  0);
      }
      ASSERT_TRUE(deferral.Finish());
      if (commit) {
        ASSERT_TRUE(transaction.Commit());
      }
    }
    db.Close();
    ExpectCountsEqualTheLogs();
  }
}

// Imports write with the triggers off; the counts follow them, also when an import adds
// nothing, and when it is taken back.
TEST_F(ConversationCountsTest, ImportsAndTheirUndoingKeepTheCounts) {
  const QString single = Folder() + u"/single.msr"_qs;
  const QString multi = Folder() + u"/multi.msr"_qs;
  ASSERT_TRUE(ExportCategory(HistoryKind::kSingle, single).ok);
  ASSERT_TRUE(ExportCategory(HistoryKind::kMultiPerson, multi).ok);
  DeleteHistory();
  ExpectCountsEqualTheLogs();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first import" : "second import adds nothing");
    EXPECT_TRUE(Import(single).ok);
    EXPECT_TRUE(Import(multi).ok);
    ExpectCountsEqualTheLogs();
  }
  // An import that stops part way: the counts of the rows it took back go too.
  const QString stops = CraftFile(u"stops.msr"_qs, HistoryKind::kSingle);
  Fill(stops,
       u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<1500) INSERT INTO "
       u"singlelog (sender,recver,chat_type,message_type,style,content,logtime) SELECT CASE "
       u"WHEN i=1400 THEN 4343 ELSE ? END,?,1,1,'s','row '||i,1600000000+i FROM c"_qs,
       {kCarol, kOwn});
  // The main database refuses to count the message of 4343, in the file's second batch.
  Exec(
      u"CREATE TRIGGER refuse AFTER INSERT ON singlelog_counts WHEN new.sender=4343 BEGIN "
      u"SELECT RAISE(ABORT,'refused'); END"_qs);
  const std::int64_t rows = Count(u"singlelog"_qs);
  EXPECT_FALSE(Import(stops).ok);
  EXPECT_EQ(Count(u"singlelog"_qs), rows);
  ExpectCountsEqualTheLogs();
}

// A database whose messages were written before the counts existed is counted once at sign-in;
// a second sign-in changes nothing.
TEST_F(ConversationCountsTest, AnExistingDatabaseIsCountedOnce) {
  AddSingle(kOwn, {}, 1);
  for (const char* log : {"singlelog", "multilogatt"}) {
    Exec(QStringLiteral("DROP TABLE %1_counts").arg(QLatin1String(log)));
    for (const char* trigger : {"insert", "delete", "update"})
      Exec(QStringLiteral("DROP TRIGGER %1_counts_%2")
               .arg(QLatin1String(log), QLatin1String(trigger)));
  }
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  EXPECT_FALSE(HasConversationCounts(db, u"singlelog"_qs));
  for (int signIn = 0; signIn < 2; ++signIn) {
    ASSERT_TRUE(EnsureConversationCounts(db));
    ExpectCountsEqualTheLogs();
  }
  AddSingle(kBob, kOwn, 1);
  ExpectCountsEqualTheLogs();
}
