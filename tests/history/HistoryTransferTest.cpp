// Export to history export files and import from them: round trips without loss, duplicates,
// files of the earlier format, other accounts' files and crafted files.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "AppPaths.h"

#include "HistoryExport.h"
#include "HistoryImport.h"
#include "HistoryKind.h"
#include "HistoryTransfer.h"
#include "HistoryTransferFixture.h"
#include "MsrPictures.h"
#include "Sqlite.h"
#include "SqliteSettings.h"
#include "StatementSupport.h"
#include "TestSupport.h"

using namespace TransferIds;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::int64_t FileInt(const QString& path, const QString& sql) {
  CSqlite file;
  // -1 stands for a file that doesn't open, a query that fails or no row, so that a check for a
  // count of 0 can't pass on a missing file.
  if (file.OpenReadOnly(path) != 0 || file.ExecuteQuery(sql) != 0 || file.NextRow() != 0) return -1;
  return file.GetInt64At(0);
}

// Every message of the log has its entry in the search index, made from its text.
void ExpectSearchIndexComplete(const QString& table) {
  // The log must not be empty, or the counts would agree at 0. Then the index must have as many
  // entries as the log, and the same number must remain when they are joined on docid and compared
  // with freshly made grams, which finds an entry that belongs to the wrong message.
  const std::int64_t rows =
      QueryInt64OnPath(MainDatabasePath(), QStringLiteral("SELECT count(*) FROM %1").arg(table));
  EXPECT_GT(rows, 0) << table.toStdString();
  EXPECT_EQ(QueryInt64OnPath(MainDatabasePath(),
                             QStringLiteral("SELECT count(*) FROM %1_search").arg(table)),
            rows)
      << table.toStdString();
  EXPECT_EQ(QueryInt64OnPath(MainDatabasePath(),
                             QStringLiteral("SELECT count(*) FROM %1 JOIN %1_search ON "
                                            "%1_search.docid=%1.id WHERE "
                                            "%1_search.grams=history_grams(%1.content)")
                                 .arg(table)),
            rows)
      << table.toStdString();
}

}  // namespace

class HistoryRoundTripTest : public HistoryTransferFixture {};

// Takes a snapshot, exports four categories, deletes, imports and compares. Rows leaves out the
// ids, so the comparison holds although the conversations get new ones.
TEST_F(HistoryRoundTripTest, EveryCategoryComesBackRowForRowWithItsPictures) {
  const std::vector<QStringList> singles = Rows(u"singlelog"_qs);
  const std::vector<QStringList> conversations = Rows(u"multilog"_qs);
  const std::vector<QStringList> messages = Rows(u"multilogatt"_qs);
  const std::vector<QStringList> broadcasts = Rows(u"broadcastlog"_qs);
  ASSERT_EQ(singles.size(), 9u);
  ASSERT_EQ(messages.size(), 7u);

  // The numbers count messages: multi.msr has 7 and not 10 with its three conversations. The
  // one-to-one and visitor files share the chat type 2 row, so 7 + 3 = 10 stands for nine rows in
  // the table.
  const struct {
    std::int32_t kind;
    const char* name;
    std::int64_t rows;
  } exports[] = {{HistoryKind::kSingle, "single.msr", 7},
                 {HistoryKind::kVisitorWeb, "visitors.msr", 3},
                 {HistoryKind::kMultiPerson, "multi.msr", 7},
                 {HistoryKind::kBroadcast, "broadcast.msr", 2}};
  for (const auto& item : exports) {
    const QString path = Folder() + u'/' + QString::fromLatin1(item.name);
    const TransferOutcome outcome = ExportCategory(item.kind, path);
    EXPECT_TRUE(outcome.ok) << item.name << " " << outcome.error.toStdString();
    EXPECT_EQ(outcome.rows, item.rows) << item.name;
    EXPECT_EQ(FileInt(path, u"SELECT newtype FROM key"_qs), 1) << item.name;
    EXPECT_EQ(FileInt(path, u"SELECT chattype FROM key"_qs), item.kind) << item.name;
  }
  // Each picture reference of the exported messages carried its file.
  EXPECT_EQ(FileInt(Folder() + u"/single.msr"_qs, u"SELECT count(*) FROM pic"_qs), 2);
  EXPECT_EQ(FileInt(Folder() + u"/multi.msr"_qs, u"SELECT count(*) FROM pic"_qs), 1);

  DeleteHistory();
  // Conversations get other ids here than where they were exported.
  Exec(
      u"INSERT INTO multilog (id,create_id,chat_id,partner,subject,logtime) VALUES "
      u"(1,999,999,'','other',1)"_qs);
  // With ids 1 and 2 taken, the three imported conversations can't all return to their old ids 1,
  // 2 and 3, so messages have to follow their conversation by something other than the stored
  // number.
  Exec(
      u"INSERT INTO multilog (id,create_id,chat_id,partner,subject,logtime) VALUES "
      u"(2,998,998,'','other',1)"_qs);
  for (const auto& item : exports) {
    // The rows aren't counted here: the visitor file's chat type 2 row is already in from the
    // first file and is passed over as a duplicate.
    const TransferOutcome outcome = Import(Folder() + u'/' + QString::fromLatin1(item.name));
    EXPECT_TRUE(outcome.ok) << item.name << " " << outcome.error.toStdString();
  }
  Exec(u"DELETE FROM multilog WHERE create_id IN (998,999)"_qs);

  EXPECT_EQ(Rows(u"singlelog"_qs), singles);
  EXPECT_EQ(Rows(u"multilog"_qs), conversations);
  EXPECT_EQ(Rows(u"multilogatt"_qs), messages);
  EXPECT_EQ(Rows(u"broadcastlog"_qs), broadcasts);
  // DeleteHistory removed both pictures, so these bytes can come from the pic tables of the files
  // and from nowhere else.
  EXPECT_EQ(ReadAll(m_pngPath), m_png);
  EXPECT_EQ(ReadAll(m_jpegPath), m_jpeg);
}

TEST_F(HistoryRoundTripTest, ASecondImportAddsNothing) {
  const QString path = Folder() + u"/single.msr"_qs;
  ASSERT_TRUE(ExportCategory(HistoryKind::kSingle, path).ok);
  const QString multi = Folder() + u"/multi.msr"_qs;
  ASSERT_TRUE(ExportCategory(HistoryKind::kMultiPerson, multi).ok);
  DeleteHistory();
  EXPECT_EQ(Import(path).rows, 7);
  EXPECT_EQ(Import(multi).rows, 7);
  ExpectSearchIndexComplete(u"singlelog"_qs);
  ExpectSearchIndexComplete(u"multilogatt"_qs);
  const TransferOutcome again = Import(path);
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.rows, 0);
  const TransferOutcome multiAgain = Import(multi);
  EXPECT_TRUE(multiAgain.ok);
  EXPECT_EQ(multiAgain.rows, 0);
  EXPECT_EQ(Count(u"singlelog"_qs), 7);
  EXPECT_EQ(Count(u"multilog"_qs), 3);
  // Seven also means that Alice's "same text" is still there twice, once in each of two
  // conversations.
  EXPECT_EQ(Count(u"multilogatt"_qs), 7);
}

TEST_F(HistoryRoundTripTest, TheChosenRowsAndTheTimeSpanLimitTheExport) {
  ExportRequest request;
  request.kind = HistoryKind::kSingle;
  request.ids = {kCarol};
  request.time.from = 1700000200;
  request.path = Folder() + u"/carol.msr"_qs;
  request.ownId = kOwn;
  request.account = kAccount;
  TransferOutcome outcome = HistoryExport::ExportToMsr(request);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.rows, 2);  // the picture message and the one after 2038
  EXPECT_EQ(FileInt(request.path, u"SELECT max(logtime) FROM singlelog"_qs), kAfter2038);

  // A time span without messages gives the key row only, and succeeds.
  request.time = {1, 2};
  outcome = HistoryExport::ExportToMsr(request);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.rows, 0);
  // The same path is exported to again, so a count of 1 also shows that the new file replaced the
  // old one rather than adding to it.
  EXPECT_EQ(FileInt(request.path, u"SELECT count(*) FROM key"_qs), 1);

  // One conversation: its row without the time span, its messages within it.
  request.kind = HistoryKind::kMultiPerson;
  request.ids = {2};
  // From and to are the same second and the message at that second is still expected, so both ends
  // count as inside. Conversation 2's other message, after 2038, falls out.
  request.time = {std::int64_t{1700001030}, std::int64_t{1700001030}};
  outcome = HistoryExport::ExportToMsr(request);
  EXPECT_EQ(outcome.rows, 1);
  EXPECT_EQ(FileInt(request.path, u"SELECT count(*) FROM multilog"_qs), 1);
  // Packs two values into the one integer FileInt can return: 55 * 10000 + 1001 = 551001. It shows
  // that an exported message carries its conversation's chat_id and create_id.
  EXPECT_EQ(FileInt(request.path, u"SELECT chat_id*10000+create_id FROM multilogatt"_qs),
            55 * 10000 + kBob);
}

TEST_F(HistoryRoundTripTest, AnExportNamedLikeTheMainDatabaseIsAFileOfItsOwn) {
  const std::int64_t before = Count(u"singlelog"_qs);
  // The name contains "kiv_new.db" but belongs to another file. An unchanged count in the main
  // database and 7 rows in the file show that the export went to the path given.
  const QString path = Folder() + u"/kiv_new.db 备份.msr"_qs;
  ASSERT_TRUE(ExportCategory(HistoryKind::kSingle, path).ok);
  EXPECT_EQ(Count(u"singlelog"_qs), before);
  EXPECT_EQ(FileInt(path, u"SELECT count(*) FROM singlelog"_qs), 7);
  // The main database itself is never a target.
  const TransferOutcome refused = ExportCategory(HistoryKind::kSingle, MainDatabasePath());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(Count(u"singlelog"_qs), before);
}

TEST_F(HistoryRoundTripTest, ManyRowsAndLongIdListsCrossTheBatches) {
  // 1,200 more messages with Bob; a row between Bob and Carol is written once although both
  // are chosen in different id lists.
  Exec(
      u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<1200) INSERT INTO "
      u"singlelog (sender,recver,chat_type,message_type,style,content,logtime) SELECT ?,?,1,1,"
      u"'s','bulk '||i,1600000000+i/3 FROM c"_qs,
      {kOwn, kBob});
  // Neither side is the user, yet the row belongs to the export because one side is a chosen id.
  Exec(
      u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
      u"VALUES (?,?,1,1,'s','between',5)"_qs,
      {kBob, kCarol});
  // These are 9 + 1200 + 1 = 1210 rows. The bulk times use i/3 in whole numbers, so up to three
  // messages share a second and time alone can't tell them apart.
  const std::vector<QStringList> singles = Rows(u"singlelog"_qs);
  ExportRequest request;
  request.kind = HistoryKind::kSingle;
  request.ids = {kBob};
  // 900 ids without messages, placed between Bob and Carol so that the two land in different id
  // lists.
  for (std::int32_t id = 20000; id < 20900; ++id)
    request.ids.push_back(id);
  request.ids.push_back(kCarol);
  request.path = Folder() + u"/many.msr"_qs;
  request.ownId = kOwn;
  request.account = kAccount;
  const TransferOutcome outcome = HistoryExport::ExportToMsr(request);
  EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
  // Bob's five and Carol's two fixture messages make 7. The last 1 is the row between them;
  // written once per list it would bring the sum to 1209.
  EXPECT_EQ(outcome.rows, 7 + 1200 + 1);
  DeleteHistory();
  EXPECT_EQ(Import(request.path).rows, 7 + 1200 + 1);
  EXPECT_EQ(Rows(u"singlelog"_qs).size(), singles.size() - 2);  // the visitor rows
  // The import's transactions indexed their messages together; the triggers index the next
  // message written again.
  ExpectSearchIndexComplete(u"singlelog"_qs);
  Exec(
      u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
      u"VALUES (?,?,1,1,'s','after the import',9)"_qs,
      {kBob, kOwn});
  // Counts the message just added as well, so triggers that no longer work after the import would
  // show here.
  ExpectSearchIndexComplete(u"singlelog"_qs);
}

TEST_F(HistoryRoundTripTest, PicturesOutsideTheUsersPictureFoldersStayOut) {
  const QString secret = Folder() + u"/secret.png"_qs;
  QFile file(secret);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(m_png);
  file.close();
  // The first reference names the file outright. The second starts with the recvpic folder and
  // climbs out of it again, so comparing the beginning of the path isn't enough.
  Exec(
      u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
      u"VALUES (?,?,1,1,'s',?,5)"_qs,
      {kBob, kOwn,
       u"[PIC]%1[\\PIC] [PIC]%2/../../../exports/secret.png[\\PIC]"_qs.arg(
           secret, UserFolder() + u"/recvpic"_qs)});
  const QString path = Folder() + u"/single.msr"_qs;
  ASSERT_TRUE(ExportCategory(HistoryKind::kSingle, path).ok);
  EXPECT_EQ(FileInt(path, u"SELECT count(*) FROM pic"_qs), 2);
  EXPECT_EQ(FileInt(path, u"SELECT count(*) FROM pic WHERE path LIKE '%secret%'"_qs), 0);
}

TEST_F(HistoryRoundTripTest, AnUnreadableTableFailsTheExport) {
  Exec(u"ALTER TABLE broadcastlog RENAME TO broadcastlog_gone"_qs);
  const TransferOutcome outcome = ExportCategory(HistoryKind::kBroadcast, Folder() + u"/b.msr"_qs);
  Exec(u"ALTER TABLE broadcastlog_gone RENAME TO broadcastlog"_qs);
  // A table that can't be read must not pass for an empty one, since an export without messages
  // counts as a success.
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.rows, 0);
}

TEST_F(HistoryRoundTripTest, WithoutTheTemplateTheExportFailsAndSaysWhy) {
  const QString program = AppPaths::ProgramFolder();
  QTemporaryDir empty;
  // The folder is one setting for the whole program, so the real one is kept above and put back
  // right after the export, before the checks.
  AppPaths::SetProgramFolder(empty.path());
  const TransferOutcome outcome = ExportCategory(HistoryKind::kSingle, Folder() + u"/t.msr"_qs);
  AppPaths::SetProgramFolder(program);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.notice, u"文件 %1/kivtpl/exp.db 不存在！"_qs.arg(empty.path()));
  EXPECT_FALSE(QFileInfo::exists(Folder() + u"/t.msr"_qs));
}

TEST_F(HistoryRoundTripTest, TheFileIsKeyedAndTheImportLeavesItUntouched) {
  const QString path = Folder() + u"/single.msr"_qs;
  ASSERT_TRUE(ExportCategory(HistoryKind::kSingle, path).ok);
  const QByteArray bytes = ReadAll(path);
  // A plain SQLite file begins with this text. The second check looks in the raw bytes for
  // "quoted", a word from one of Alice's messages.
  EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
  EXPECT_FALSE(bytes.contains("quoted"));
  DeleteHistory();
  EXPECT_EQ(Import(path).rows, 7);
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_FALSE(QFileInfo::exists(path + u"-journal"_qs));
}

TEST_F(HistoryRoundTripTest, APlainFileIsReadAsItIsAndNotConverted) {
  const QString path = Folder() + u"/plain.msr"_qs;
  // Switched off so that the file is written without a key. It is switched on again before the
  // import, which thus meets a plain file under the normal setting.
  SqliteSettings::SetEncode(false);
  {
    // The block ends the connection before the setting changes and the bytes are read.
    CSqlite file;
    ASSERT_EQ(file.OpenOwnConnection(path), 0);
    // The key table has no newtype column and the file has no pic table; the import has to manage
    // without both.
    ASSERT_EQ(file.Execute(u"CREATE TABLE key (id,account,chattype,exporttime)"_qs), 0);
    ASSERT_EQ(file.Execute(u"INSERT INTO key VALUES (?,?,5,0)"_qs, {kOwn, kAccount}), 0);
    ASSERT_EQ(file.Execute(u"CREATE TABLE broadcastlog (sender,partner,style,content,logtime)"_qs),
              0);
    ASSERT_EQ(file.Execute(u"INSERT INTO broadcastlog VALUES (?,'1000','s','plain',7)"_qs, {kBob}),
              0);
  }
  SqliteSettings::SetEncode(true);
  const QByteArray bytes = ReadAll(path);
  ASSERT_TRUE(bytes.startsWith("SQLite format 3"));
  const TransferOutcome outcome = Import(path);
  EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
  EXPECT_EQ(outcome.rows, 1);
  EXPECT_EQ(ReadAll(path), bytes);
}

class HistoryImportRulesTest : public HistoryTransferFixture {};

TEST_F(HistoryImportRulesTest, AnotherAccountsFileIsRefused) {
  // Each file differs from the user in just one respect, the account or the id; either is enough
  // for a refusal.
  const struct {
    const char* name;
    std::int32_t id;
    QString account;
  } files[] = {{"other-account.msr", kOwn, u"mallory@demo.pelquardo"_qs},
               {"other-id.msr", kBob, kAccount}};
  for (const auto& item : files) {
    const QString path = CraftFile(QString::fromLatin1(item.name), 1, item.id, item.account);
    MsrKeyRow key;
    EXPECT_EQ(HistoryImport::CheckFile({path, kOwn, kAccount}, key),
              HistoryImport::Check::kOtherAccount)
        << item.name;
  }
  // A file that is no database, and one whose key table is empty.
  const QString junk = Folder() + u"/junk.msr"_qs;
  QFile file(junk);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  MsrKeyRow key;
  EXPECT_EQ(HistoryImport::CheckFile({junk, kOwn, kAccount}, key),
            HistoryImport::Check::kCannotOpen);
  const QString empty = CraftFile(u"empty-key.msr"_qs, 1);
  Fill(empty, u"DELETE FROM key"_qs);
  EXPECT_EQ(HistoryImport::CheckFile({empty, kOwn, kAccount}, key),
            HistoryImport::Check::kNoKeyTable);
}

TEST_F(HistoryImportRulesTest, AFileOfTheEarlierFormatMapsIdsThroughIdOld) {
  // Alice was 9000 and Bob 9001 before the renumbering; 7777 has no new id.
  Exec(u"UPDATE contact SET id_old=9000 WHERE id=?"_qs, {kOwn});
  Exec(u"UPDATE contact SET id_old=9001 WHERE id=?"_qs, {kBob});
  const QString path = CraftFile(u"old.msr"_qs, HistoryKind::kSingle, 9000);
  // Without a newtype value the file counts as one of the earlier format, and its ids are looked
  // up in id_old.
  Fill(path, u"UPDATE key SET newtype=NULL"_qs);
  const QString insert =
      u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
      u"VALUES (?,?,1,1,'s',?,?)"_qs;
  Fill(path, insert, {9000, 9001, u"old numbering"_qs, -2094967296});  // 2200000000 as 32 bits
  // An id with no match in contact is kept as it is, and the row is imported all the same.
  Fill(path, insert, {7777, 9000, u"unknown sender"_qs, 1500000000});
  Exec(u"DELETE FROM singlelog"_qs);

  const TransferOutcome outcome = Import(path);
  EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
  EXPECT_EQ(outcome.rows, 2);
  const std::vector<QStringList> expected = {{u"1000"_qs,
                                              u"1001"_qs,
                                              u"1"_qs,
                                              u"1"_qs,
                                              u"s"_qs,
                                              u"old numbering"_qs,
                                              u"2200000000"_qs,
                                              {},
                                              {}},
                                             {u"7777"_qs,
                                              u"1000"_qs,
                                              u"1"_qs,
                                              u"1"_qs,
                                              u"s"_qs,
                                              u"unknown sender"_qs,
                                              u"1500000000"_qs,
                                              {},
                                              {}}};
  std::vector<QStringList> rows = Rows(u"singlelog"_qs);
  // The expected rows have nine entries and Rows gives seven, so null strings fill them up before
  // the comparison.
  for (QStringList& row : rows)
    row.resize(9);
  EXPECT_EQ(rows, expected);

  // Without the user's old id the same file is another account's.
  Exec(u"UPDATE contact SET id_old=0 WHERE id=?"_qs, {kOwn});
  MsrKeyRow key;
  EXPECT_EQ(HistoryImport::CheckFile({path, kOwn, kAccount}, key),
            HistoryImport::Check::kOtherAccount);
}

TEST_F(HistoryImportRulesTest, DuplicatesFollowEachTablesKey) {
  // systemlog rows are compared by style, time and content; two equal rows of one file are both
  // written; a one-to-one row differing only in style or sender is still a duplicate.
  const QString system = CraftFile(u"system.msr"_qs, HistoryKind::kSystem);
  Exec(
      u"INSERT INTO systemlog (sender,subject,style,content,logtime) VALUES (0,'s','st','a',5)"_qs);
  const QString insert =
      u"INSERT INTO systemlog (sender,subject,style,content,logtime) VALUES (0,?,?,?,?)"_qs;
  // Of the four rows the first is stored already and the other three are new. The twins are
  // compared with what the database held before, not with each other, so both go in: 1 + 3 = 4.
  Fill(system, insert, {u"s"_qs, u"st"_qs, u"a"_qs, 5});      // stored already
  Fill(system, insert, {u"s"_qs, u"st"_qs, u"other"_qs, 5});  // another content
  Fill(system, insert, {u"twice"_qs, u"st"_qs, u"twin"_qs, 6});
  Fill(system, insert, {u"twice"_qs, u"st"_qs, u"twin"_qs, 6});
  EXPECT_EQ(Import(system).rows, 3);
  EXPECT_EQ(Count(u"systemlog"_qs), 4);

  const QString single = CraftFile(u"single-dup.msr"_qs, HistoryKind::kSingle);
  const QString row =
      u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
      u"VALUES (?,?,?,?,?,?,?)"_qs;
  // Carol to Bob, message type 7 and another style, yet the same chat type, text and time as
  // Alice's first message: a duplicate. The next row has chat type 2 and counts as new.
  Fill(single, row, {kCarol, kBob, 1, 7, u"other style"_qs, u"你好，世界"_qs, 1700000000});
  Fill(single, row, {kOwn, kBob, 2, 1, u"s"_qs, u"你好，世界"_qs, 1700000000});  // chat type 2
  EXPECT_EQ(Import(single).rows, 1);
}

TEST_F(HistoryImportRulesTest, CraftedFilesComeOutHarmless) {
  const QString path = CraftFile(u"crafted.msr"_qs, HistoryKind::kSingle);
  const QString row =
      u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
      u"VALUES (?,?,1,1,?,?,?)"_qs;
  // Must arrive in the style column letter for letter, which the query further down checks; pasted
  // into an SQL text it would end the string at its quote.
  const QString quote = u"x'); DROP TABLE singlelog; --"_qs;
  Fill(path, row, {kBob, kOwn, quote, u"[PIC]..\\..\\evil.png[\\PIC]"_qs, 1});
  Fill(path, row, {kBob, kOwn, u"s"_qs, u"[PIC]/etc/cron.d/job.png[\\PIC]"_qs, 2});
  const QString pic = u"INSERT INTO pic (path,content,datalen) VALUES (?,?,?)"_qs;
  const QByteArray png = m_png;
  Fill(path, pic, {u"..\\..\\evil.png"_qs, png, static_cast<std::int64_t>(png.size())});
  // The length claims 1 << 40 bytes for a small picture. What counts is the blob's real size, and
  // the file written equals m_png.
  Fill(path, pic, {u"/etc/cron.d/job.png"_qs, png, std::int64_t{1} << 40});  // beyond the blob
  Fill(path, pic, {u"C:\\x\\script.png"_qs, QByteArray("#!/bin/sh\nrm -rf ~\n"), 19});
  // The last part of this path is "..", which can't name a file, so nothing is written for it.
  Fill(path, pic, {u"C:\\x\\.."_qs, png, static_cast<std::int64_t>(png.size())});

  const TransferOutcome outcome = Import(path);
  EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
  EXPECT_EQ(outcome.rows, 2);
  EXPECT_EQ(SignedInAccount::QueryText(MainDatabasePath(),
                                       u"SELECT style FROM singlelog WHERE logtime=1"_qs),
            quote);
  // The pictures land in recvpic under their own name only, at most the blob's bytes, and a
  // blob that is no picture is not written.
  const QString recv = UserFolder() + u"/recvpic/"_qs;
  EXPECT_EQ(ReadAll(recv + u"evil.png"_qs), png);
  EXPECT_EQ(ReadAll(recv + u"job.png"_qs), png);
  EXPECT_FALSE(QFileInfo::exists(recv + u"script.png"_qs));
  EXPECT_FALSE(QFileInfo::exists(UserFolder() + u"/evil.png"_qs));
  EXPECT_FALSE(QFileInfo::exists(Folder() + u"/evil.png"_qs));
  EXPECT_EQ(QDir(recv).entryList(QDir::Files).size(), 3);  // pic1.png of the fixture, and two
  // The references point at the user's folder.
  EXPECT_EQ(SignedInAccount::QueryText(MainDatabasePath(),
                                       u"SELECT content FROM singlelog WHERE logtime=2"_qs),
            u"[PIC]%1job.png[\\PIC]"_qs.arg(recv));

  // A broadcast's member list keeps numbers only; a subject with a quote stays as it is.
  const QString broadcast = CraftFile(u"crafted-broadcast.msr"_qs, HistoryKind::kBroadcast);
  // The middle part of the list starts with a digit but isn't a number, so it is dropped whole:
  // 1000 and 1004 remain, with no stray 1.
  Fill(broadcast,
       u"INSERT INTO broadcastlog (sender,partner,style,content,logtime) VALUES (?,?,?,?,?)"_qs,
       {kBob, u"1000,1'||(SELECT account FROM contact)||',1004"_qs, u"a'b"_qs, u"c"_qs, 9});
  EXPECT_EQ(Import(broadcast).rows, 1);
  EXPECT_EQ(SignedInAccount::QueryText(MainDatabasePath(),
                                       u"SELECT partner FROM broadcastlog WHERE logtime=9"_qs),
            u"1000,1004"_qs);
}

TEST_F(HistoryImportRulesTest, AMessageWithoutItsConversationIsCountedAsFailed) {
  const QString path = CraftFile(u"orphan.msr"_qs, HistoryKind::kMultiPerson);
  // The message names chat 4242 of creator 4242, but the file has no multilog row for it, so there
  // is nothing to attach it to.
  Fill(path,
       u"INSERT INTO multilogatt (multilog_id,sender,message_type,style,content,logtime,"
       u"create_id,chat_id) VALUES (1,?,1,'s','lost',5,4242,4242)"_qs,
       {kBob});
  const TransferOutcome outcome = Import(path);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.failedRows, 1);
  EXPECT_EQ(Count(u"multilogatt"_qs), 7);
}

// An import killed in the middle keeps what its committed transactions wrote, each row once and
// each in the search index, and the file's pictures unwritten; the import run again adds the
// rest, so that every row of the file is there once, none lost and none doubled. (The test stops
// the import once its first rows are in, so that the kill comes in the middle.)
TEST_F(HistoryImportRulesTest, AnImportKilledInTheMiddleLosesAndDoublesNothing) {
  // Large enough that the import should still be at work when its first rows are seen; a check
  // below fails if it had finished already.
  constexpr int kRows = 20000;
  const QString path = CraftFile(u"killed.msr"_qs, HistoryKind::kSingle);
  Fill(path,
       u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<?) INSERT INTO "
       u"singlelog (sender,recver,chat_type,message_type,style,content,logtime) SELECT ?,?,1,1,"
       u"'s','导入 '||i,1600000000+i FROM c"_qs,
       {kRows, kBob, kOwn});
  // Rows with a higher id came from the import, which keeps the fixture's messages out of the
  // counts.
  const std::int64_t highest =
      QueryInt64OnPath(MainDatabasePath(), u"SELECT max(id) FROM singlelog"_qs);
  const auto imported = [&](CSqlite& db, const QString& what) {
    std::int64_t value = -1;
    if (db.ExecuteQuery(what, {highest}) == 0 && db.NextRow() == 0) value = db.GetInt64At(0);
    // Ends the read on the database, so that the polling connection doesn't hold a lock that the
    // importing process would have to wait for.
    db.Finalize();
    return value;
  };
  const QString rows = u"SELECT count(*) FROM singlelog WHERE id>?"_qs;
  // An imported text is unique through its number i, so this count falls below the row count as
  // soon as a row is doubled.
  const QString distinct = u"SELECT count(DISTINCT content) FROM singlelog WHERE id>?"_qs;
  const QString unindexed =
      u"SELECT count(*) FROM singlelog WHERE id>? AND id NOT IN (SELECT docid FROM "
      u"singlelog_search)"_qs;
  CSqlite watch;
  ASSERT_EQ(watch.OpenOwnConnection(MainDatabasePath()), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ImportRequest request{path, kOwn, kAccount};
    MsrKeyRow key;
    if (HistoryImport::CheckFile(request, key) != HistoryImport::Check::kOk) _exit(2);
    // _exit leaves without running destructors or gtest's closing work; the child's copy of the
    // fixture must not clean up what the parent still uses.
    _exit(HistoryImport::ImportMsr(request, key).ok ? 0 : 1);
  }
  const bool firstRows = WaitUntil([&] { return imported(watch, rows) > 0; }, 20000);
  // Stopped wherever it is (in a transaction or between two), the import is killed there.
  kill(child, SIGSTOP);
  // Read while the child stands still, so the number can't move between this line and the kill.
  const std::int64_t before = imported(watch, rows);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Checked after waitpid, so that a failure here doesn't leave the child behind.
  ASSERT_TRUE(firstRows);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_GT(before, 0);
  // A finished import would give 20000 and show nothing about a kill in the middle.
  EXPECT_LT(before, kRows);
  // The count is the same after the kill: the rows of an open transaction weren't visible before
  // and are gone now.
  EXPECT_EQ(imported(watch, rows), before);
  EXPECT_EQ(imported(watch, distinct), before);
  EXPECT_EQ(imported(watch, unindexed), 0);

  const TransferOutcome outcome = Import(path);
  EXPECT_TRUE(outcome.ok);
  // If 6000 rows were in at the kill, the second run adds 14000; rows already there are passed
  // over as duplicates.
  EXPECT_EQ(outcome.rows, kRows - before);
  EXPECT_EQ(imported(watch, rows), kRows);
  EXPECT_EQ(imported(watch, distinct), kRows);
  EXPECT_EQ(imported(watch, unindexed), 0);
}

// The main database refuses a write in the middle of the import (here the search index of a
// message with "#", in the second batch of the file's rows): what the committed transactions
// wrote before is taken back, the file's pictures are not written, and the result says so.
TEST_F(HistoryImportRulesTest, AnImportThatStopsLeavesTheDatabaseAsItWas) {
  const QString path = CraftFile(u"stops.msr"_qs, HistoryKind::kSingle);
  // Row 1400 has the "#" that the search table's check refuses, so the rows ahead of it include
  // ones that are already committed.
  Fill(path,
       u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<1500) INSERT INTO "
       u"singlelog (sender,recver,chat_type,message_type,style,content,logtime) SELECT ?,?,1,1,"
       u"'s',CASE WHEN i=1400 THEN 'stop #' ELSE 'row '||i END,1600000000+i FROM c"_qs,
       {kBob, kOwn});
  Fill(path, u"INSERT INTO pic (path,content,datalen) VALUES (?,?,?)"_qs,
       {u"C:\\x\\recvpic\\new.png"_qs, m_png, static_cast<std::int64_t>(m_png.size())});
  Exec(u"DROP TABLE singlelog_search"_qs);
  // An ordinary table takes the place of the index, with a CHECK that fails on one character.
  // 57379 is 57344 + 35: E000 in hex plus the code of "#".
  Exec(
      u"CREATE TABLE singlelog_search (docid INTEGER PRIMARY KEY, grams TEXT CHECK "
      u"(instr(grams,char(57379))=0))"_qs);  // U+E023: the pairs' "#"
  const std::vector<QStringList> before = Rows(u"singlelog"_qs);
  const std::int64_t highest =
      QueryInt64OnPath(MainDatabasePath(), u"SELECT max(id) FROM singlelog"_qs);

  const TransferOutcome outcome = Import(path);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.rows, 0);
  EXPECT_EQ(Rows(u"singlelog"_qs), before);
  EXPECT_EQ(QueryInt64OnPath(MainDatabasePath(), u"SELECT max(id) FROM singlelog"_qs), highest);
  // The index entries have to go with their messages, or a search would find ids that no longer
  // exist.
  EXPECT_EQ(QueryInt64OnPath(MainDatabasePath(),
                             u"SELECT count(*) FROM singlelog_search WHERE docid>?"_qs, {highest}),
            0);
  EXPECT_FALSE(QFileInfo::exists(UserFolder() + u"/recvpic/new.png"_qs));
  EXPECT_EQ(HistoryTransfer::ResultText(HistoryTransfer::kImport, outcome, path), u"导入失败！"_qs);
}

TEST_F(HistoryImportRulesTest, ReferencesPointAtTheUsersFoldersWhicheverSeparator) {
  const QString user = UserFolderPath();
  // The parent folder decides: sendpic stays sendpic if it holds the file directly, and another
  // folder becomes recvpic, as /home/sendpic/x/d.png shows. A name without a folder, a path ending
  // in ".." and a reference without its closing tag are left alone.
  const struct {
    QString content;
    QString expected;
  } cases[] = {
      {u"[PIC]C:\\u\\sendpic\\a.png[\\PIC]"_qs, u"[PIC]%1/sendpic/a.png[\\PIC]"_qs.arg(user)},
      {u"[PIC]C:\\u\\recvpic\\b.png[\\PIC]"_qs, u"[PIC]%1/recvpic/b.png[\\PIC]"_qs.arg(user)},
      {u"[PIC]/home/u/sendpic/c.png[\\PIC]"_qs, u"[PIC]%1/sendpic/c.png[\\PIC]"_qs.arg(user)},
      {u"[PIC]/home/sendpic/x/d.png[\\PIC]"_qs, u"[PIC]%1/recvpic/d.png[\\PIC]"_qs.arg(user)},
      {u"[PIC]plain.png[\\PIC]"_qs, u"[PIC]plain.png[\\PIC]"_qs},
      {u"[PIC]a\\..[\\PIC]"_qs, u"[PIC]a\\..[\\PIC]"_qs},
      {u"[PIC]C:\\open.png"_qs, u"[PIC]C:\\open.png"_qs},
  };
  for (const auto& item : cases) {
    QString content = item.content;
    MsrPictures::RewriteRefs(content);
    EXPECT_EQ(content, item.expected) << item.content.toStdString();
  }
}

TEST(MsrExportFileTest, TimesAreReadEitherWay) {
  EXPECT_EQ(MsrExportFile::ReadTime(1700000000), 1700000000);
  // A negative time was cut to 32 bits and gets 2^32 added: 4294967296 - 2094967296 = 2200000000.
  EXPECT_EQ(MsrExportFile::ReadTime(-2094967296), 2200000000);
  EXPECT_EQ(MsrExportFile::ReadTime(2200000000), 2200000000);
  // 5 << 33 is 42949672960, whose lower 32 bits are zero; passing through a 32-bit value would
  // give 0.
  EXPECT_EQ(MsrExportFile::ReadTime(std::int64_t{5} << 33), std::int64_t{5} << 33);
}
