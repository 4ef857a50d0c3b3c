// A new-mail notice that the stand-in service pushes (hook "webmail new-mail") to a whole client
// (client/ScriptedClient.h) signed in as alice shows the new-mail tip with the notice's text:
// several mails as the tip's "查看全部" form; a second notice waits behind the one on show.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ClientProcess.h"
#include "ServiceTestClient.h"
#include "StandinProcess.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t kBob = 1002;
constexpr int kReadyMs = 180000;
constexpr int kAnswerMs = 60000;

struct TipState {
  bool shown = false;
  int kind = 0;
  QString text;
  int waiting = -1;
};

TEST(NewMail, ANoticePushedToASignedInClientShowsTheNewMailTip) {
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
  const auto tip = [&] {
    TipState state;
    const auto answer = alice.Ask("newmail", "newmail", kAnswerMs);
    if (!answer) return state;
    for (const QList<QByteArray>& words : *answer) {
      state.shown = words.value(0) == "shown";
      state.kind = words.value(1).toInt();
      state.waiting = words.value(2).toInt();
      state.text = QString::fromUtf8(QByteArray::fromPercentEncoding(words.value(3)));
    }
    return state;
  };
  const auto push = [&](const char* form, const QString& text) {
    return HookCommand(service.PhonePort(), std::string("webmail new-mail alice@demo.pelquardo ") +
                                                form + ' ' + text.toUtf8().toHex().toStdString());
  };
  const QString several =
      QStringLiteral("alice@demo.pelquardo\r您有\r3\r封新邮件\r主题：周报\r发件人bob");
  ASSERT_EQ(push("2", several), "ok 1");
  TipState state;
  ASSERT_TRUE(WaitUntil(
      [&] {
        state = tip();
        return state.shown;
      },
      kAnswerMs));
  EXPECT_EQ(state.kind, 9);
  EXPECT_EQ(state.text, several);
  // The next notice waits its turn behind the one on show.
  ASSERT_EQ(
      push("1", QStringLiteral("alice@demo.pelquardo\r您有\r1\r封新邮件\r主题：午餐\r发件人carol")),
      "ok 1");
  ASSERT_TRUE(WaitUntil(
      [&] {
        state = tip();
        return state.waiting == 1;
      },
      kAnswerMs));
  EXPECT_TRUE(state.shown);
  EXPECT_EQ(state.text, several);
  // Refused hook lines.
  EXPECT_EQ(push("3", several), "error usage: webmail new-mail <account> <1|2> <text-hex>");
  EXPECT_EQ(HookCommand(service.PhonePort(), "webmail new-mail nobody@demo.pelquardo 1 41"),
            "error no such account");
  EXPECT_EQ(push("1", QString(1025, u'x')), "error bad hex or text too long");
  alice.Tell("quit");
}

}  // namespace
