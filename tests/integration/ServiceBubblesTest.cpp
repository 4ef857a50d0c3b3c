// A system message that the stand-in service pushes to a whole client (client/ScriptedClient.h)
// signed in as alice shows its bubble at the corner of the work area, with the message's
// subject and text on its page; one for another client type shows nothing.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "ClientProcess.h"
#include "ServiceTestClient.h"
#include "StandinProcess.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t kBob = 1002;
constexpr int kReadyMs = 180000;
constexpr int kAnswerMs = 60000;

std::string Hex(const QString& text) {
  return text.toUtf8().toHex().toStdString();
}

TEST(ServiceBubbles, ASystemMessagePushedToASignedInClientShowsItsBubble) {
  QTemporaryDir root;
  StandinProcess service(root.filePath(QStringLiteral("directory.db")).toStdString());
  ASSERT_TRUE(service.Started());
  const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                          QStringLiteral("/tests/integration/pq_scripted_client");
  ClientProcess alice(
      program,
      QStringList{QStringLiteral("alice@demo.pelquardo"), QString::number(kBob), root.path()},
      root.filePath(QStringLiteral("alice")), service.RoutePort(), QStringLiteral("demo1234"));
  ASSERT_TRUE(alice.Started() && alice.WaitFor("ready", -1, kReadyMs))
      << alice.LastFailure().toStdString();
  // The system-message bubbles the client has open: (shown, page text). (The sign-in may
  // raise notices of its own, such as the public group joined.)
  const auto bubbles = [&] {
    std::vector<std::pair<bool, QString>> open;
    const auto answer = alice.Ask("bubbles", "bubble", kAnswerMs);
    if (!answer) return open;
    for (const QList<QByteArray>& words : *answer) {
      if (words.value(0) != "1") continue;
      open.emplace_back(words.value(1) == "shown",
                        QString::fromUtf8(QByteArray::fromPercentEncoding(words.value(2))));
    }
    return open;
  };
  EXPECT_TRUE(bubbles().empty());
  // Client type 2 is not this client's: nothing shows. Type 1 is.
  for (const char* type : {"2", "1"}) {
    ASSERT_EQ(
        HookCommand(service.PhonePort(), std::string("system-message alice@demo.pelquardo ") +
                                             type + " 0 0 " + Hex(QStringLiteral("停机通知")) +
                                             " " + Hex(QStringLiteral("今晚十点停机维护"))),
        "ok 1");
  }
  std::vector<std::pair<bool, QString>> open;
  ASSERT_TRUE(WaitUntil(
      [&] {
        open = bubbles();
        return !open.empty() && open.front().first;
      },
      kAnswerMs));
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open.front().second.contains(QStringLiteral("停机通知")));
  EXPECT_TRUE(open.front().second.contains(QStringLiteral("今晚十点停机维护")));
  alice.Tell("quit");
}

}  // namespace
