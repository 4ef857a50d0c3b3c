// Messages kept for a user while he was away, and messages arriving live, reach his chat log
// once each whatever moment the program dies at: the whole client (client/ScriptedClient.h)
// in a process of its own, signed in as alice with bob's conversation open, is killed as
// kill -9 does while it takes them in, then started again on the same data folder. Before the
// restart the service keeps one more message from bob (the sentinel), newer than all the
// others; once the chat log holds it, the restarted client has taken in everything the service
// sent before it, and the log holds each of bob's messages exactly once.
//
// Each point of the sign-in fetch at which the program dies is a suite of its own, on a service
// of its own, so that they run side by side.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

#include "BodyBytes.h"
#include "ClientProcess.h"
#include "ServiceTestClient.h"
#include "StandinProcess.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t kBob = 1002;
constexpr const char* kAliceAccount = "alice@demo.pelquardo";
constexpr int kReadyMs = 120000;
constexpr int kAnswerMs = 60000;
// The messages that wait for alice at her sign-in, numbered from 0.
constexpr int kWaiting = 3000;
// The messages that come live amid the answer that brings them, numbered from kAmidFirst.
constexpr int kAmid = 300;
constexpr int kAmidFirst = 10000;

class WaitingMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_unique<StandinProcess>(
        root.filePath(QStringLiteral("directory.db")).toStdString());
    ASSERT_TRUE(service->Started());
  }

  // bob's messages first ... first + count - 1 to alice: kept for her, and sent to her sessions
  // as the way says: "live" at once, "kept" not, "amid-missed" amid the answer to her next
  // request for missed messages.
  bool ChatFromBob(int first, int count, const char* way) const {
    return HookCommand(service->PhonePort(),
                       "chat-from bob@demo.pelquardo " + std::string(kAliceAccount) + ' ' +
                           std::to_string(first) + ' ' + std::to_string(count) + ' ' + way)
               .rfind("ok", 0) == 0;
  }

  // alice's whole client on her data folder, signed in with the conversation with the peer
  // (bob unless told) open.
  std::unique_ptr<ClientProcess> StartAlice(std::int32_t peer = kBob) const {
    const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                            QStringLiteral("/tests/integration/pq_scripted_client");
    auto client = std::make_unique<ClientProcess>(
        program, QStringList{QLatin1String(kAliceAccount), QString::number(peer), root.path()},
        AliceFolder(), service->RoutePort(), QStringLiteral("demo1234"));
    if (!client->Started() || !client->WaitFor("ready", -1, kReadyMs)) return nullptr;
    return client;
  }
  QString AliceFolder() const { return root.filePath(QStringLiteral("alice")); }

  // Reads what the client shows until it has shown one of the messages n ... end - 1; false
  // when it ended or went quiet first.
  static bool ShownFrom(ClientProcess& client, int n, int end) {
    while (const auto shown = client.WaitFor("shown", -1, kAnswerMs)) {
      const int number = shown->value(0).toInt();
      if (number >= n && number < end) return true;
    }
    return false;
  }

  // How many rows of the conversation with bob hold each message number (only message n when
  // it is not below 0).
  static std::map<int, int> StoredNumbers(ClientProcess& client, int n = -1) {
    std::map<int, int> counts;
    static const QRegularExpression marker(QStringLiteral("^#(\\d+)#$"));
    QByteArray command = "singlelog " + QByteArray::number(kBob);
    if (n >= 0) command += " %23" + QByteArray::number(n) + "%23";
    const auto rows = client.Ask(command, "row", kAnswerMs);
    if (!rows) {
      ADD_FAILURE() << "no chat log: " << qPrintable(client.LastFailure());
      return counts;
    }
    for (const QList<QByteArray>& words : *rows) {
      const QString content = QString::fromUtf8(QByteArray::fromPercentEncoding(words.value(3)));
      const QRegularExpressionMatch match = marker.match(content);
      if (words.value(0).toInt() == kBob && match.hasMatch()) ++counts[match.captured(1).toInt()];
    }
    return counts;
  }

  // Kills the client, keeps the sentinel and starts the client again; the numbers its chat log
  // holds once the sentinel is among them (none when it did not start or never got there).
  std::map<int, int> KillAndRestart(std::unique_ptr<ClientProcess>& client, int sentinel) const {
    client->Kill();
    client.reset();
    if (!ChatFromBob(sentinel, 1, "kept")) {
      ADD_FAILURE() << "the service kept no sentinel";
      return {};
    }
    client = StartAlice();
    if (!client) {
      ADD_FAILURE() << "alice did not sign in again; see " << qPrintable(root.path());
      return {};
    }
    if (const std::string stalled = StoredWhileTheLogGrows(*client, sentinel); !stalled.empty()) {
      ADD_FAILURE() << "the sentinel was not stored: " << stalled;
      return {};
    }
    return StoredNumbers(*client);
  }

  // Waits until the chat log holds message n. The restarted client takes in every message that
  // waited since the kill (thousands), at the pace the machine's load leaves it: the bound is
  // kAnswerMs in which the log gained no message, not the whole fetch. Empty once it is there;
  // else how far the log got.
  static std::string StoredWhileTheLogGrows(ClientProcess& client, int n) {
    std::size_t stored = StoredNumbers(client).size();
    while (!WaitUntil([&] { return StoredNumbers(client, n).contains(n); }, kAnswerMs)) {
      const std::size_t now = StoredNumbers(client).size();
      if (now <= stored) {
        return "the log stayed at " + std::to_string(now) + " messages for " +
               std::to_string(kAnswerMs / 1000) + " s";
      }
      stored = now;
    }
    return {};
  }

  // Every number from first on to last stored exactly once; the first few that are not, as
  // text ("#n x count").
  static std::string Faults(const std::map<int, int>& counts, int first, int last) {
    std::string faults;
    int listed = 0;
    for (int n = first; n <= last && listed < 10; ++n) {
      const auto found = counts.find(n);
      const int count = found == counts.end() ? 0 : found->second;
      if (count == 1) continue;
      faults += " #" + std::to_string(n) + " x" + std::to_string(count);
      ++listed;
    }
    return faults;
  }

  QTemporaryDir root;
  std::unique_ptr<StandinProcess> service;
};

// The same with messages that come live; a suite of its own, for its own time.
class LiveMessages : public WaitingMessages {};

// Messages kept for alice wait in her message box when she signs in; a suite of its own.
class BoxedMessages : public WaitingMessages {};

// kWaiting messages wait for alice, and with amid kAmid more come live amid the answer that
// brings them, spread evenly; she signs in and the program dies once the window has shown
// waiting message point or a later one. Everything is stored once after the restart.
class KilledDuringTheFetch : public WaitingMessages {
 public:
  KilledDuringTheFetch(int point, bool amid) : m_point(point), m_amid(amid) {}

  void TestBody() override {
    ASSERT_TRUE(ChatFromBob(0, kWaiting, "kept"));
    if (m_amid) {
      ASSERT_TRUE(ChatFromBob(kAmidFirst, kAmid, "amid-missed"));
    }
    auto alice = StartAlice();
    ASSERT_TRUE(alice) << "alice did not sign in; see " << qPrintable(root.path());
    ASSERT_TRUE(ShownFrom(*alice, m_point, kWaiting));
    const int sentinel = kAmidFirst + kAmid;
    const std::map<int, int> counts = KillAndRestart(alice, sentinel);
    EXPECT_EQ(Faults(counts, 0, kWaiting - 1), "");
    if (m_amid) {
      EXPECT_EQ(Faults(counts, kAmidFirst, kAmidFirst + kAmid - 1), "");
    }
    EXPECT_EQ(Faults(counts, sentinel, sentinel), "");
  }

 private:
  const int m_point;
  const bool m_amid;
};

// One suite for each point: the prefix and the number of the message shown before the kill.
void RegisterKillPoint(const std::string& prefix, int point, bool amid) {
  ::testing::RegisterTest(
      (prefix + std::to_string(point)).c_str(), "AllAreStoredOnceAfterTheRestart", nullptr, nullptr,
      __FILE__, __LINE__,
      [point, amid]() -> WaitingMessages* { return new KilledDuringTheFetch(point, amid); });
}

// Ten points of the fetch of waiting messages alone (once message 0, 300, ... 2700 or a later
// one was shown), and five of the fetch with live messages amid its answer (300, 900, ... 2700).
[[maybe_unused]] const bool kKillPointsRegistered = [] {
  for (int point = 0; point < kWaiting; point += kWaiting / 10)
    RegisterKillPoint("WaitingMessagesKilledAt", point, false);
  for (int point = kWaiting / 10; point < kWaiting; point += kWaiting / 5)
    RegisterKillPoint("LiveAmidWaitingKilledAt", point, true);
  return true;
}();

}  // namespace

// alice is signed in when bob's messages come live, 2,000 at a time; the program dies in the
// middle of each burst, signs in again and fetches what it missed.
TEST_F(LiveMessages, KilledInTheMiddleOfABurstEachIsStoredOnceAfterTheRestart) {
  constexpr int kBurst = 2000;
  constexpr int kRounds = 3;
  auto alice = StartAlice();
  ASSERT_TRUE(alice) << "alice did not sign in; see " << qPrintable(root.path());
  for (int round = 0; round < kRounds; ++round) {
    const int first = round * 10000;
    const int point = first + (round + 1) * kBurst / (kRounds + 1);
    SCOPED_TRACE("killed once message " + std::to_string(point) + " was shown");
    ASSERT_TRUE(ChatFromBob(first, kBurst, "live"));
    ASSERT_TRUE(ShownFrom(*alice, point, first + kBurst));
    const int sentinel = first + kBurst;
    const std::map<int, int> counts = KillAndRestart(alice, sentinel);
    EXPECT_EQ(Faults(counts, first, sentinel), "");
    ASSERT_TRUE(alice);
  }
}

// A live message that comes again under a new packet number with the same message id: one line
// in the open conversation's view, one row in its log.
TEST_F(LiveMessages, AMessageSentAgainUnderANewPacketNumberIsShownAndStoredOnce) {
  constexpr int kRepeated = 50000;
  constexpr std::uint64_t kId = 0x7000000000000001ULL;
  auto alice = StartAlice();
  ASSERT_TRUE(alice) << "alice did not sign in; see " << qPrintable(root.path());
  // {message id (8 bytes little-endian), time, kind 1, bob, 1 receiver, alice, reserved, no font
  // record, "#n#", no pictures}
  QByteArray id;
  for (int b = 0; b < 8; ++b)
    id.append(static_cast<char>(kId >> (8 * b)));
  BodyBytes live;
  live.Bytes(id).U32(1700000000).U32(1).U32(kBob).U32(1).U32(1001).U32(0).U32(0);
  const QByteArray text = "#" + QByteArray::number(kRepeated) + "#";
  live.U32(static_cast<std::uint32_t>(text.size())).Bytes(text).U32(0);
  const QByteArray hex =
      QByteArray(reinterpret_cast<const char*>(live.Get().data()), live.Get().size()).toHex();
  const std::string push = "push " + std::string(kAliceAccount) + " 74 " + hex.toStdString();
  ASSERT_EQ(HookCommand(service->PhonePort(), push), "ok 1");
  ASSERT_TRUE(alice->WaitFor("shown", kRepeated, kAnswerMs));
  ASSERT_EQ(HookCommand(service->PhonePort(), push), "ok 1");
  // A message behind the repeated one: once it is shown, the repeat has been handled.
  ASSERT_TRUE(ChatFromBob(kRepeated + 1, 1, "live"));
  ASSERT_TRUE(alice->WaitFor("shown", kRepeated + 1, kAnswerMs));

  const auto lines = alice->Ask("lines", "line", kAnswerMs);
  ASSERT_TRUE(lines);
  const QString marker = QStringLiteral("#%1#").arg(kRepeated);
  int shown = 0;
  for (const QList<QByteArray>& words : *lines)
    shown += QString::fromUtf8(QByteArray::fromPercentEncoding(words.value(0))).contains(marker);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Faults(StoredNumbers(*alice), kRepeated, kRepeated + 1), "");
}

// Signed in again, alice opens bob's conversation from the message box: its window shows the
// messages that waited for her scrolled to the newest line.
TEST_F(BoxedMessages, AConversationOpenedFromTheBoxIsScrolledToItsNewestLine) {
  constexpr std::int32_t kCarol = 1003;
  constexpr int kWaiting = 30;
  // A first session with bob's conversation open, as the users had it.
  auto alice = StartAlice();
  ASSERT_TRUE(alice) << "alice did not sign in; see " << qPrintable(root.path());
  ASSERT_TRUE(alice->Ask("type " + QByteArray("hello%20bob"), "none", kAnswerMs));
  ASSERT_TRUE(alice->Ask("send 1", "none", kAnswerMs));
  alice->Tell("quit");
  alice.reset();
  ASSERT_TRUE(ChatFromBob(0, kWaiting, "kept"));
  alice = StartAlice(kCarol);  // carol's conversation open: bob's messages go to the box
  ASSERT_TRUE(alice) << "alice did not sign in; see " << qPrintable(root.path());
  // The box holds bob's messages once the log holds the last of them.
  ASSERT_TRUE(WaitUntil([&] { return StoredNumbers(*alice).contains(kWaiting - 1); }, kAnswerMs));
  ASSERT_TRUE(alice->Ask("boxopen", "none", kAnswerMs)) << qPrintable(alice->LastFailure());
  QList<QByteArray> scroll;
  const bool atEnd = WaitUntil(
      [&] {
        const auto answer = alice->Ask("scroll " + QByteArray::number(kBob), "scroll", kAnswerMs);
        if (!answer || answer->isEmpty()) return false;
        scroll = answer->front();
        return scroll.value(1).toInt() > 0 && scroll.value(0) == scroll.value(1);
      },
      kAnswerMs);
  EXPECT_TRUE(atEnd) << "scroll value " << scroll.value(0).toStdString() << " of "
                     << scroll.value(1).toStdString();
}
