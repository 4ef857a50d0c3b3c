// The voice panel with the program's call manager over a SIP engine of the WAV-file back-end,
// through the stand-in service's voice server: the caller's panel registers, dials the peer
// (an engine registered as bob) and shows the call established, its tone is heard on the
// other side, and its hang-up writes the duration line and ends the peer's call; a refused
// registration ends the call with code 8; the host's panel of a meeting is heard by both
// members who joined it.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include "ByteOrder.h"
#include "ChatClock.h"
#include "CommandNumbers.h"
#include "ContactModelCalls.h"
#include "PjsuaCallManager.h"
#include "QueuedRequests.h"
#include "RadioChatDlg.h"
#include "RawSession.h"
#include "RecordingWindow.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "ToneFiles.h"
#include "VoiceTestSupport.h"

namespace {

constexpr double kTone = 1000.0;
constexpr std::uint64_t kStamp = 0x0000000300000009ULL;

std::string Digest() {
  return QCryptographicHash::hash("demo1234", QCryptographicHash::Md5).toHex().toStdString();
}

std::vector<std::uint32_t> ControlCodes() {
  std::vector<std::uint32_t> codes;
  for (const QueuedRequest& r : TakeQueuedRequests())
    if (r.command == CMDG_VOICE_CONTROL && r.body.size() >= 20)
      codes.push_back(LoadU32BE(r.body.data() + 16));
  return codes;
}

// The user online, so that the panel's watch lets the call run.
struct OnlineUser final : ContactModelCalls {
  OnlineUser() {
    own.m_nState = 2;
    Register(this);
  }
  ~OnlineUser() override { Register(nullptr); }
  ContactInfo& OwnRecord() override { return own; }
  ContactInfo own;
};

class PanelCall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_service.Started());
    ASSERT_TRUE(m_alice.SignedIn());
    ASSERT_TRUE(m_bob.SignedIn());
    ASSERT_TRUE(m_carol.SignedIn());
    m_own = std::make_unique<ToneEngine>(m_dir, "alice", kTone);
    m_ownAudio = m_own->audio;
    PjsuaCallManager::InstallMaker([this]() -> std::unique_ptr<PjsuaCallManager> {
      if (!m_own) return nullptr;
      return std::make_unique<PjsuaCallManager>(std::move(m_own->engine),
                                                PjsuaCallManager::Options{});
    });
    CRadioChatDlg::SetCredentialSource([this] { return QString::fromStdString(m_credential); });
    m_window.resize(300, 420);
    TakeQueuedRequests();
  }
  void TearDown() override {
    m_panel.reset();
    PjsuaCallManager::Release();
    PjsuaCallManager::InstallMaker({});
    CRadioChatDlg::SetCredentialSource({});
  }
  // A peer engine registered as the user, which answers every call from the server.
  std::unique_ptr<ToneEngine> Peer(const RawSession& user, const QString& name) {
    auto peer = std::make_unique<ToneEngine>(m_dir, name, 0);
    EXPECT_EQ(peer->engine->Init(), 0);
    VoiceAccount account;
    account.user = "SEVO_" + std::to_string(user.UserId());
    account.credential = Digest();
    account.server = Server();
    peer->engine->SetAccount(account);
    EXPECT_EQ(peer->engine->RegisterUser(), 0);
    EXPECT_TRUE(WaitForEngine(*peer->engine, [&] { return peer->engine->regState.load() == 1; }));
    return peer;
  }
  std::string Server() const { return "127.0.0.1:" + std::to_string(m_service.VoicePort()); }
  // Alice's panel of a call she started (peer: bob) or of the meeting she hosts, moved to
  // state 1 as the window does when the acceptance arrives or the meeting was created.
  CRadioChatDlg& Open(bool multi) {
    CallPanelHost host;
    host.closeVoicePanel = [this] { ++m_closed; };
    host.showLine = [this](const QString& line, bool keep) {
      m_lines << line;
      if (keep) m_kept << line;
    };
    m_panel = std::make_unique<CRadioChatDlg>(&m_window, std::move(host));
    VoicePanel::Fields& f = m_panel->fields;
    f.multi = multi;
    f.ownId = m_alice.UserId();
    f.peerId = multi ? -1 : m_bob.UserId();
    f.initiator = true;
    f.peerReady = true;
    f.callStamp = kStamp;
    f.voiceAddress = 0x7F000001;
    f.voicePort = m_service.VoicePort();
    if (multi) f.memberIds = {m_alice.UserId(), 4242, m_bob.UserId(), m_carol.UserId()};
    m_panel->setGeometry(0, 0, 190, 420);
    m_panel->StartRequest();
    m_panel->fields.connected = true;
    m_panel->SetState();
    if (multi) m_panel->StartMemberRefresh();
    m_panel->OnTimer(CRadioChatDlg::kDialTimer);
    return *m_panel;
  }
  // Runs the main window's one-second watch of the calls until the condition holds.
  bool PollUntil(const std::function<bool()>& condition) {
    return WaitUntil(
        [&] {
          if (PjsuaCallManager* manager = PjsuaCallManager::Existing()) manager->PollCalls();
          return condition();
        },
        10000);
  }

  QTemporaryDir m_dir;
  StandinProcess m_service{m_dir.filePath("directory.db").toStdString()};
  RawSession m_alice{m_service.LoginPort(), "alice@demo.pelquardo"};
  RawSession m_bob{m_service.LoginPort(), "bob@demo.pelquardo"};
  RawSession m_carol{m_service.LoginPort(), "carol@demo.pelquardo"};
  ScopedMainWindow m_main;
  OnlineUser m_online;
  QWidget m_window;
  std::unique_ptr<ToneEngine> m_own;
  FileAudioBackend* m_ownAudio = nullptr;
  std::string m_credential = Digest();
  std::unique_ptr<CRadioChatDlg> m_panel;
  QStringList m_lines;
  QStringList m_kept;
  int m_closed = 0;
};

TEST_F(PanelCall, TheCallersToneIsHeardAndItsHangUpEndsThePeersCall) {
  const std::unique_ptr<ToneEngine> bob = Peer(m_bob, "bob");
  CRadioChatDlg& panel = Open(false);
  ASSERT_TRUE(PollUntil([&] { return panel.MediaConnected(); }));
  ASSERT_TRUE(OneConfirmedCall(*bob->engine));
  EXPECT_EQ(Calls(*bob->engine).front().remoteName, "SEVO_" + std::to_string(m_alice.UserId()));
  // Two seconds of alice's microphone in bob's speaker.
  ASSERT_TRUE(bob->audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
  TakeQueuedRequests();
  panel.HangUpCall();
  EXPECT_EQ(ControlCodes(), std::vector<std::uint32_t>{4});
  ASSERT_TRUE(WaitForEngine(*bob->engine, [&] { return Calls(*bob->engine).empty(); }));
  ASSERT_EQ(m_kept.size(), 1);
  EXPECT_TRUE(m_kept[0].startsWith(QStringLiteral("您中止了语音通话，通话时长")));
  const std::vector<std::int16_t> heard = ReadSamples(bob->output);
  ASSERT_GE(heard.size(), 2 * kVoiceSampleRate);
  EXPECT_GT(ToneShare(heard, kTone), 0.5);
  EXPECT_TRUE(WaitUntil([&] { return m_closed == 1; }));
}

// A registration the voice server refuses (a wrong credential) ends the call with code 8.
TEST_F(PanelCall, ARefusedRegistrationEndsTheCallWithCode8) {
  m_credential = "not the digest";
  Open(false);
  TakeQueuedRequests();
  ASSERT_TRUE(WaitUntil([&] { return !m_lines.isEmpty(); }, 10000));
  EXPECT_EQ(m_lines, QStringList{"注册语音服务器失败，语音通话中断。\r\n"});
  EXPECT_EQ(ControlCodes(), std::vector<std::uint32_t>{8});
  EXPECT_TRUE(WaitUntil([&] { return m_closed == 1; }));
}

// The host's tone reaches both members of the meeting, each hearing the mix of the others.
TEST_F(PanelCall, TheHostIsHeardByEveryMemberOfTheMeeting) {
  const std::unique_ptr<ToneEngine> bob = Peer(m_bob, "bob");
  const std::unique_ptr<ToneEngine> carol = Peer(m_carol, "carol");
  Open(true);
  // The host's panel dials the conversation's meeting once registered.
  ASSERT_TRUE(PollUntil([&] {
    PjsuaCallManager* manager = PjsuaCallManager::Existing();
    return manager && !manager->Records().empty();
  }));
  EXPECT_EQ(PjsuaCallManager::Existing()->Records()[0].peerName, "00SEVO_4242");
  for (ToneEngine* member : {bob.get(), carol.get()})
    ASSERT_GE(member->engine->MakeCall("sip:00SEVO_4242@" + Server(), 1), 0);
  for (ToneEngine* member : {bob.get(), carol.get()}) {
    ASSERT_TRUE(member->audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
    member->engine->Destroy();
    EXPECT_GT(ToneShare(ReadSamples(member->output), kTone), 0.5);
  }
  // The host hears nothing of itself.
  ASSERT_TRUE(m_ownAudio->WaitForPlayedSamples(kVoiceSampleRate, kWait));
  m_panel->DissolveMeeting();
  PjsuaCallManager::Release();
  EXPECT_LT(ToneShare(ReadSamples(m_dir.filePath("alice-out.wav")), kTone), 0.01);
}

}  // namespace
