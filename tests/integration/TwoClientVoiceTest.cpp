// Two whole clients, alice and bob, each in a process of its own with the WAV-file audio
// back-end (conf/voice.ini), with the conversation with the other open: alice calls bob from
// the chat window's voice button, bob's panel rings, bob accepts, both panels show the call
// established within 5 s, the tone alice's microphone plays is heard in bob's speaker, and
// alice's hang-up closes both panels with the duration line in both chat logs. A third user
// who calls bob meanwhile hears that he is busy (code 5); the call outlives the 20 s limit of
// silence on the keep-alives.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "ByteOrder.h"
#include "ClientProcess.h"
#include "CommandNumbers.h"
#include "RawSession.h"
#include "SkinTestSupport.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "ToneFiles.h"
#include "VoiceClients.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
using VoiceClients::Decoded;
using VoiceClients::Do;
using VoiceClients::kAnswerMs;
constexpr double kTone = 1000.0;
// Bytes of two seconds of 16-bit samples at 8000 Hz, past the WAV header.
constexpr qint64 kTwoSeconds = 44 + 2 * 8000 * 2;

struct VoiceState {
  bool panel = false;
  bool accepted = false;
  bool established = false;
  QString caption;
};

class TwoClientVoice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_service = std::make_unique<StandinProcess>(m_root.filePath("directory.db").toStdString());
    ASSERT_TRUE(m_service->Started());
    ASSERT_TRUE(WriteToneFile(m_root.filePath("alice-in.wav"), kTone, 60.0));
    ASSERT_TRUE(WriteToneFile(m_root.filePath("bob-in.wav"), 0, 60.0));
    m_bob = VoiceClients::Start(m_root.path(), *m_service, "bob@demo.pelquardo", kAlice);
    ASSERT_TRUE(m_bob);
    m_alice = VoiceClients::Start(m_root.path(), *m_service, "alice@demo.pelquardo", kBob);
    ASSERT_TRUE(m_alice);
  }
  static VoiceState State(ClientProcess& client) {
    VoiceState state;
    const auto answer = client.Ask("voicestate", "voice", kAnswerMs);
    if (!answer || answer->isEmpty()) return state;
    const QList<QByteArray>& words = answer->front();
    state.panel = words.value(0) == "1";
    state.accepted = words.value(1) == "1";
    state.established = words.value(2) == "1";
    state.caption = Decoded(words.value(3));
    return state;
  }
  // The seconds of a duration "m:ss" (-1 for another caption).
  static int Seconds(const VoiceState& state) {
    const QStringList parts = state.caption.split(u':');
    if (!state.panel || parts.size() != 2) return -1;
    return parts[0].toInt() * 60 + parts[1].toInt();
  }
  static int RowsWith(ClientProcess& client, std::int32_t peer, const QString& text) {
    const auto rows = client.Ask("singlelog " + QByteArray::number(peer), "row", kAnswerMs);
    int count = 0;
    if (rows)
      for (const QList<QByteArray>& words : *rows)
        count += Decoded(words.value(3)).contains(text) ? 1 : 0;
    return count;
  }
  void Grab(ClientProcess& client, const QString& name) {
    const QString path = m_root.filePath(name + ".png");
    if (Do(client, "voicegrab " + path.toUtf8().toPercentEncoding()))
      SaveScreenshot(QImage(path), name);
  }

  QTemporaryDir m_root;
  std::unique_ptr<StandinProcess> m_service;
  std::unique_ptr<ClientProcess> m_bob;
  std::unique_ptr<ClientProcess> m_alice;
};

TEST_F(TwoClientVoice, ACallFromTheChatWindowCarriesTheToneUntilTheHangUp) {
  ClientProcess& alice = *m_alice;
  ClientProcess& bob = *m_bob;
  ASSERT_TRUE(Do(alice, "voice"));
  VoiceState calling = State(alice);
  EXPECT_TRUE(calling.panel);
  EXPECT_EQ(calling.caption, QStringLiteral("等待对方接受邀请..."));
  ASSERT_TRUE(WaitUntil([&] { return State(bob).panel; }, kAnswerMs));
  EXPECT_EQ(State(bob).caption, QStringLiteral("对方语音邀请中..."));
  Grab(bob, "voice-two-clients-ringing");

  QElapsedTimer accepted;
  ASSERT_TRUE(Do(bob, "voiceaccept"));
  accepted.start();
  ASSERT_TRUE(
      WaitUntil([&] { return State(alice).established && State(bob).established; }, kAnswerMs));
  EXPECT_LT(accepted.elapsed(), 5000);
  Grab(alice, "voice-two-clients-talking");

  // Carol calls bob during the call: after the server's session id (22), bob's busy (5).
  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(carol.SignedIn());
  std::vector<std::uint8_t> invite(28, 0);
  StoreU32BE(invite.data() + 12, carol.UserId());
  StoreU32BE(invite.data() + 16, kBob);
  carol.Send(CMDG_VOICE_INVITE, invite);
  std::vector<std::uint32_t> codes;
  while (codes.size() < 2) {
    const auto control = carol.Receive(CMDG_VOICE_CONTROL, kAnswerMs);
    if (!control) break;
    if (control->BodySize() >= 20) codes.push_back(LoadU32BE(control->Body() + 16));
  }
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{22, 5}));

  // Two seconds of alice's tone in bob's speaker.
  const QString heard = m_root.filePath("bob-out.wav");
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo(heard).size() >= kTwoSeconds; }, kAnswerMs));
  // The keep-alives (sent with the session id the server gave at the invitation) hold the call
  // past the 20 s that silence would end it after: both durations pass 25 s with both panels up.
  ASSERT_TRUE(WaitUntil([&] { return Seconds(State(alice)) >= 25 && Seconds(State(bob)) >= 25; },
                        kAnswerMs));
  ASSERT_TRUE(Do(alice, "voicehangup"));
  ASSERT_TRUE(WaitUntil([&] { return !State(alice).panel && !State(bob).panel; }, kAnswerMs));
  EXPECT_GT(ToneShare(ReadSamples(heard), kTone), 0.5);
  // Nothing of her own tone came back to alice.
  EXPECT_LT(ToneShare(ReadSamples(m_root.filePath("alice-out.wav")), kTone), 0.01);
  EXPECT_EQ(RowsWith(alice, kBob, QStringLiteral("您中止了语音通话，通话时长")), 1);
  EXPECT_TRUE(WaitUntil(
      [&] { return RowsWith(bob, kAlice, QStringLiteral("对方中止了语音通话，通话时长")) == 1; },
      kAnswerMs));
}

// A second call between the same two clients connects as the first did.
TEST_F(TwoClientVoice, ASecondCallConnectsAsTheFirstDid) {
  ClientProcess& alice = *m_alice;
  ClientProcess& bob = *m_bob;
  for (int call = 0; call < 2; ++call) {
    ASSERT_TRUE(Do(alice, "voice")) << call;
    ASSERT_TRUE(WaitUntil([&] { return State(bob).panel; }, kAnswerMs)) << call;
    ASSERT_TRUE(Do(bob, "voiceaccept")) << call;
    ASSERT_TRUE(
        WaitUntil([&] { return State(alice).established && State(bob).established; }, kAnswerMs))
        << call;
    ASSERT_TRUE(Do(alice, "voicehangup")) << call;
    ASSERT_TRUE(WaitUntil([&] { return !State(alice).panel && !State(bob).panel; }, kAnswerMs))
        << call;
  }
}

}  // namespace
