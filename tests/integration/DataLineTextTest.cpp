// Data-line text between a whole client (client/ScriptedClient.h) signed in as alice and a
// raw session of alice's phone, through the stand-in service: the phone's text reaches the
// client once and does not come back to the phone; a text the phone sends while the client is
// signed off reaches the client once after its next sign-in.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "BodyBytes.h"
#include "ClientProcess.h"
#include "CommandNumbers.h"
#include "RawSession.h"
#include "StandinProcess.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
constexpr int kReadyMs = 180000;
constexpr int kAnswerMs = 60000;

// A data-line text of the phone (kind 9) to the own id: kind, sender, one receiver, reserved,
// an 80-byte font, the text, no pictures.
std::vector<std::uint8_t> PhoneText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  BodyBytes body;
  body.U32(9).U32(kAlice).U32(1).U32(kAlice).U32(0).U32(80);
  body.Bytes(std::vector<std::uint8_t>(80, 0));
  body.U32(static_cast<std::uint32_t>(utf8.size()));
  body.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(utf8.constData()),
                       static_cast<std::size_t>(utf8.size())));
  body.U32(0);
  return body.Get();
}

class DataLineText : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_unique<StandinProcess>(
        root.filePath(QStringLiteral("directory.db")).toStdString());
    ASSERT_TRUE(service->Started());
  }
  std::unique_ptr<ClientProcess> StartAlice() {
    const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                            QStringLiteral("/tests/integration/pq_scripted_client");
    auto client = std::make_unique<ClientProcess>(
        program,
        QStringList{QStringLiteral("alice@demo.pelquardo"), QString::number(kBob), root.path()},
        root.filePath(QStringLiteral("alice")), service->RoutePort(), QStringLiteral("demo1234"));
    if (!client->Started() || !client->WaitFor("ready", -1, kReadyMs)) return nullptr;
    return client;
  }
  // How often the client showed or stored a text holding the marker.
  static int Count(ClientProcess& client, const QString& marker) {
    const auto answer = client.Ask("dataline", "text", kAnswerMs);
    if (!answer) return -1;
    int count = 0;
    for (const QList<QByteArray>& words : *answer) {
      const QString text = QString::fromUtf8(
          QByteArray::fromPercentEncoding(words.value(words.value(0) == "stored" ? 2 : 1)));
      count += text.contains(marker) ? 1 : 0;
    }
    return count;
  }

  QTemporaryDir root;
  std::unique_ptr<StandinProcess> service;
};

TEST_F(DataLineText, APhonesTextReachesTheClientOnceLiveAndAfterItsNextSignIn) {
  std::unique_ptr<ClientProcess> alice = StartAlice();
  ASSERT_TRUE(alice) << qPrintable(root.path());
  RawSession phone(service->LoginPort(), "alice@demo.pelquardo", "demo1234",
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone.SignedIn());

  phone.Send(CMDG_CHAT, PhoneText(QStringLiteral("手机发来 #1#")));
  EXPECT_TRUE(WaitUntil([&] { return Count(*alice, QStringLiteral("#1#")) > 0; }, kAnswerMs));
  EXPECT_EQ(Count(*alice, QStringLiteral("#1#")), 1);
  EXPECT_TRUE(phone.Silent(CMDG_CHAT));  // not back to the phone

  alice->Tell("quit");
  alice.reset();
  phone.Send(CMDG_CHAT, PhoneText(QStringLiteral("你不在时 #2#")));
  alice = StartAlice();
  ASSERT_TRUE(alice) << qPrintable(root.path());
  EXPECT_TRUE(WaitUntil([&] { return Count(*alice, QStringLiteral("#2#")) > 0; }, kAnswerMs));
  EXPECT_EQ(Count(*alice, QStringLiteral("#2#")), 1);
}

}  // namespace
