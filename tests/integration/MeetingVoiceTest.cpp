// Three whole clients, each in a process of its own with the WAV-file audio back-end, in
// alice's multi-person conversation 77 with bob and carol: alice starts a voice meeting from
// the conversation window's voice button, bob's and carol's windows get its invitation and
// their panels the meeting's state through the stand-in, both join, and alice's tone reaches
// both of them through the voice server's mix. Alice puts carol out of the meeting (carol's
// panel closes with its notice, the others' member lists drop her), then dissolves it, which
// closes bob's panel.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "SkinTestSupport.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "ToneFiles.h"
#include "VoiceClients.h"

namespace {

using VoiceClients::Do;
using VoiceClients::kAnswerMs;
constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
constexpr std::int32_t kCarol = 1003;
constexpr double kTone = 1000.0;
// Bytes of two seconds of 16-bit samples at 8000 Hz, past the WAV header.
constexpr qint64 kTwoSeconds = 44 + 2 * 8000 * 2;

struct MeetingState {
  bool panel = false;
  bool joined = false;
  bool media = false;
  QByteArray members;
};

MeetingState State(ClientProcess& client) {
  MeetingState state;
  const auto answer = client.Ask("meetingstate", "meeting", kAnswerMs);
  if (!answer || answer->isEmpty()) return state;
  const QList<QByteArray>& words = answer->front();
  state.panel = words.value(0) == "1";
  state.joined = words.value(1) == "1";
  state.media = words.value(2) == "1";
  state.members = words.value(3);
  return state;
}

class MeetingVoice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_service = std::make_unique<StandinProcess>(m_root.filePath("directory.db").toStdString());
    ASSERT_TRUE(m_service->Started());
    ASSERT_TRUE(WriteToneFile(m_root.filePath("alice-in.wav"), kTone, 60.0));
    for (const char* name : {"bob", "carol"})
      ASSERT_TRUE(WriteToneFile(m_root.filePath(QString::fromLatin1(name) + "-in.wav"), 0, 60.0));
    const struct {
      std::unique_ptr<ClientProcess>* client;
      const char* account;
    } clients[] = {{&m_alice, "alice@demo.pelquardo"},
                   {&m_bob, "bob@demo.pelquardo"},
                   {&m_carol, "carol@demo.pelquardo"}};
    for (const auto& [client, account] : clients) {
      *client = VoiceClients::Start(m_root.path(), *m_service, account,
                                    client == &m_alice ? kBob : kAlice);
      ASSERT_TRUE(*client) << account;
      ASSERT_TRUE(Do(**client, "group 1001 77 1001,1002,1003"));
    }
  }
  QString Heard(const char* name) const {
    return m_root.filePath(QString::fromLatin1(name) + "-out.wav");
  }

  QTemporaryDir m_root;
  std::unique_ptr<StandinProcess> m_service;
  std::unique_ptr<ClientProcess> m_alice;
  std::unique_ptr<ClientProcess> m_bob;
  std::unique_ptr<ClientProcess> m_carol;
};

TEST_F(MeetingVoice, TheHostsToneReachesTheMembersUntilAKickAndTheDissolution) {
  ClientProcess& alice = *m_alice;
  ClientProcess& bob = *m_bob;
  ClientProcess& carol = *m_carol;
  ASSERT_TRUE(Do(alice, "voice"));
  // The invitation opens the members' panels, which show the host in the meeting once its
  // state arrived. A join changes what the other panels show (the host tells the users still
  // outside, who ask for the state again), so both panels show the host alone before anyone
  // joins; and each join is answered before the next one goes, so that the host's list takes
  // the members in the order they joined.
  for (ClientProcess* member : {&bob, &carol}) {
    QByteArray shown;
    ASSERT_TRUE(WaitUntil(
        [&] {
          shown = State(*member).members;
          return shown == "1001";
        },
        kAnswerMs))
        << "members shown: " << shown.constData();
  }
  for (ClientProcess* member : {&bob, &carol}) {
    ASSERT_TRUE(Do(*member, "meetingjoin"));
    ASSERT_TRUE(WaitUntil([&] { return State(*member).joined; }, kAnswerMs));
  }
  ASSERT_TRUE(WaitUntil(
      [&] {
        const MeetingState host = State(alice);
        return host.joined && host.media && host.members == "1001,1002,1003";
      },
      kAnswerMs));
  for (ClientProcess* member : {&bob, &carol})
    ASSERT_TRUE(
        WaitUntil([&] { return State(*member).joined && State(*member).media; }, kAnswerMs));
  // Two seconds of the host's mix in each member's speaker.
  for (const char* name : {"bob", "carol"})
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(Heard(name)).size() >= kTwoSeconds; }, kAnswerMs))
        << name;
  const QString grab = m_root.filePath("meeting.png");
  ASSERT_TRUE(Do(alice, "voicegrab " + grab.toUtf8().toPercentEncoding()));
  SaveScreenshot(QImage(grab), "voice-meeting-three-clients");

  // Carol is put out: her panel closes with the notice, the lists drop her.
  ASSERT_TRUE(Do(alice, "meetingkick 1003"));
  ASSERT_TRUE(WaitUntil([&] { return !State(carol).panel; }, kAnswerMs));
  EXPECT_EQ(VoiceClients::LinesWith(carol, QStringLiteral("您已被踢出语音会议室。")), 1);
  EXPECT_GT(ToneShare(ReadSamples(Heard("carol")), kTone), 0.5);
  ASSERT_TRUE(WaitUntil([&] { return State(bob).members == "1001,1002"; }, kAnswerMs));
  EXPECT_EQ(State(alice).members, "1001,1002");
  EXPECT_TRUE(State(bob).joined);

  // The dissolution closes bob's panel; he heard the host's tone throughout.
  ASSERT_TRUE(Do(alice, "meetingdissolve"));
  EXPECT_FALSE(State(alice).panel);
  ASSERT_TRUE(WaitUntil([&] { return !State(bob).panel; }, kAnswerMs));
  EXPECT_EQ(VoiceClients::LinesWith(bob, QStringLiteral("语音会议已解散。")), 1);
  EXPECT_GT(ToneShare(ReadSamples(Heard("bob")), kTone), 0.5);
  // The host hears nothing of her own tone.
  EXPECT_LT(ToneShare(ReadSamples(Heard("alice")), kTone), 0.01);
}

}  // namespace
