/*
 * Fills a signed-in account's main database with a small, fixed history and gives the tests the
 * steps around an export and import. SetUp writes two pictures and then the rows, some of which
 * name those pictures; the tests' expected counts and texts depend on exactly these rows. A round
 * trip takes Rows as a snapshot, exports, empties the tables with DeleteHistory, imports and
 * compares Rows again. Files for the import rules are made with CraftFile and then filled through
 * Fill.
 */
#include "HistoryTransferFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>

#include "AppPaths.h"
#include "HistoryExport.h"
#include "HistoryImport.h"
#include "HistoryKind.h"
#include "StatementSupport.h"

using namespace TransferIds;

namespace {

QByteArray PictureBytes(const char* format, QColor colour) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// ASSERT_TRUE ends just this helper and not its caller, so SetUp goes on after a failed write with
// the failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

QString HistoryTransferFixture::UserFolder() const {
  return UserFolderPath();
}

QString HistoryTransferFixture::Folder() const {
  // Lies outside the user's recvpic and sendpic folders, which the test of pictures from elsewhere
  // relies on.
  const QString folder = AppPaths::DataPath(QStringLiteral("exports"));
  QDir().mkpath(folder);
  return folder;
}

void HistoryTransferFixture::Exec(const QString& sql, const SqlParams& params) {
  ASSERT_TRUE(ExecuteOnPath(MainDatabasePath(), sql, params)) << sql.toStdString();
}

void HistoryTransferFixture::SetUp() {
  // A fatal failure here makes gtest skip the test body, so no test runs without a ready account.
  ASSERT_TRUE(m_account.Ready());
  m_png = PictureBytes("PNG", Qt::red);
  m_jpeg = PictureBytes("JPEG", Qt::blue);
  m_pngPath = UserFolder() + QStringLiteral("/recvpic/pic1.png");
  m_jpegPath = UserFolder() + QStringLiteral("/sendpic/pic2.jpg");
  WriteFile(m_pngPath, m_png);
  WriteFile(m_jpegPath, m_jpeg);

  const QString contact = u"INSERT INTO contact (id,nickname,type) VALUES (?,?,2)"_qs;
  Exec(contact, {kOwn, u"Alice"_qs});
  Exec(contact, {kBob, u"Bob"_qs});
  Exec(contact, {kCarol, u"卡罗尔"_qs});
  Exec(u"INSERT INTO visitor (id,type,remark) VALUES (?,1,'Guest')"_qs, {kVisitor});

  const QString single =
      u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
      u"VALUES (?,?,?,?,?,?,?)"_qs;
  const QString style = u"0,0,0,0,200,0,宋体"_qs;
  Exec(single, {kOwn, kBob, 1, 1, style, u"你好，世界"_qs, 1700000000});
  Exec(single, {kBob, kOwn, 1, 1, style, u"emoji 😀🎉 𠀋"_qs, 1700000060});
  Exec(single, {kOwn, kBob, 1, 1, style, u"it's \"quoted\" 'twice'"_qs, 1700000120});
  Exec(single, {kBob, kOwn, 1, 2, u"1,0,0,0,180,255,O'Brien Sans"_qs, u"line1\r\nline2\nline3"_qs,
                1700000180});
  // Stored ahead of an earlier message, so the order of the rows isn't the order of their times.
  Exec(single, {kOwn, kCarol, 1, 1, style, u"after 2038"_qs, kAfter2038});
  Exec(single,
       {kOwn, kCarol, 1, 1, style,
        u"look [PIC]%1[\\PIC] and [PIC]%2[\\PIC]"_qs.arg(m_pngPath, m_jpegPath), 1700000300});
  // Chat type 2 belongs to both the one-to-one and the visitor category: the nine rows here export
  // as 7 and 3.
  Exec(single, {kBob, kOwn, 2, 1, style, u"Bob 文件 notice"_qs, 1700000360});
  Exec(single, {kVisitor, kOwn, 10, 1, style, u"访客 hello"_qs, 1700000400});
  Exec(single, {kOwn, kVisitor, 11, 1, style, u"reply to 'guest'"_qs, 1700000460});

  const QString conversation =
      u"INSERT INTO multilog (id,create_id,chat_id,partner,subject,logtime) VALUES (?,?,?,?,?,?)"_qs;
  Exec(conversation, {1, kOwn, 55, u"1000,1001,1004"_qs, u"Plans 'Q1'"_qs, 1700000000});
  // Shares chat_id 55 with conversation 1; create_id is what tells the two apart.
  Exec(conversation, {2, kBob, 55, u"1001,1000"_qs, u"Bob's room"_qs, 1700000010});
  Exec(conversation, {3, 0, 77, QString(), u"Group"_qs, 1700000020});
  const QString message =
      u"INSERT INTO multilogatt (multilog_id,sender,message_type,style,content,logtime) VALUES "
      u"(?,?,1,?,?,?)"_qs;
  Exec(message, {1, kOwn, style, u"多人 hello"_qs, 1700001000});
  Exec(message, {1, 0, style, u"系统：Bob joined"_qs, 1700001010});
  Exec(message, {1, kBob, style, u"pic [PIC]%1[\\PIC]"_qs.arg(m_pngPath), 1700001020});
  Exec(message, {2, kBob, style, u"in Bob's room"_qs, 1700001030});
  Exec(message, {2, kOwn, style, u"same text"_qs, kAfter2038});
  Exec(message, {3, kCarol, style, u"群 message 😀"_qs, 1700001050});
  // Equal to a message in conversation 2 in sender, text and time. Both must survive an import, so
  // a duplicate check has to look at the conversation too.
  Exec(message, {3, kOwn, style, u"same text"_qs, kAfter2038});

  const QString broadcast =
      u"INSERT INTO broadcastlog (sender,partner,style,content,logtime) VALUES (?,?,?,?,?)"_qs;
  Exec(broadcast, {kBob, u"1000,1004"_qs, style, u"plain broadcast"_qs, 1700002000});
  Exec(broadcast, {kCarol, u"1000"_qs, u"Title 'x'"_qs, u"{\\rtf1 titled}"_qs, kAfter2038});
}

std::vector<QStringList> HistoryTransferFixture::Rows(const QString& table) const {
  QString sql;
  if (table == u"singlelog") {
    sql = u"SELECT sender,recver,chat_type,message_type,style,content,logtime FROM singlelog"_qs;
  } else if (table == u"multilog") {
    sql = u"SELECT create_id,chat_id,partner,subject,logtime FROM multilog"_qs;
  } else if (table == u"multilogatt") {
    sql =
        u"SELECT m.create_id,m.chat_id,a.sender,a.message_type,a.style,a.content,a.logtime FROM "
        u"multilogatt a LEFT JOIN multilog m ON m.id=a.multilog_id"_qs;
  } else {
    sql = u"SELECT sender,partner,style,content,logtime FROM %1"_qs.arg(table);
  }
  std::vector<QStringList> rows;
  CSqlite db;
  EXPECT_EQ(db.Open(MainDatabasePath()), 0);
  EXPECT_EQ(db.ExecuteQuery(sql), 0);
  while (db.NextRow() == 0) {
    QStringList row;
    // A row gets seven entries, the width of the widest select, whichever table it comes from, so
    // two snapshots of one table line up.
    for (int column = 0; column < 7; ++column) {
      // 1 is SQLite's integer type; the 64-bit read keeps times after 2038 whole.
      if (db.GetTypeAt(column) == 1) {
        row << QString::number(db.GetInt64At(column));
      } else {
        row << db.GetTextAt(column);
      }
    }
    rows.push_back(row);
  }
  // An import may store rows in another order and under other ids, so the order is made the same
  // here; equal rows stay as separate entries.
  std::ranges::sort(rows);
  return rows;
}

std::int64_t HistoryTransferFixture::Count(const QString& table) const {
  return QueryInt64OnPath(MainDatabasePath(), u"SELECT count(*) FROM %1"_qs.arg(table));
}

TransferOutcome HistoryTransferFixture::ExportCategory(std::int32_t kind,
                                                       const QString& path) const {
  ExportRequest request;
  request.kind = kind;
  request.byPartner = true;
  request.path = path;
  request.ownId = kOwn;
  request.account = kAccount;
  request.ownName = u"Alice"_qs;
  return HistoryExport::ExportToMsr(request);
}

TransferOutcome HistoryTransferFixture::Import(const QString& path) const {
  ImportRequest request{path, kOwn, kAccount};
  MsrKeyRow key;
  // The key filled by the check is handed on to ImportMsr, so the check has to come first. If it
  // fails, that is recorded and the import still tried.
  EXPECT_EQ(HistoryImport::CheckFile(request, key), HistoryImport::Check::kOk);
  return HistoryImport::ImportMsr(request, key);
}

void HistoryTransferFixture::DeleteHistory() {
  for (const char16_t* table :
       {u"singlelog", u"multilog", u"multilogatt", u"broadcastlog", u"systemlog"})
    Exec(u"DELETE FROM %1"_qs.arg(QString::fromUtf16(table)));
  // The contacts stay. The pictures go as well, so a later comparison of their bytes shows that
  // the import wrote them; a picture that is already missing is a failure.
  ASSERT_TRUE(QFile::remove(m_pngPath));
  ASSERT_TRUE(QFile::remove(m_jpegPath));
}

QString HistoryTransferFixture::CraftFile(const QString& name, std::int32_t chattype,
                                          std::int32_t id, const QString& account) const {
  const QString path = Folder() + u'/' + name;
  MsrKeyRow key{id, account, chattype, 1700000000, 1};
  QString error;
  EXPECT_TRUE(MsrExportFile::Create(path, key, error)) << error.toStdString();
  return path;
}

void HistoryTransferFixture::Fill(const QString& path, const QString& sql,
                                  const SqlParams& params) const {
  CSqlite file;
  ASSERT_EQ(file.OpenOwnConnection(path), 0);
  ASSERT_EQ(file.Execute(sql, params), 0) << sql.toStdString();
}
