// The broadcast's send and log without its window: the request as it is queued with its RTF
// embedded, the attachment file gone afterwards, the row stored and read back by the style
// and content convention, the quotes of replies and the refusal notice.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <vector>

#include "BroadcastLog.h"
#include "BroadcastSending.h"
#include "ConnectionValues.h"
#include "QueuedRequests.h"
#include "SessionPaths.h"
#include "SignedInAccount.h"
#include "Sqlite.h"
#include "StatementSupport.h"

namespace {

// The text fields come back exactly as stored: partner holds receiver ids joined by commas, such
// as "1002,1003", while style and content change meaning with the kind of row.
struct LogRow {
  std::int32_t sender = 0;
  QString partner, style, content;
  std::int64_t logtime = 0;
};

// Reads the table through a connection of its own, so a test sees what was stored rather than what
// the sender reported. A failed open or query gives an empty list, which the callers' size checks
// or at(0) turn into a failure. The order by id lets a test match rows to the order it stored them
// in.
std::vector<LogRow> LogRows() {
  std::vector<LogRow> rows;
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0 ||
      db.ExecuteQuery(QStringLiteral(
          "SELECT sender,partner,style,content,logtime FROM broadcastlog ORDER BY id")) != 0)
    return rows;
  while (db.NextRow() == 0)
    rows.push_back({db.GetInt(QStringLiteral("sender")), db.GetText(QStringLiteral("partner")),
                    db.GetText(QStringLiteral("style")), db.GetText(QStringLiteral("content")),
                    db.GetInt64(QStringLiteral("logtime"))});
  return rows;
}

// Lengths in the request count bytes, not characters: "好" is one QString unit but three bytes
// here.
std::vector<std::uint8_t> Utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return {bytes.begin(), bytes.end()};
}

class BroadcastSending : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    // The queue is shared by the whole process, so leftovers of an earlier test would join this
    // one's packets. Restarting the sequence at 1 gives each test the same starting point.
    SendQueue.Clear();
    SendQueue.ResetSequence(1);
  }
  void TearDown() override { SendQueue.Clear(); }

  SignedInAccount m_account;
};

}  // namespace

TEST_F(BroadcastSending, QueuesTheTextWithItsRtfEmbeddedAndLogsTheRow) {
  // The apostrophes here and in the plain text would end an SQL string literal early if they
  // reached the statement unescaped.
  const QString rtf = QStringLiteral("{\\rtf1 {\\b it's} \\u21916?}");
  const std::int64_t time = 0x1'2345'6789;  // stored by its low 32 bits
  OutgoingBroadcast broadcast{
      1001, {1002, 1003}, QStringLiteral("1002,1003"), QStringLiteral("it's 好"), rtf, time};
  const BroadcastSent sent = SendAndLogBroadcast(broadcast);
  EXPECT_TRUE(sent.queued);
  EXPECT_TRUE(sent.logged);

  const JoinedParts joined = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(joined.command, CMDG_BROADCAST);
  std::vector<std::uint8_t> font(80, 0);
  font[76] = 200;  // the height, little-endian; everything else zero
  const std::vector<std::uint8_t> text = Utf8(QStringLiteral("1002,1003\nit's 好"));
  const std::vector<std::uint8_t> body = Utf8(rtf);
  // The 2 is followed by the two receiver ids, and 80 is the size in bytes of the font block
  // appended next. Only that block holds a little-endian number.
  std::vector<std::uint8_t> expected = BigEndian({3, 1001, 2, 1002, 1003, 80});
  expected.insert(expected.end(), font.begin(), font.end());
  // Each text follows its byte length: "1002,1003\nit's 好" is 9 + 1 + 5 + 3 = 18 bytes. The number
  // before the RTF's length is the time cut to 32 bits, 0x23456789, the same value the log row
  // must hold.
  for (const auto& part :
       {BigEndian({static_cast<std::uint32_t>(text.size())}), text, BigEndian({1}),
        BigEndian({4, 0x2345'6789, static_cast<std::uint32_t>(body.size())}), body})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(joined.data, expected);

  // The attachment file is gone once the request is queued.
  const QDir folder(SessionPaths::UserFolder() + QStringLiteral("/screenpicture"));
  // Hidden files are listed too, so a leftover with a dot name also fails the test.
  EXPECT_TRUE(folder.entryList(QDir::Files | QDir::Hidden).isEmpty());

  const std::vector<LogRow> rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].sender, 1001);
  EXPECT_EQ(rows[0].partner, QStringLiteral("1002,1003"));
  // In a formatted row, style carries the plain text and content the RTF.
  EXPECT_EQ(rows[0].style, QStringLiteral("it's 好"));
  EXPECT_EQ(rows[0].content, rtf);
  EXPECT_EQ(rows[0].logtime, 0x2345'6789);
}

// The receiver ids and their text form are separate inputs: 1002 is still addressed, but the empty
// text leaves nothing before the line feed, and the partner column is stored empty.
TEST_F(BroadcastSending, AComposeWithoutReceiverRecordsSendsAnEmptyFirstLine) {
  ASSERT_TRUE(SendAndLogBroadcast(
                  {1001, {1002}, QString(), QStringLiteral("x"), QStringLiteral("{\\rtf1 x}"), 5})
                  .queued);
  const JoinedParts joined = JoinParts(TakeQueuedPackets());
  const std::vector<std::uint8_t> text = Utf8(QStringLiteral("\nx"));
  const auto at = std::search(joined.data.begin(), joined.data.end(), text.begin(), text.end());
  EXPECT_NE(at, joined.data.end());
  EXPECT_EQ(LogRows().at(0).partner, QString());
}

TEST_F(BroadcastSending, ALogThatCannotBeWrittenIsReportedAndTheRequestStillGoes) {
  // Handles must be closed before the file goes, since an open one could keep writing to the
  // removed file. The folder then made under the same name cannot be opened as a database, so the
  // log step fails while the queue is untouched.
  CSqlite::CloseSharedHandles();
  ASSERT_TRUE(QFile::remove(MainDatabasePath()));
  ASSERT_TRUE(QDir().mkdir(MainDatabasePath()));
  const BroadcastSent sent = SendAndLogBroadcast(
      {1001, {1002}, QStringLiteral("1002"), QStringLiteral("x"), QStringLiteral("{\\rtf1 x}"), 5});
  EXPECT_TRUE(sent.queued);
  EXPECT_FALSE(sent.logged);
  EXPECT_EQ(JoinParts(TakeQueuedPackets()).command, CMDG_BROADCAST);
}

TEST_F(BroadcastSending, RowsReadBackByTheStyleAndContentConvention) {
  struct Case {
    const char* what;
    QString plain, rtf;
  };
  // The last case has no plain text but does have RTF, so an empty plain text must not be taken as
  // the sign of an unformatted row.
  const Case cases[] = {
      {"plain text", QStringLiteral("it's plain"), QString()},
      {"formatted", QStringLiteral("it's 'quoted'"), QStringLiteral("{\\rtf1 it's}")},
      {"empty formatted", QString(), QStringLiteral("{\\rtf1 }")},
  };
  for (const Case& c : cases)
    ASSERT_TRUE(StoreBroadcastRow(1002, QStringLiteral("1001"), {c.plain, c.rtf}, 7)) << c.what;
  const std::vector<LogRow> rows = LogRows();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    // Without RTF the style column holds a font description instead of the text, so the reader has
    // to take the plain text from content.
    if (cases[i].rtf.isEmpty()) {
      EXPECT_EQ(rows[i].style, QStringLiteral("0,0,0,0,200,0,宋体"));
    }
    const BroadcastLogText read = ReadBroadcastRow(rows[i].style, rows[i].content);
    EXPECT_EQ(read.plain, cases[i].plain);
    EXPECT_EQ(read.rtf, cases[i].rtf);
  }
}

TEST_F(BroadcastSending, RepliesStackTheirQuotesNewestFirst) {
  const QString first = ReplyQuote(QStringLiteral("alice"), QStringLiteral("bob;carol"),
                                   QStringLiteral("10:00"), QStringLiteral("hello"));
  EXPECT_EQ(first, QStringLiteral("\r\n\r\n----- 原始消息 -----\r\n发送者：alice  接收者：bob;carol"
                                  "  时间：10:00\r\n\r\nhello\r\n----------\r\n\r\n"));
  // Bob writes above the quote; Alice replies to that.
  const QString second = ReplyQuote(QStringLiteral("bob"), QStringLiteral("alice"),
                                    QStringLiteral("10:05"), QStringLiteral("thanks") + first);
  // indexOf gives -1 for a missing header. The check of newest against 0 rules that out, and
  // oldest being greater than newest then rules it out for the other.
  const qsizetype newest = second.indexOf(QStringLiteral("发送者：bob"));
  const qsizetype oldest = second.indexOf(QStringLiteral("发送者：alice"));
  ASSERT_GE(newest, 0);
  EXPECT_GT(oldest, newest);
  // Bob's own text is quoted once, without the earlier quote inside it.
  EXPECT_TRUE(second.contains(QStringLiteral("\r\n\r\nthanks\r\n\r\n\r\n----------")))
      << second.toStdString();
  EXPECT_EQ(second.count(QStringLiteral("hello")), 1);
  // mid(4) drops the two line breaks that open the first quote. In the new quote they stand right
  // after "thanks", before the closing rule, and the rest of the old quote follows unchanged.
  EXPECT_TRUE(second.endsWith(first.mid(4)));
}

// Unlike a reply quote, the notice starts with its sentence and ends with a single line break. The
// barred names are passed apart from the receivers, so carol alone is named although bob;carol is
// quoted.
TEST_F(BroadcastSending, TheRefusalNoticeNamesTheBarredAndQuotesTheMessage) {
  EXPECT_EQ(
      RefusalNoticeText(QStringLiteral("carol"), QStringLiteral("alice"),
                        QStringLiteral("bob;carol"), QStringLiteral("10:00"), QStringLiteral("hi")),
      QStringLiteral("您被禁止发送信息给carol，详情请咨询管理员！\r\n\r\n----- 原始消息 -----\r\n"
                     "发送者：alice  接收者：bob;carol  时间：10:00\r\n\r\nhi\r\n----------\r\n"));
}
