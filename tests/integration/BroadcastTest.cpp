// Broadcasts between three whole clients (client/ScriptedClient.h) on the stand-in service:
// alice's formatted broadcast (bold, a colour, an emoticon) reaches bob and carol with its
// formats; replies quote newest first; the broadcast log reads back by its style and content
// convention; a receiver that alice's send restrictions bar gets nothing and alice is told;
// a receiver signed off gets the broadcast once at the next sign-in.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "ClientProcess.h"
#include "RtfText.h"
#include "ServiceTestClient.h"
#include "StandinProcess.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
constexpr std::int32_t kCarol = 1003;
constexpr int kReadyMs = 180000;
constexpr int kAnswerMs = 60000;

QString Text(const QByteArray& encoded) {
  return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
}

struct ShownBroadcast {
  std::int32_t sender = 0;
  QString mode;  // compose, received, notice or failed
  bool actionShown = false;
  QString receivers, text, rtf;
};

// The text with its bold and colour (black counting as the automatic colour, which the editor
// writes as black), run by run: what travels of the formats.
QStringList Formats(const QString& rtf) {
  QStringList runs;
  for (const RtfRun& run : ReadRtf(rtf))
    runs << QStringLiteral("%1|%2|%3")
                .arg(run.text, run.format.bold ? QStringLiteral("bold") : QString(),
                     run.format.colour.isValid() && run.format.colour != Qt::black
                         ? run.format.colour.name()
                         : QString());
  return runs;
}

struct LogRow {
  std::int32_t sender = 0;
  QString partner, plain, rtf;
};

class Broadcasts : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_unique<StandinProcess>(
        root.filePath(QStringLiteral("directory.db")).toStdString());
    ASSERT_TRUE(service->Started());
  }
  std::unique_ptr<ClientProcess> Start(const char* name, std::int32_t peer) {
    const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                            QStringLiteral("/tests/integration/pq_scripted_client");
    auto client = std::make_unique<ClientProcess>(
        program,
        QStringList{QStringLiteral("%1@demo.pelquardo").arg(QLatin1String(name)),
                    QString::number(peer), root.path()},
        root.filePath(QLatin1String(name)), service->RoutePort(), QStringLiteral("demo1234"));
    if (!client->Started() || !client->WaitFor("ready", -1, kReadyMs)) return nullptr;
    return client;
  }
  static std::vector<ShownBroadcast> Windows(ClientProcess& client) {
    std::vector<ShownBroadcast> windows;
    const auto answer = client.Ask("broadcasts", "window", kAnswerMs);
    if (!answer) return windows;
    for (const QList<QByteArray>& w : *answer)
      windows.push_back({w.value(0).toInt(), QString::fromUtf8(w.value(1)), w.value(2) == "1",
                         Text(w.value(3)), Text(w.value(4)), Text(w.value(5))});
    return windows;
  }
  // The windows whose text holds the marker.
  static std::vector<ShownBroadcast> WindowsWith(ClientProcess& client, const QString& marker) {
    std::vector<ShownBroadcast> found;
    for (const ShownBroadcast& window : Windows(client))
      if (window.text.contains(marker)) found.push_back(window);
    return found;
  }
  static std::vector<LogRow> Log(ClientProcess& client) {
    std::vector<LogRow> rows;
    const auto answer = client.Ask("broadcastlog", "row", kAnswerMs);
    if (!answer) return rows;
    for (const QList<QByteArray>& w : *answer)
      rows.push_back({w.value(0).toInt(), Text(w.value(1)), Text(w.value(2)), Text(w.value(3))});
    return rows;
  }
  static bool Barred(ClientProcess& client, std::int32_t id, bool barred) {
    return WaitUntil(
        [&] {
          const auto answer = client.Ask("barred " + QByteArray::number(id), "barred", kAnswerMs);
          return answer && !answer->isEmpty() && answer->front().value(0) == (barred ? "1" : "0");
        },
        kAnswerMs);
  }
  std::string Hook(const std::string& line) { return HookCommand(service->PhonePort(), line); }

  QTemporaryDir root;
  std::unique_ptr<StandinProcess> service;
};

TEST_F(Broadcasts, FormattedBroadcastsRepliesRestrictionsAndASignedOffReceiver) {
  std::unique_ptr<ClientProcess> alice = Start("alice", kBob);
  std::unique_ptr<ClientProcess> bob = Start("bob", kAlice);
  std::unique_ptr<ClientProcess> carol = Start("carol", kAlice);
  ASSERT_TRUE(alice && bob && carol) << qPrintable(root.path());

  // Bold "Hi ", red "all", an emoticon.
  const QString rtf = WriteRtf({{QStringLiteral("Hi "), {{}, 0, QColor(), true}},
                                {QStringLiteral("all #1# 😀"), {{}, 0, QColor(255, 0, 0)}}});
  alice->Tell("broadcast 1002,1003 " + rtf.toUtf8().toPercentEncoding());
  ASSERT_TRUE(alice->WaitFor("done", -1, kAnswerMs));
  for (ClientProcess* receiver : {bob.get(), carol.get()}) {
    ASSERT_TRUE(WaitUntil([&] { return !WindowsWith(*receiver, QStringLiteral("#1#")).empty(); },
                          kAnswerMs));
    const std::vector<ShownBroadcast> shown = WindowsWith(*receiver, QStringLiteral("#1#"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].sender, kAlice);
    EXPECT_EQ(shown[0].mode, QStringLiteral("received"));
    const std::vector<RtfRun> runs = ReadRtf(shown[0].rtf);
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, QStringLiteral("Hi "));
    EXPECT_TRUE(runs[0].format.bold);
    EXPECT_EQ(runs[1].format.colour, QColor(255, 0, 0));
    EXPECT_TRUE(runs[1].text.startsWith(QStringLiteral("all #1# 😀")));
  }

  // Bob replies; alice replies to his reply: the newest quote comes first.
  bob->Tell("reply " + QByteArray("ok #2#").toPercentEncoding());
  ASSERT_TRUE(bob->WaitFor("done", -1, kAnswerMs));
  ASSERT_TRUE(
      WaitUntil([&] { return !WindowsWith(*alice, QStringLiteral("#2#")).empty(); }, kAnswerMs));
  EXPECT_TRUE(WindowsWith(*carol, QStringLiteral("#2#")).empty());
  alice->Tell("reply " + QByteArray("fine #3#").toPercentEncoding());
  ASSERT_TRUE(alice->WaitFor("done", -1, kAnswerMs));
  ASSERT_TRUE(
      WaitUntil([&] { return !WindowsWith(*bob, QStringLiteral("#3#")).empty(); }, kAnswerMs));
  const QString stacked = WindowsWith(*bob, QStringLiteral("#3#")).front().text;
  const qsizetype own = stacked.indexOf(QStringLiteral("fine #3#"));
  const qsizetype bobsQuote = stacked.indexOf(QStringLiteral("ok #2#"));
  const qsizetype firstQuote = stacked.indexOf(QStringLiteral("all #1#"));
  EXPECT_GE(own, 0);
  EXPECT_GT(bobsQuote, own);
  EXPECT_GT(firstQuote, bobsQuote) << stacked.toStdString();

  // The logs: alice's sent row and bob's received row, each with its plain text and RTF.
  const std::vector<LogRow> sent = Log(*alice);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].sender, kAlice);
  EXPECT_EQ(sent[0].partner, QStringLiteral("1002,1003"));
  EXPECT_EQ(sent[0].plain, QStringLiteral("Hi all #1# 😀"));
  EXPECT_EQ(Formats(sent[0].rtf), Formats(rtf));
  const std::vector<LogRow> received = Log(*bob);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0].sender, kAlice);
  EXPECT_EQ(received[0].partner, QStringLiteral("1002,1003"));
  EXPECT_EQ(received[0].plain, QStringLiteral("Hi all #1# 😀"));
  EXPECT_EQ(Formats(received[0].rtf), Formats(rtf));

  // Carol barred for alice's messages: she gets nothing, bob does, alice is told.
  ASSERT_EQ(Hook("restrict alice@demo.pelquardo 1 1003").rfind("ok", 0), 0u);
  ASSERT_TRUE(Barred(*alice, kCarol, true));
  alice->Tell("broadcast 1002,1003 " +
              WriteRtf({{QStringLiteral("#4#"), {}}}).toUtf8().toPercentEncoding());
  ASSERT_TRUE(alice->WaitFor("done", -1, kAnswerMs));
  ASSERT_TRUE(
      WaitUntil([&] { return !WindowsWith(*bob, QStringLiteral("#4#")).empty(); }, kAnswerMs));
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const ShownBroadcast& window : WindowsWith(*alice, QStringLiteral("#4#")))
          if (window.mode == QStringLiteral("notice") &&
              window.text.startsWith(QStringLiteral("您被禁止发送信息给")))
            return true;
        return false;
      },
      kAnswerMs));
  // Carol's session has handled everything sent before bob's copy arrived; a marker sent to
  // her after it comes in order behind anything of #4#.
  ASSERT_EQ(Hook("restrict alice@demo.pelquardo 1 -").rfind("ok", 0), 0u);
  ASSERT_TRUE(Barred(*alice, kCarol, false));
  alice->Tell("broadcast 1003 " +
              WriteRtf({{QStringLiteral("#5#"), {}}}).toUtf8().toPercentEncoding());
  ASSERT_TRUE(alice->WaitFor("done", -1, kAnswerMs));
  ASSERT_TRUE(
      WaitUntil([&] { return !WindowsWith(*carol, QStringLiteral("#5#")).empty(); }, kAnswerMs));
  EXPECT_TRUE(WindowsWith(*carol, QStringLiteral("#4#")).empty());

  // Carol signed off: the broadcast waits for her next sign-in and comes once.
  carol->Tell("quit");
  carol.reset();
  alice->Tell("broadcast 1003 " +
              WriteRtf({{QStringLiteral("#6#"), {}}}).toUtf8().toPercentEncoding());
  ASSERT_TRUE(alice->WaitFor("done", -1, kAnswerMs));
  carol = Start("carol", kAlice);
  ASSERT_TRUE(carol);
  ASSERT_TRUE(
      WaitUntil([&] { return !WindowsWith(*carol, QStringLiteral("#6#")).empty(); }, kAnswerMs));
  // A marker behind it: once it is in, the kept broadcast cannot come a second time.
  alice->Tell("broadcast 1003 " +
              WriteRtf({{QStringLiteral("#7#"), {}}}).toUtf8().toPercentEncoding());
  ASSERT_TRUE(alice->WaitFor("done", -1, kAnswerMs));
  ASSERT_TRUE(
      WaitUntil([&] { return !WindowsWith(*carol, QStringLiteral("#7#")).empty(); }, kAnswerMs));
  EXPECT_EQ(WindowsWith(*carol, QStringLiteral("#6#")).size(), 1u);
  int rows = 0;
  for (const LogRow& row : Log(*carol))
    rows += row.plain.contains(QStringLiteral("#6#")) ? 1 : 0;
  EXPECT_EQ(rows, 1);
}

}  // namespace
