// Two whole clients, alice and bob, each in a process of its own driven through its input
// (client/ScriptedClient.h), with the stand-in service and raw sessions beside them; each has
// the conversation with the other open. A message with an emoticon and a picture reaches bob's
// open window, the picture lands in his folder, and both chat logs hold its row; a shake
// crosses and both windows show its line; bob's second terminal gets one read report when bob
// brings the window to the front, and none the next time; two users away answer each other
// once, not back and forth; a colleague who refuses strangers gives alice the refusal line; a
// colleague who let alice control her desktop and then signs off ends the assistance.
// The clients and the service are started once for the suite.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "ClientProcess.h"
#include "CommandNumbers.h"
#include "RawSession.h"
#include "StandinProcess.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
constexpr std::int32_t kCarol = 1003;
constexpr std::int32_t kErin = 1005;
constexpr int kReadyMs = 180000;
constexpr int kAnswerMs = 60000;

QByteArray Encoded(const QString& text) {
  return text.toUtf8().toPercentEncoding();
}

QString Decoded(const QByteArray& text) {
  return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

struct Row {
  std::int32_t sender = 0;
  std::int32_t receiver = 0;
  int chatType = 0;
  QString content;
};

// The service, the two clients and the picture alice sends, for the whole suite.
struct Clients {
  QTemporaryDir root;
  std::unique_ptr<StandinProcess> service;
  std::unique_ptr<ClientProcess> alice;
  std::unique_ptr<ClientProcess> bob;
  QString picture;

  std::unique_ptr<ClientProcess> Start(const char* account, std::int32_t peer) {
    const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                            QStringLiteral("/tests/integration/pq_scripted_client");
    auto client = std::make_unique<ClientProcess>(
        program, QStringList{QLatin1String(account), QString::number(peer), root.path()},
        root.filePath(QString::fromLatin1(account).section(u'@', 0, 0)), service->RoutePort(),
        QStringLiteral("demo1234"));
    if (!client->Started() || !client->WaitFor("ready", -1, kReadyMs)) return nullptr;
    return client;
  }
  bool Ready() const { return alice && bob; }
};

class TwoClientChat : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_clients = new Clients;
    Clients& c = *s_clients;
    c.picture = c.root.filePath(QStringLiteral("small.png"));
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor(40, 160, 90));
    if (!picture.save(c.picture)) return;
    c.service = std::make_unique<StandinProcess>(
        c.root.filePath(QStringLiteral("directory.db")).toStdString());
    if (!c.service->Started()) return;
    // Bob first, so that alice sees him online when she signs in.
    c.bob = c.Start("bob@demo.pelquardo", kAlice);
    if (c.bob) c.alice = c.Start("alice@demo.pelquardo", kBob);
  }
  static void TearDownTestSuite() {
    delete s_clients;
    s_clients = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_clients->Ready())
        << "the clients did not sign in; their output: " << qPrintable(s_clients->root.path());
  }

  static ClientProcess& Alice() { return *s_clients->alice; }
  static ClientProcess& Bob() { return *s_clients->bob; }
  static std::uint16_t LoginPort() { return s_clients->service->LoginPort(); }

  static bool Do(ClientProcess& client, const QByteArray& command) {
    const bool done = client.Ask(command, {}, kAnswerMs).has_value();
    EXPECT_TRUE(done) << command.constData() << ": " << qPrintable(client.LastFailure());
    return done;
  }
  // The paragraphs of the client's current message view.
  static QStringList Lines(ClientProcess& client) {
    QStringList lines;
    const auto answer = client.Ask("lines", "line", kAnswerMs);
    if (answer) {
      for (const QList<QByteArray>& words : *answer)
        lines << Decoded(words.value(0));
    }
    return lines;
  }
  static int CountLinesWith(ClientProcess& client, const QString& text) {
    int count = 0;
    for (const QString& line : Lines(client))
      count += line.contains(text) ? 1 : 0;
    return count;
  }
  // Asks for the view until a paragraph holds the text; false when none did within the time.
  static bool WaitForLine(ClientProcess& client, const QString& text) {
    return WaitUntil([&] { return CountLinesWith(client, text) > 0; }, kAnswerMs);
  }
  static std::vector<Row> SingleLog(ClientProcess& client, std::int32_t peer) {
    std::vector<Row> rows;
    const auto answer = client.Ask("singlelog " + QByteArray::number(peer), "row", kAnswerMs);
    if (answer) {
      for (const QList<QByteArray>& words : *answer)
        rows.push_back({words.value(0).toInt(), words.value(1).toInt(), words.value(2).toInt(),
                        Decoded(words.value(3))});
    }
    return rows;
  }
  static std::vector<Row> RowsWith(ClientProcess& client, std::int32_t peer, const QString& text) {
    std::vector<Row> found;
    for (const Row& row : SingleLog(client, peer))
      if (row.content.contains(text)) found.push_back(row);
    return found;
  }
  // Alice types the text and sends it; true once bob's view painted it.
  static bool SendToBob(int n, const QString& text) {
    return Do(Alice(), "type " + Encoded(text)) && Do(Alice(), "send " + QByteArray::number(n)) &&
           Bob().WaitFor("shown", n, kAnswerMs).has_value();
  }

  // The newest message stamp bob's client keeps for alice's conversation ("0" for none; empty
  // when bob does not answer).
  static QByteArray BobsStamp() {
    const auto answer = Bob().Ask("stamp", "stamp", kAnswerMs);
    return answer && !answer->isEmpty() ? answer->front().value(0) : QByteArray();
  }
  static bool WaitForNewStamp(const QByteArray& before) {
    return WaitUntil(
        [&] {
          const QByteArray now = BobsStamp();
          return !now.isEmpty() && now != "0" && now != before;
        },
        kAnswerMs);
  }

  // The stamp a one-entry read report carries: its last eight bytes, little-endian.
  static std::uint64_t ReportedStamp(const InboundPacket& report) {
    const std::size_t size = report.BodySize();
    if (size < 8) return 0;
    std::uint64_t stamp = 0;
    for (std::size_t i = 0; i < 8; ++i)
      stamp |= std::uint64_t{report.Body()[size - 8 + i]} << (8 * i);
    return stamp;
  }

  // The current window's tools as alice's client reports them: "<assistance state> <shake>
  // <assistance>"; empty when she does not answer.
  static QByteArray AlicesTools() {
    const auto answer = Alice().Ask("tools", "tools", kAnswerMs);
    return answer && !answer->isEmpty() ? answer->front().join(' ') : QByteArray();
  }
  static bool WaitForTools(const QByteArray& tools) {
    return WaitUntil([&] { return AlicesTools() == tools; }, kAnswerMs);
  }

  static Clients* s_clients;
};

Clients* TwoClientChat::s_clients = nullptr;

TEST_F(TwoClientChat, AMessageWithAnEmoticonAndAPictureReachesBobsOpenWindowAndBothLogs) {
  const QByteArray before = BobsStamp();
  ASSERT_FALSE(before.isEmpty());
  ASSERT_TRUE(Do(Alice(), "type " + Encoded(QStringLiteral("看这张图 #1# "))));
  ASSERT_TRUE(Do(Alice(), "emoticon"));
  ASSERT_TRUE(Do(Alice(), "picture " + Encoded(s_clients->picture)));
  ASSERT_TRUE(Do(Alice(), "send 1"));
  ASSERT_TRUE(Bob().WaitFor("shown", 1, kAnswerMs));

  // Bob's view: the text with the emoticon and the picture behind it.
  const QStringList lines = Lines(Bob());
  const auto body = std::find_if(lines.begin(), lines.end(),
                                 [](const QString& line) { return line.contains(u"#1#"); });
  ASSERT_NE(body, lines.end()) << qPrintable(lines.join(u'\n'));
  EXPECT_EQ(body->count(QStringLiteral("[obj]")), 2) << qPrintable(*body);

  // One row on each side, alice to bob, both naming the picture.
  const std::vector<Row> sent = RowsWith(Alice(), kBob, QStringLiteral("#1#"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].sender, kAlice);
  EXPECT_EQ(sent[0].receiver, kBob);
  EXPECT_TRUE(sent[0].content.contains(QStringLiteral("[PIC]"))) << qPrintable(sent[0].content);
  const std::vector<Row> received = RowsWith(Bob(), kAlice, QStringLiteral("#1#"));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].sender, kAlice);
  EXPECT_EQ(received[0].receiver, kBob);
  // The picture the row names arrives in bob's folder, byte for byte.
  const QString content = received[0].content;
  const qsizetype start = content.indexOf(QStringLiteral("[PIC]"));
  const qsizetype end = content.indexOf(QStringLiteral("[\\PIC]"), start);
  ASSERT_TRUE(start >= 0 && end > start) << qPrintable(content);
  const QString path = content.mid(start + 5, end - start - 5);
  QFile sentPicture(s_clients->picture);
  ASSERT_TRUE(sentPicture.open(QIODevice::ReadOnly));
  const QByteArray bytes = sentPicture.readAll();
  EXPECT_TRUE(WaitUntil(
      [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
      },
      kAnswerMs))
      << qPrintable(path);
  // Its stamp follows it; the read-report test counts on no stamp of this one arriving late.
  EXPECT_TRUE(WaitForNewStamp(before));
}

TEST_F(TwoClientChat, AShakeCrossesAndBothWindowsShowItsLine) {
  ASSERT_TRUE(Do(Alice(), "shake"));
  EXPECT_EQ(CountLinesWith(Alice(), QStringLiteral("您发送了一个窗口抖动")), 1);
  EXPECT_TRUE(WaitForLine(Bob(), QStringLiteral("给您发送了一个窗口抖动")));
  // Each shake brings its window to the front on its first step: both end before the next
  // check turns to other windows.
  EXPECT_TRUE(Do(Bob(), "still"));
  EXPECT_TRUE(Do(Alice(), "still"));
}

TEST_F(TwoClientChat, BobsSecondTerminalGetsOneReadReportWhenBobBringsTheWindowForward) {
  // Reports bob's window made earlier, while he had no other terminal, were kept by the
  // service; the phone gets them at its sign-in, and they name earlier messages.
  RawSession phone(LoginPort(), "bob@demo.pelquardo", "demo1234", RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone.SignedIn());
  ASSERT_TRUE(Do(Bob(), "deactivate"));
  const QByteArray before = BobsStamp();
  ASSERT_FALSE(before.isEmpty());
  ASSERT_TRUE(SendToBob(3, QStringLiteral("读到了吗 #3#")));
  // This message's own stamp reaches bob's client behind the message (an earlier message's
  // stamp may be kept already).
  ASSERT_TRUE(WaitForNewStamp(before));
  const std::uint64_t stamp = BobsStamp().toULongLong();
  ASSERT_TRUE(Do(Bob(), "activate"));
  std::optional<InboundPacket> report;
  while ((report = phone.Receive(CMDG_READ_MARKS, kAnswerMs)) && ReportedStamp(*report) != stamp)
    EXPECT_LE(ReportedStamp(*report), before.toULongLong());
  ASSERT_TRUE(report) << "no report of " << stamp;
  // The next time the window comes forward nothing is new: the same stamp is never reported
  // twice.
  ASSERT_TRUE(Do(Bob(), "deactivate"));
  ASSERT_TRUE(Do(Bob(), "activate"));
  EXPECT_TRUE(phone.Silent(CMDG_READ_MARKS, 2000));
}

TEST_F(TwoClientChat, TwoUsersAwayAnswerEachOtherOnce) {
  ASSERT_TRUE(Do(Bob(), "away " + Encoded(QStringLiteral("我在开会"))));
  ASSERT_TRUE(Do(Alice(), "away " + Encoded(QStringLiteral("我在出差"))));
  ASSERT_TRUE(SendToBob(4, QStringLiteral("在吗 #4#")));
  // Bob's automatic reply reaches alice, who does not answer it.
  EXPECT_TRUE(WaitForLine(Alice(), QStringLiteral("我在开会")));
  ASSERT_TRUE(Do(Bob(), "online"));
  // What alice sends after having shown the reply comes behind anything she sent before.
  ASSERT_TRUE(SendToBob(41, QStringLiteral("好的 #41#")));
  EXPECT_EQ(CountLinesWith(Alice(), QStringLiteral("我在开会")), 1);
  EXPECT_EQ(CountLinesWith(Bob(), QStringLiteral("我在出差")), 0);
  ASSERT_TRUE(Do(Alice(), "online"));
}

TEST_F(TwoClientChat, AColleagueWhoRefusesStrangersGivesTheRefusalLine) {
  RawSession carol(LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(carol.SignedIn());
  BodyBytes refuse;
  refuse.U32(1).U32(1).U32(0);  // transaction 1: allow_temp_chat 0
  carol.Send(CMDG_PERSONAL_SETTINGS, refuse.Get());
  ASSERT_TRUE(carol.Receive(CMDG_PERSONAL_SETTINGS_ANSWER));
  ASSERT_TRUE(Do(Alice(), "open " + QByteArray::number(kCarol)));
  ASSERT_TRUE(Do(Alice(), "type " + Encoded(QStringLiteral("你好 #5#"))));
  ASSERT_TRUE(Do(Alice(), "send 5"));
  EXPECT_TRUE(WaitForLine(
      Alice(), QStringLiteral("发送失败，对方设置不接收临时会话消息，请先添加为好友！")));
  EXPECT_TRUE(carol.Silent(CMDG_CHAT, 1000));
  ASSERT_TRUE(Do(Alice(), "open " + QByteArray::number(kBob)));
}

TEST_F(TwoClientChat, AnAssistanceEndsWhenThePeerWhoAcceptedItSignsOff) {
  RawSession erin(LoginPort(), "erin@demo.pelquardo");
  ASSERT_TRUE(erin.SignedIn());
  ASSERT_TRUE(Do(Alice(), "open " + QByteArray::number(kErin)));
  // Erin online: alice may shake her window and ask for her desktop.
  ASSERT_TRUE(WaitForTools("-1 1 1")) << AlicesTools().constData();
  ASSERT_TRUE(Do(Alice(), "assist"));
  const auto request = erin.Receive(CMDG_REMOTE_ASSIST_REQUEST, kAnswerMs);
  ASSERT_TRUE(request);
  ASSERT_GE(request->BodySize(), 8u);
  const std::uint32_t high = LoadU32BE(request->Body());
  const std::uint32_t low = LoadU32BE(request->Body() + 4);
  EXPECT_EQ(AlicesTools(), "0 1 0");
  // Erin accepts: alice controls her desktop.
  BodyBytes accept;
  accept.U32(high).U32(low).U32(kErin).U32(kAlice).U32(1);
  erin.Send(CMDG_REMOTE_ASSIST_REPLY, accept.Get());
  ASSERT_TRUE(WaitForTools("4 1 0")) << AlicesTools().constData();

  erin.Logoff();
  EXPECT_TRUE(WaitForLine(Alice(), QStringLiteral("对方结束了本次远程协助")));
  EXPECT_TRUE(WaitForTools("-1 0 0")) << AlicesTools().constData();
  ASSERT_TRUE(Do(Alice(), "open " + QByteArray::number(kBob)));
}

// After a session with messages and a picture each way, nothing in either client's data
// folder (settings, databases, logs, the pictures sent and received) is open to other users.
TEST_F(TwoClientChat, NothingInEitherDataFolderIsOpenToOtherUsers) {
  ASSERT_TRUE(Do(Alice(), "open " + QByteArray::number(kBob)));
  ASSERT_TRUE(Do(Alice(), "type " + Encoded(QStringLiteral("文件夹权限 #61# "))));
  ASSERT_TRUE(Do(Alice(), "picture " + Encoded(s_clients->picture)));
  ASSERT_TRUE(Do(Alice(), "send 61"));
  ASSERT_TRUE(Bob().WaitFor("shown", 61, kAnswerMs));
  ASSERT_TRUE(Do(Bob(), "type " + Encoded(QStringLiteral("收到 #62# "))));
  ASSERT_TRUE(Do(Bob(), "picture " + Encoded(s_clients->picture)));
  ASSERT_TRUE(Do(Bob(), "send 62"));
  ASSERT_TRUE(Alice().WaitFor("shown", 62, kAnswerMs));
  for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob")}) {
    const QString folder = s_clients->root.filePath(account);
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/kivuser/") + account +
                                  QStringLiteral("@demo.pelquardo/kiv_new.db")));
    const QStringList open = ClientProcess::PathsOpenToOthers(folder);
    EXPECT_TRUE(open.isEmpty()) << qPrintable(open.join(u'\n'));
  }
}

}  // namespace
