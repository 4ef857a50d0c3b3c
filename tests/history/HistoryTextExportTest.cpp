// The text export's bytes, the default names and the result texts.

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "ExportNames.h"
#include "HistoryKind.h"
#include "HistoryTransfer.h"
#include "HistoryTransferFixture.h"
#include "TextHistoryExport.h"
#include "Utf16File.h"

using namespace TransferIds;

namespace {

// A separator stands ahead of a block's participants and another closes the block, so a text holds
// twice as many separators as blocks.
const QString kSep = QString(52, u'=') + u"\r\n"_qs;
const QString kEnd = kSep + u"\r\n"_qs;

// The seconds are turned into local time, so the expected texts follow the machine's time zone and
// can't be written as fixed strings.
QString Time(std::int64_t time) {
  return QDateTime::fromSecsSinceEpoch(time).toString(u"yyyy年MM月dd日 HH:mm:ss"_qs);
}

}  // namespace

class TextExportTest : public HistoryTransferFixture {
 protected:
  // Exports and returns the file's text; the bytes start with FF FE.
  QString ExportText(ExportRequest request) {
    // Repeated calls in one test write to the same name, so comparing a whole text also shows that
    // nothing of the previous export is left.
    request.path = Folder() + u"/out.txt"_qs;
    request.ownId = kOwn;
    request.account = kAccount;
    request.ownName = u"Alice"_qs;
    const TransferOutcome outcome = TextHistoryExport::Export(request);
    EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
    QFile file(request.path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xff\xfe"));
    // Starts out as a value other than the expected one, so the check below passes only if Decode
    // has set it.
    Utf16File::Encoding encoding = Utf16File::Encoding::Utf8;
    const QString text = Utf16File::Decode(bytes, &encoding);
    EXPECT_EQ(encoding, Utf16File::Encoding::Utf16LeWithBom);
    return text;
  }
};

TEST_F(TextExportTest, EachKindWritesItsBlocks) {
  ExportRequest partner;
  partner.kind = HistoryKind::kSingle;
  partner.byPartner = true;
  partner.nodeId = kBob;
  // Of the five messages exchanged with Bob four appear: the one with chat type 2 at 1700000360 is
  // left out. Line ends inside a message keep their form, so line2 ends in a bare LF while the
  // export's own lines end in CR LF.
  const QString bob = u"会话消息：\r\n"_qs + kSep + u"参与者：Bob  Alice\r\n消息内容：\r\n"_qs +
                      u"Alice   %1\r\n你好，世界\r\n\r\n"_qs.arg(Time(1700000000)) +
                      u"Bob   %1\r\nemoji 😀🎉 𠀋\r\n\r\n"_qs.arg(Time(1700000060)) +
                      u"Alice   %1\r\nit's \"quoted\" 'twice'\r\n\r\n"_qs.arg(Time(1700000120)) +
                      u"Bob   %1\r\nline1\r\nline2\nline3\r\n\r\n"_qs.arg(Time(1700000180)) + kEnd;
  EXPECT_EQ(ExportText(partner), bob);

  ExportRequest conversation;
  conversation.kind = HistoryKind::kMultiPerson;
  HistoryRecord record;
  record.id = 1;
  record.members = u"1000,1001,1004"_qs;
  conversation.records = {record};
  // The second message has sender 0 and is written as a system line: an empty line before it, a
  // label in place of a name, and no time.
  const QString multi =
      u"多人会话：\r\n"_qs + kSep + u"参与者：Alice; Bob; 卡罗尔\r\n会话内容：\r\n"_qs +
      u"Alice  %1\r\n多人 hello\r\n\r\n"_qs.arg(Time(1700001000)) +
      u"\r\n【系统】:系统：Bob joined\r\n\r\n"_qs +
      u"Bob  %1\r\npic [PIC]%2[\\PIC]\r\n\r\n"_qs.arg(Time(1700001020), m_pngPath) + kEnd;
  EXPECT_EQ(ExportText(conversation), multi);

  ExportRequest broadcasts;
  broadcasts.kind = HistoryKind::kBroadcast;
  HistoryRecord plain;
  plain.sender = kBob;
  plain.names = u"Alice"_qs;
  // The names line is expected from the record itself: it reads Alice, although the stored
  // broadcast with this text and time went to 1000 and 1004.
  plain.firstTime = 1700002000;
  plain.style = u"0,0,0,0,200,0,宋体"_qs;
  plain.content = u"plain broadcast"_qs;
  HistoryRecord titled = plain;
  titled.style = u"Title"_qs;
  titled.content = u"{\\rtf1 titled}"_qs;
  // The first and last records are equal and still get a block each, in the order given. The
  // titled one shows its style text, "Title", where a plain one shows its content.
  broadcasts.records = {plain, titled, plain};
  const QString block =
      kSep + u"发送者：Bob\r\n参与者：Alice\r\n发送时间：%1\r\n内容：\r\n%2\r\n"_qs;
  EXPECT_EQ(ExportText(broadcasts), u"广播消息：\r\n"_qs +
                                        block.arg(Time(1700002000), u"plain broadcast"_qs) + kEnd +
                                        block.arg(Time(1700002000), u"Title"_qs) + kEnd +
                                        block.arg(Time(1700002000), u"plain broadcast"_qs) + kEnd);
}

TEST_F(TextExportTest, AWholeVisitorCategoryWalksItsPartnersWithoutTheUser) {
  ExportRequest category;
  category.kind = HistoryKind::kVisitorWeb;
  category.byPartner = true;
  const QString text = ExportText(category);
  // Bob is one of the two partners through his chat type 2 row; the other is the visitor 5001.
  EXPECT_EQ(text.count(kSep), 4) << text.toStdString();  // two blocks of two lines each
  EXPECT_TRUE(text.contains(u"参与者：Bob  Alice"_qs));
  EXPECT_TRUE(text.contains(u"访客 hello"_qs));
  EXPECT_FALSE(text.contains(u"参与者：Alice  Alice"_qs));
  // The one-to-one category also leaves the user out (a note to oneself has no partner).
  Exec(
      u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
      u"VALUES (?,?,1,1,'s','note',1)"_qs,
      {kOwn, kOwn});
  category.kind = HistoryKind::kSingle;
  const QString single = ExportText(category);
  EXPECT_FALSE(single.contains(u"参与者：Alice  Alice"_qs));
  // Each partner once: the rows are grouped by the partner they name, which the table's own
  // (unused) partner column must not stand in for.
  EXPECT_EQ(single.count(u"参与者：Bob  Alice"_qs), 1);
  EXPECT_EQ(single.count(u"参与者：卡罗尔  Alice"_qs), 1);
}

TEST_F(TextExportTest, TheSendRecordTakesAFreeName) {
  ExportRequest request;
  request.kind = HistoryKind::kSingle;
  request.byPartner = true;
  request.nodeId = kBob;
  request.ownId = kOwn;
  const QString folder = UserFolder() + u"/sendRcord/"_qs;
  // The request has no path: ExportSendRecord picks the folder and the name itself, which is why
  // two equal calls give two files.
  EXPECT_TRUE(HistoryTransfer::ExportSendRecord(request).ok);
  EXPECT_TRUE(HistoryTransfer::ExportSendRecord(request).ok);
  request.kind = 7;
  HistoryTransfer::ExportSendRecord(request);
  // Sorted by name, "(" comes before ".", so the numbered second file is listed ahead of the
  // first.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
            (QStringList{u"会话消息(1).txt"_qs, u"会话消息.txt"_qs, u"消息记录.txt"_qs}));
}

TEST(ExportNamesTest, DefaultNames) {
  // Ids not listed get a name of 4 x 10 = 40 characters, to reach the length limit; id 9 has two
  // characters that become underscores in a file name.
  const auto nameOf = [](std::int32_t id) {
    return id == 1001   ? u"Bob"_qs
           : id == 5001 ? u"访客"_qs
           : id == 9    ? u"a/b:c"_qs
                        : u"名字很长"_qs.repeated(10);
  };
  const auto isVisitor = [](std::int32_t id) { return id == 5001; };
  using Row = ExportNameInput::Row;
  // With node -1 the rows decide: one row, or one sender for broadcasts, gives a personal name,
  // two different ones the general name, and so does byPartner. For node 7 the text is cut at 30
  // characters, 2 for "与 " and 28 of the name, so the ending is lost. A subject that is empty or
  // just ".msr" gives way to the program name.
  const struct {
    std::int32_t kind;
    std::int32_t node;
    bool byPartner;
    std::vector<Row> selected;
    std::vector<Row> all;
    QString expected;
  } cases[] = {
      {1, 1001, false, {}, {}, u"与 Bob 的聊天记录"_qs},
      {1, -1, false, {{1001, 0, {}}}, {}, u"与 Bob 的聊天记录"_qs},
      {1, -1, false, {{1001, 0, {}}, {1002, 0, {}}}, {}, u"会话消息记录"_qs},
      {1, -1, true, {{1001, 0, {}}}, {}, u"会话消息记录"_qs},
      {1, 9, false, {}, {}, u"与 a_b_c 的聊天记录"_qs},
      {1, 7, false, {}, {}, u"与 名字很长名字很长名字很长名字很长名字很长名字很长名字很长"_qs},
      {2, -1, false, {{3, 0, u"  周会  "_qs}}, {}, u"周会"_qs},
      {2, 3, false, {}, {}, u"多人会话记录"_qs},
      {2, -1, false, {{3, 0, u".msr"_qs}}, {}, u"Pelquardo消息记录"_qs},
      {2, -1, false, {{3, 0, QString()}}, {}, u"Pelquardo消息记录"_qs},
      {5, -1, false, {}, {{1, 1001, {}}, {2, 1001, {}}}, u"Bob 的广播消息记录"_qs},
      {5, -1, false, {{1, 1001, {}}, {2, 1004, {}}}, {}, u"广播消息记录"_qs},
      {5, -1, true, {}, {{1, 1001, {}}}, u"广播消息记录"_qs},
      {8, -1, false, {{5001, 1001, {}}}, {}, u"与 访客 的聊天记录"_qs},
      {9, -1, false, {{1001, 1001, {}}}, {}, u"与 Bob 的聊天记录"_qs},
      {8, -1, false, {}, {}, u"微信粉丝消息记录"_qs},
      {9, -1, true, {}, {}, u"移动网站消息记录"_qs},
      {10, -1, false, {}, {}, u"企业APP消息记录"_qs},
      {3, -1, false, {}, {}, u"Pelquardo消息记录"_qs},
  };
  for (const auto& item : cases) {
    ExportNameInput input{item.kind, item.node, item.byPartner, item.selected,
                          item.all,  nameOf,    isVisitor};
    EXPECT_EQ(ExportNames::DefaultName(input, u"Pelquardo"_qs), item.expected)
        << item.kind << " " << item.node;
  }
}

TEST(ExportNamesTest, ResultTextsAndModes) {
  // The values are ok, the rows written, the rows that failed, the error and, where given, the
  // notice. The error "x" appears in none of the texts; the notice gets a line of its own ahead of
  // the failure.
  TransferOutcome ok{true, 12, 0, {}};
  TransferOutcome failed{false, 3, 0, u"x"_qs};
  TransferOutcome failedRows{false, 5, 2, u"x"_qs};
  // With neither written nor failed rows the import text drops its counts, while the export text
  // still says that 0 records were written.
  TransferOutcome nothing{false, 0, 0, u"x"_qs};
  TransferOutcome none{true, 0, 0, {}};
  TransferOutcome noTemplate{false, 0, 0, u"x"_qs, u"文件 /p/kivtpl/exp.db 不存在！"_qs};
  const QString path = u"/tmp/h.msr"_qs;
  const struct {
    HistoryTransfer::Mode mode;
    TransferOutcome outcome;
    QString expected;
  } cases[] = {
      {HistoryTransfer::kMsr, ok, u"成功导出到 /tmp/h.msr"_qs},
      {HistoryTransfer::kMsr, failed, u"/tmp/h.msr 导出失败！已写入3条记录。"_qs},
      {HistoryTransfer::kMsr, noTemplate,
       u"文件 /p/kivtpl/exp.db 不存在！\n/tmp/h.msr 导出失败！已写入0条记录。"_qs},
      {HistoryTransfer::kText, ok, u"成功导出到 /tmp/h.msr "_qs},
      {HistoryTransfer::kImport, ok, u"导入成功，共导入12条记录！"_qs},
      {HistoryTransfer::kImport, none, u"导入成功，共导入0条记录！"_qs},
      {HistoryTransfer::kImport, nothing, u"导入失败！"_qs},
      {HistoryTransfer::kImport, failedRows, u"导入失败！已导入5条记录，2条记录未能导入。"_qs},
  };
  for (const auto& item : cases)
    EXPECT_EQ(HistoryTransfer::ResultText(item.mode, item.outcome, path), item.expected);

  const struct {
    const char* path;
    HistoryTransfer::Mode mode;
  } modes[] = {{"/a/b.txt", HistoryTransfer::kText},
               {"/a/b.TXT", HistoryTransfer::kText},
               {"/a/b.msr", HistoryTransfer::kMsr},
               {"/a/b.MSR", HistoryTransfer::kMsr},
               {"/a/b.txt.msr", HistoryTransfer::kMsr}};
  for (const auto& item : modes)
    EXPECT_EQ(HistoryTransfer::ModeForPath(QString::fromLatin1(item.path)), item.mode) << item.path;
}

TEST(ExportNamesTest, UniqueTextNamesStayWithin250Characters) {
  QTemporaryDir folder;
  const QString base = folder.path() + u'/';
  EXPECT_EQ(ExportNames::UniqueTextName(folder.path(), u"a:b"_qs), base + u"a_b.txt"_qs);
  // The temporary QFile creates an empty file and closes it at the end of the statement. With a_b
  // and a_b(1) taken, 2 is the next free number.
  QFile(base + u"a_b.txt"_qs).open(QIODevice::WriteOnly);
  QFile(base + u"a_b(1).txt"_qs).open(QIODevice::WriteOnly);
  EXPECT_EQ(ExportNames::UniqueTextName(folder.path(), u"a:b"_qs), base + u"a_b(2).txt"_qs);
  const QString longName = ExportNames::UniqueTextName(folder.path(), QString(400, u'x'));
  // The size is that of the whole path, folder included: it is cut to 250 characters and the 4 of
  // ".txt" come on top.
  EXPECT_EQ(longName.size(), 250 + 4);
}
