// The voice panel alone beside a plain window, over the call manager with a scripted voice
// library: what each state shows, the requests it sends, registering and dialling with each
// dial mode, the failure lines and codes, the time-outs on an injected clock, the duration,
// the levels, the meeting's join, kick and end; and screenshots of its states.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>

#include <map>
#include <optional>

#include "ByteOrder.h"
#include "ChatClock.h"
#include "CommandNumbers.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "EventSoundPlayer.h"
#include "PjsuaCallManager.h"
#include "QueuedRequests.h"
#include "RadioChatDlg.h"
#include "RecordingWindow.h"
#include "ScriptedVoiceLibrary.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t kOwn = 1001;
constexpr std::int32_t kPeer = 1002;
constexpr std::uint64_t kStamp = 0x0000000500000007ULL;
constexpr std::uint32_t kVoiceAddress = 0x7F000001;
constexpr std::uint16_t kVoicePort = 5070;

// The control code and the session halves of a queued 156.
struct Control {
  std::uint32_t code;
  std::uint32_t address;
  std::uint16_t port;
  std::uint64_t stamp;
};

std::vector<Control> Controls(const std::vector<QueuedRequest>& sent) {
  std::vector<Control> controls;
  for (const QueuedRequest& r : sent) {
    if (r.command != CMDG_VOICE_CONTROL || r.body.size() < 28) continue;
    const std::uint8_t* b = r.body.data();
    // From the body: session high half, low half, own id, peer id, code, address, port.
    controls.push_back({LoadU32BE(b + 16), LoadU32BE(b + 20), LoadU16BE(b + 24),
                        (std::uint64_t{LoadU32BE(b)} << 32) | LoadU32BE(b + 4)});
  }
  return controls;
}

std::vector<std::uint32_t> Codes(const std::vector<QueuedRequest>& sent) {
  std::vector<std::uint32_t> codes;
  for (const Control& c : Controls(sent))
    codes.push_back(c.code);
  return codes;
}

std::vector<std::uint16_t> Commands(const std::vector<QueuedRequest>& sent) {
  std::vector<std::uint16_t> commands;
  for (const QueuedRequest& r : sent)
    commands.push_back(r.command);
  return commands;
}

// The user's own record (online unless a test says otherwise) and the contacts' presences.
struct Presences final : ContactModelCalls, ContactDirectory {
  Presences() {
    own.m_nId = kOwn;
    own.m_nState = 2;
    ContactModelCalls::Register(this);
    ContactDirectory::Register(this);
  }
  ~Presences() override {
    ContactDirectory::Register(nullptr);
    ContactModelCalls::Register(nullptr);
  }
  ContactInfo& OwnRecord() override { return own; }
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    const auto found = states.find(id);
    if (found == states.end()) return;
    info.m_nId = id;
    info.m_nState = found->second;
  }
  ContactInfo own;
  std::map<std::int32_t, std::int32_t> states;
};

class RadioPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ChatClock::Set([this] { return now; });
    CRadioChatDlg::SetCredentialSource([] { return QStringLiteral("digest"); });
    CRadioChatDlg::SetLanTest(
        [this](std::uint32_t, std::uint32_t, bool, const auto&) { return lanResult; });
    PjsuaCallManager::InstallMaker([this] {
      PjsuaCallManager::Options options;
      options.now = [this] { return now; };
      options.settingsFile = [this] { return m_dir.filePath("setup.ini"); };
      return std::make_unique<PjsuaCallManager>(std::make_unique<ScriptedLibrary>(script),
                                                std::move(options));
    });
    m_window.resize(300, 420);
    TakeQueuedRequests();
  }
  void TearDown() override {
    panel.reset();
    PjsuaCallManager::Release();
    PjsuaCallManager::InstallMaker({});
    CRadioChatDlg::SetLanTest({});
    CRadioChatDlg::SetCredentialSource({});
    ChatClock::Set({});
  }
  // A panel of a one-to-one call (or of a meeting) made and started as the window does.
  CRadioChatDlg& Open(bool initiator, bool multi = false) {
    CallPanelHost host;
    host.closeVoicePanel = [this] { ++closed; };
    host.showLine = [this](const QString& line, bool keep) {
      lines << line;
      if (keep) kept << line;
    };
    host.checkMeetingPassword = [this](const QString&) { return passwordAccepted; };
    panel = std::make_unique<CRadioChatDlg>(&m_window, std::move(host));
    panel->fields.multi = multi;
    panel->fields.ownId = kOwn;
    panel->fields.peerId = multi ? -1 : kPeer;
    panel->fields.initiator = initiator;
    panel->fields.callStamp = kStamp;
    panel->fields.voiceAddress = kVoiceAddress;
    panel->fields.voicePort = kVoicePort;
    if (multi) panel->fields.memberIds = {kOwn, 77, kPeer, 1003};
    panel->setGeometry(0, 0, 190, 420);
    panel->StartRequest();
    panel->show();
    return *panel;
  }
  // The window moves the panel to state 1 (the acceptance or the meeting joined).
  void ToState1() {
    panel->fields.connected = true;
    panel->SetState();
  }
  // The dial timer's registration done, as the window thread runs on.
  void RegisterAndWait() {
    panel->OnTimer(CRadioChatDlg::kDialTimer);
    ASSERT_TRUE(WaitUntil([&] {
      PjsuaCallManager* manager = PjsuaCallManager::Existing();
      return !lines.isEmpty() || (manager && !manager->Records().empty());
    }));
  }
  // What the panel's close left queued (it goes on the next turn of the loop).
  bool ClosedOnce() {
    return WaitUntil([&] { return closed > 0; }) && closed == 1;
  }
  std::vector<std::string> Dialled() const {
    std::vector<std::string> names;
    for (const VoiceCall& call : script.calls)
      names.push_back(call.remoteName);
    return names;
  }
  void Shot(const QString& name) { SaveScreenshot(panel->grab().toImage(), name); }

  QTemporaryDir m_dir;
  ScopedMainWindow m_main;
  Presences presences;
  QWidget m_window;
  Script script;
  std::int64_t now = 1'700'000'000;
  int lanResult = 2;
  bool passwordAccepted = true;
  std::unique_ptr<CRadioChatDlg> panel;
  QStringList lines;
  QStringList kept;
  int closed = 0;
};

using E = CRadioChatDlg::Element;

TEST_F(RadioPanel, EachStateShowsItsElements) {
  struct Case {
    const char* name;
    bool multi, initiator, state1;
    std::vector<int> shown;
    QString caption;
  };
  const std::vector<Case> cases = {
      {"ringing", false, false, false, {E::kAccept, E::kRefuse, E::kCaption}, "对方语音邀请中..."},
      {"inviting", false, true, false, {E::kCancel, E::kCaption}, "等待对方接受邀请..."},
      {"talking", false, true, true, {E::kHangUp, E::kDuration, E::kMic, E::kSpeaker}, ""},
      {"meeting offered", true, false, false, {E::kJoin}, ""},
      {"meeting opening", true, true, false, {E::kCancel}, ""},
      {"meeting hosted", true, true, true, {E::kDissolve, E::kMic, E::kSpeaker}, ""},
      {"meeting joined", true, false, true, {E::kExit, E::kMic, E::kSpeaker}, ""},
  };
  const std::vector<int> all = {E::kAccept,  E::kRefuse,   E::kCancel, E::kHangUp,
                                E::kJoin,    E::kDissolve, E::kExit,   E::kMic,
                                E::kSpeaker, E::kDuration, E::kCaption};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRadioChatDlg& p = Open(c.initiator, c.multi);
    if (c.state1) ToState1();
    for (int id : all) {
      const bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
      EXPECT_EQ(p.ElementShown(id), expected) << "element " << id;
    }
    if (!c.caption.isEmpty()) {
      EXPECT_EQ(static_cast<QLabel*>(p.ElementWidget(E::kCaption))->text(), c.caption);
    }
    EXPECT_EQ(p.ElementShown(E::kPeerAvatar), !c.multi);
    Shot(QStringLiteral("voice-panel-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
    // The two bands differ: white above the line, the light band below it.
    const QImage image = p.grab().toImage();
    const int lineY = p.height() - (c.multi ? 72 : 214);
    EXPECT_EQ(image.pixelColor(2, lineY + 4), QColor(247, 247, 255));
    EXPECT_EQ(image.pixelColor(2, lineY), QColor(230, 233, 236));
    panel.reset();
    TakeQueuedRequests();
  }
}

TEST_F(RadioPanel, SendsTheOpeningRequestOfItsKind) {
  struct Case {
    bool multi, initiator;
    std::vector<std::uint16_t> commands;
    bool queryPending;
  };
  for (const Case& c :
       {Case{false, true, {CMDG_VOICE_INVITE}, false}, Case{false, false, {}, false},
        Case{true, true, {CMDG_CONFERENCE_REQUEST}, false},
        Case{true, false, {CMDG_CONFERENCE_CREATE}, true}}) {
    SCOPED_TRACE(testing::Message() << c.multi << c.initiator);
    Open(c.initiator, c.multi);
    EXPECT_EQ(Commands(TakeQueuedRequests()), c.commands);
    EXPECT_EQ(panel->fields.meetingQueryPending, c.queryPending);
    panel.reset();
  }
}

// The callee accepts with the voice server's address; once registered it expects the
// caller's call under the caller's id.
TEST_F(RadioPanel, AcceptingSendsTheAddressAndExpectsTheCallersCall) {
  CRadioChatDlg& p = Open(false);
  p.AcceptCall();
  const std::vector<Control> sent = Controls(TakeQueuedRequests());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, 1u);
  EXPECT_EQ(sent[0].address, kVoiceAddress);
  EXPECT_EQ(sent[0].port, kVoicePort);
  EXPECT_EQ(sent[0].stamp, kStamp);
  EXPECT_TRUE(p.ElementShown(E::kHangUp));
  EXPECT_TRUE(p.HasTimer(CRadioChatDlg::kDialTimer));
  RegisterAndWait();
  EXPECT_EQ(script.account.user, "SEVO_1001");
  EXPECT_EQ(script.account.credential, "digest");
  EXPECT_EQ(script.account.server, "127.0.0.1:5070");
  ASSERT_EQ(PjsuaCallManager::Existing()->Records().size(), 1u);
  EXPECT_EQ(PjsuaCallManager::Existing()->Records()[0].peerName, "1002");
  EXPECT_TRUE(script.calls.empty());
}

// The caller dials at once when the acceptance came with the ready mark, else by what the
// LAN test found: directly (also as soon as the peer answered, while the test still answers
// the peer's probes), through the server, or through the server after 10 s of nothing.
TEST_F(RadioPanel, TheCallerDialsByTheReadyMarkOrTheLanTest) {
  struct Case {
    const char* name;
    bool ready;
    int lan;  // -1: the test never answers; -2: it tells that the peer answered, returns later
    int ticks;
    std::string target;
  };
  for (const Case& c :
       {Case{"ready", true, 2, 0, "0SEVO_1002"}, Case{"lan", false, 1, 1, "SEVO_1002"},
        Case{"reached", false, -2, 1, "SEVO_1002"}, Case{"no lan", false, 2, 1, "0SEVO_1002"},
        Case{"silent", false, -1, 50, "0SEVO_1002"}}) {
    SCOPED_TRACE(c.name);
    script.calls.clear();
    // A held test waits until the case is over (the worker may outlive the panel).
    const auto held = std::make_shared<std::mutex>();
    std::unique_lock hold(*held, std::defer_lock);
    if (c.lan < 0) {
      hold.lock();
      CRadioChatDlg::SetLanTest(
          [held, reaches = c.lan == -2](std::uint32_t, std::uint32_t, bool,
                                        const std::function<void()>& reached) {
            if (reaches) reached();
            std::lock_guard wait(*held);
            return reaches ? 1 : 2;
          });
    } else {
      lanResult = c.lan;
      CRadioChatDlg::SetLanTest(
          [this](std::uint32_t, std::uint32_t, bool, const auto&) { return lanResult; });
    }
    CRadioChatDlg& p = Open(true);
    p.fields.peerReady = c.ready;
    ToState1();
    p.OnTimer(CRadioChatDlg::kDialTimer);
    if (c.ready) {
      ASSERT_TRUE(WaitUntil([&] { return !script.calls.empty(); }));
    } else {
      ASSERT_TRUE(WaitUntil([&] { return PjsuaCallManager::Existing()->IsRegistered(); }));
      if (c.lan != -1) {
        // The worker's cell is written before the tick reads it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(WaitUntil([&] {
          p.OnTimer(CRadioChatDlg::kDialWaitTimer);
          return !script.calls.empty();
        }));
      } else {
        for (int i = 0; i < c.ticks - 1; ++i)
          p.OnTimer(CRadioChatDlg::kDialWaitTimer);
        EXPECT_TRUE(script.calls.empty());
        p.OnTimer(CRadioChatDlg::kDialWaitTimer);
      }
    }
    EXPECT_EQ(Dialled(), std::vector<std::string>{c.target});
    if (hold.owns_lock()) hold.unlock();
    panel.reset();
    TakeQueuedRequests();
  }
}

// The failures before the call runs: each gives its line (kept in the log for a one-to-one
// call), its code to the peer, and the panel closes once.
TEST_F(RadioPanel, FailuresEndTheCallWithTheirLineAndCode) {
  struct Case {
    const char* name;
    std::int32_t registration;
    bool refuseCalls;
    std::vector<AudioDeviceEntry> devices;
    QString line;
    std::uint32_t code;
  };
  const std::vector<Case> cases = {
      {"registration refused",
       2,
       false,
       {Device("mic", 1, 1)},
       "注册语音服务器失败，语音通话中断。\r\n",
       8},
      {"dial refused", 1, true, {Device("mic", 1, 1)}, "语音连接失败，语音通话中断。\r\n", 7},
      {"no input device",
       1,
       true,
       {Device("speaker", 0, 2)},
       "未检测到语音输入设备，语音连接失败，语音通话中断。\r\n",
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PjsuaCallManager::Release();
    script.outcome = c.registration;
    script.refuseCalls = c.refuseCalls;
    script.devices = c.devices;
    lines.clear();
    kept.clear();
    closed = 0;
    CRadioChatDlg& p = Open(true);
    p.fields.peerReady = true;
    ToState1();
    TakeQueuedRequests();
    RegisterAndWait();
    EXPECT_EQ(lines, QStringList{c.line});
    EXPECT_EQ(kept, QStringList{c.line});
    EXPECT_EQ(Codes(TakeQueuedRequests()), std::vector<std::uint32_t>{c.code});
    EXPECT_TRUE(ClosedOnce());
    panel.reset();
  }
}

// The manager's codes 4 and 5 (never established, lost) end the call with code 9.
TEST_F(RadioPanel, ACallThatIsNotEstablishedOrLostEndsWithCode9) {
  struct Case {
    WPARAM state;
    QString line;
  };
  script.devices = {Device("mic", 1, 1)};
  for (const Case& c :
       {Case{4, "语音连接失败，语音通话中断。\r\n"}, Case{5, "语音连接断开，语音通话中断。\r\n"}}) {
    lines.clear();
    closed = 0;
    CRadioChatDlg& p = Open(false);
    p.AcceptCall();
    RegisterAndWait();
    TakeQueuedRequests();
    ASSERT_TRUE(::PostMessage(p.GetSafeHwnd(), kMsgVoiceCallState, c.state, 0));
    ASSERT_TRUE(WaitUntil([&] { return !lines.isEmpty(); }));
    EXPECT_EQ(lines, QStringList{c.line});
    EXPECT_EQ(Codes(TakeQueuedRequests()), std::vector<std::uint32_t>{9});
    EXPECT_TRUE(ClosedOnce());
    // The manager forgot the panel's record.
    EXPECT_TRUE(PjsuaCallManager::Existing()->Records().empty());
    panel.reset();
  }
}

TEST_F(RadioPanel, AnUnansweredInvitationIsCancelledWithCode6) {
  CRadioChatDlg& p = Open(true);
  EXPECT_TRUE(p.HasTimer(CRadioChatDlg::kUnansweredTimer));
  TakeQueuedRequests();
  now += 180;
  p.OnTimer(CRadioChatDlg::kUnansweredTimer);
  EXPECT_EQ(lines, QStringList{"对方目前无法接听，语音请求自动取消，请稍后重试。\r\n"});
  EXPECT_EQ(Codes(TakeQueuedRequests()), std::vector<std::uint32_t>{6});
  EXPECT_TRUE(ClosedOnce());
  // An accepted call is not cancelled by it.
  closed = 0;
  Open(true);
  ToState1();
  TakeQueuedRequests();
  panel->OnTimer(CRadioChatDlg::kUnansweredTimer);
  EXPECT_TRUE(TakeQueuedRequests().empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(closed, 0);
}

// The caller's keep-alive goes every 10 s once the session id is known (the server sends it
// with the invitation), and a call that hears the peer's keep-alives does not end; 21 s of
// silence after the acceptance ends it with the duration.
TEST_F(RadioPanel, KeepAlivesHoldTheCallAndSilenceEndsIt) {
  CRadioChatDlg& p = Open(true);
  ToState1();
  TakeQueuedRequests();
  std::vector<std::uint32_t> codes;
  for (int second = 1; second <= 60; ++second) {
    now += 1;
    p.Heard();
    p.OnTimer(CRadioChatDlg::kWatchTimer);
    for (std::uint32_t code : Codes(TakeQueuedRequests()))
      codes.push_back(code);
  }
  EXPECT_EQ(codes, std::vector<std::uint32_t>(6, 30));
  EXPECT_TRUE(lines.isEmpty());
  now += 21;
  p.OnTimer(CRadioChatDlg::kWatchTimer);
  EXPECT_EQ(lines, QStringList{"对方无响应，语音通话结束，通话时长0秒。\r\n"});
  EXPECT_TRUE(ClosedOnce());
  // Without a session id no keep-alive goes.
  closed = 0;
  Open(true).fields.callStamp = 0;
  ToState1();
  TakeQueuedRequests();
  for (int second = 1; second <= 15; ++second) {
    now += 1;
    panel->Heard();
    panel->OnTimer(CRadioChatDlg::kWatchTimer);
  }
  EXPECT_TRUE(TakeQueuedRequests().empty());
}

TEST_F(RadioPanel, ShowsTheDurationOnceTheCallIsEstablished) {
  CRadioChatDlg& p = Open(true);
  ToState1();
  p.OnTimer(CRadioChatDlg::kLevelTimer);
  EXPECT_EQ(static_cast<QLabel*>(p.ElementWidget(E::kDuration))->text(), "连接中...");
  ASSERT_TRUE(::PostMessage(p.GetSafeHwnd(), kMsgVoiceCallState, 1, 0));
  ASSERT_TRUE(WaitUntil([&] { return p.MediaConnected(); }));
  struct Step {
    int seconds;
    QString shown;
  };
  // The timer runs twice a second.
  const std::int64_t start = now;
  for (const Step& s : {Step{9, "0:09"}, Step{10, "0:10"}, Step{65, "1:05"}}) {
    while (now < start + s.seconds) {
      ++now;
      p.OnTimer(CRadioChatDlg::kLevelTimer);
      p.OnTimer(CRadioChatDlg::kLevelTimer);
    }
    EXPECT_EQ(static_cast<QLabel*>(p.ElementWidget(E::kDuration))->text(), s.shown);
  }
  Shot("voice-panel-connected");
  p.HangUpCall();
  EXPECT_EQ(kept, QStringList{"您中止了语音通话，通话时长65秒。\r\n"});
}

// Closing the window ends what runs from this side with the code of its state.
TEST_F(RadioPanel, EndingOnCloseSendsTheCodeOfTheState) {
  struct Case {
    bool initiator, state1;
    std::uint32_t code;
  };
  for (const Case& c :
       {Case{false, false, 2}, Case{true, false, 3}, Case{true, true, 4}, Case{false, true, 4}}) {
    Open(c.initiator);
    if (c.state1) ToState1();
    TakeQueuedRequests();
    panel->EndCall();
    EXPECT_EQ(Codes(TakeQueuedRequests()), std::vector<std::uint32_t>{c.code});
    panel.reset();
  }
}

// The mute buttons pass level 0, and unmuting gives back the level the slider set.
TEST_F(RadioPanel, MutingPassesZeroAndUnmutingRestoresTheSlidersLevel) {
  CRadioChatDlg& p = Open(false);
  p.AcceptCall();
  RegisterAndWait();
  // The caller's call arrives and is bound to the panel's record at the next poll.
  script.calls = {{5, 0, "SEVO_1002", true}};
  PjsuaCallManager::Existing()->PollCalls();
  p.OnTimer(CRadioChatDlg::kLevelTimer);
  ASSERT_EQ(script.sound.size(), 1u);
  EXPECT_FLOAT_EQ(script.sound[0].second, 0.8F);
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(p.ElementWidget(E::kSpeaker), &enter);
  ASSERT_EQ(p.SliderMode(), 1);
  EXPECT_EQ(p.Slider()->value(), 20);
  p.Slider()->setValue(55);  // level 45
  p.ToggleSpeaker();
  p.ToggleSpeaker();
  ASSERT_EQ(script.sound.size(), 4u);
  EXPECT_FLOAT_EQ(script.sound[1].second, 0.45F);
  EXPECT_FLOAT_EQ(script.sound[2].second, 0.0F);
  EXPECT_FLOAT_EQ(script.sound[3].second, 0.45F);
  EXPECT_EQ(p.ElementWidget(E::kSpeaker)->toolTip(), "扬声器静音");
  EXPECT_EQ(PjsuaCallManager::Existing()->SpeakerLevel(), 45);
}

TEST_F(RadioPanel, JoiningAMeetingChecksWhoIsInIt) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> members;
    bool password;
    QStringList lines;
    std::vector<std::uint16_t> commands;
  };
  std::vector<std::int32_t> full;
  for (std::int32_t id = 2000; id < 2020; ++id)
    full.push_back(id);
  const std::vector<Case> cases = {
      {"room", {77, kPeer}, true, {}, {CMDG_CONFERENCE_JOIN}},
      {"full", full, true, {"语音会议人员已满，加入失败！\r\n"}, {}},
      {"joined elsewhere", {77, kOwn}, true, {"您已用其他终端加入会议，本次加入失败！\r\n"}, {}},
      {"wrong password", {77}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    passwordAccepted = c.password;
    CRadioChatDlg& p = Open(false, true);
    p.fields.password = QStringLiteral("secret");
    for (std::int32_t id : c.members)
      p.FillMembers(id, 0);
    TakeQueuedRequests();
    p.JoinMeeting();
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(Commands(TakeQueuedRequests()), c.commands);
    panel.reset();
  }
}

// The host comes first in every member list, the user right after; the host's kick takes a
// member out and tells the service.
TEST_F(RadioPanel, TheMeetingListsTheHostFirstAndTheHostKicks) {
  CRadioChatDlg& p = Open(true, true);
  p.fields.meetingCreator = 77;
  ToState1();
  for (std::int32_t id : {kPeer, kOwn, 1003, 77})
    p.FillMembers(id, 0);
  EXPECT_EQ(p.Members(), (std::vector<std::int32_t>{77, kOwn, kPeer, 1003}));
  Shot("voice-panel-meeting-members");
  TakeQueuedRequests();
  p.fields.meetingCreator = kOwn;
  p.KickMember(kPeer);
  EXPECT_EQ(p.Members(), (std::vector<std::int32_t>{77, kOwn, 1003}));
  const std::vector<QueuedRequest> sent = TakeQueuedRequests();
  EXPECT_EQ(Commands(sent),
            (std::vector<std::uint16_t>{CMDG_CONFERENCE_END, CMDG_CONFERENCE_UPDATE}));
  // Dissolving sends the end of the meeting and the members' update, and closes.
  p.DissolveMeeting();
  EXPECT_EQ(Commands(TakeQueuedRequests()),
            (std::vector<std::uint16_t>{CMDG_CONFERENCE_REQUEST, CMDG_CONFERENCE_UPDATE}));
  EXPECT_TRUE(ClosedOnce());
}

// The meeting dials the conversation's meeting at the voice server once registered.
TEST_F(RadioPanel, TheHostDialsTheMeetingOnceCreated) {
  CRadioChatDlg& p = Open(true, true);
  ToState1();
  EXPECT_FALSE(p.HasTimer(CRadioChatDlg::kDialTimer));
  p.StartMemberRefresh();
  ASSERT_TRUE(p.HasTimer(CRadioChatDlg::kDialTimer));
  p.OnTimer(CRadioChatDlg::kDialTimer);
  ASSERT_TRUE(WaitUntil([&] { return !script.calls.empty(); }));
  EXPECT_EQ(Dialled(), std::vector<std::string>{"00SEVO_77"});
}

// The caller's ring (played looped by the window) stops when the call is accepted, and any
// sound stops with the panel.
TEST_F(RadioPanel, TheRingStopsAtTheAcceptanceAndWithThePanel) {
  struct Stops final : EventSoundPlayer {
    int stops = 0;
    void Stop() override { ++stops; }
  } sounds;
  EventSoundPlayer::Register(&sounds);
  Open(true);
  EXPECT_EQ(sounds.stops, 0);
  ToState1();
  EXPECT_EQ(sounds.stops, 1);
  panel.reset();
  EXPECT_EQ(sounds.stops, 2);
  EventSoundPlayer::Register(nullptr);
}

// The watch ends what runs when the user goes offline, a member's meeting when its host does,
// and the host takes the members who went offline out.
TEST_F(RadioPanel, PresenceEndsCallsAndMeetings) {
  struct Case {
    const char* name;
    bool multi, initiator, state1;
    std::int32_t own, host;
    QString line;
  };
  const std::vector<Case> cases = {
      {"call offline", false, true, false, 0, 2, "您已离线，语音通话结束！\r\n"},
      {"talking offline", false, true, true, 0, 2, "您已离线，语音通话结束，通话时长0秒。\r\n"},
      {"host offline", true, true, true, 0, 2, "您已离线，会议已关闭！\r\n"},
      {"member offline", true, false, true, 0, 2, "您已离线，语音通话结束！\r\n"},
      {"host gone", true, false, true, 2, 0, "主持人离线，会议已关闭！\r\n"},
      {"all online", true, false, true, 1, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    closed = 0;
    presences.own.m_nState = c.own;
    presences.states = {{77, c.host}};
    CRadioChatDlg& p = Open(c.initiator, c.multi);
    p.fields.meetingCreator = c.initiator ? kOwn : 77;
    if (c.state1) ToState1();
    p.OnTimer(CRadioChatDlg::kWatchTimer);
    EXPECT_EQ(lines, c.line.isEmpty() ? QStringList() : QStringList{c.line});
    if (!c.line.isEmpty()) {
      EXPECT_TRUE(ClosedOnce());
    }
    panel.reset();
    TakeQueuedRequests();
  }
  presences.own.m_nState = 2;
  presences.states = {{kPeer, 0}, {1003, 2}};
  CRadioChatDlg& host = Open(true, true);
  ToState1();
  for (std::int32_t id : {kOwn, kPeer, 1003, 5555})
    host.FillMembers(id, 0);
  TakeQueuedRequests();
  host.OnTimer(CRadioChatDlg::kWatchTimer);
  EXPECT_EQ(host.Members(), (std::vector<std::int32_t>{kOwn, 1003, 5555}));
  EXPECT_EQ(Commands(TakeQueuedRequests()),
            (std::vector<std::uint16_t>{CMDG_CONFERENCE_END, CMDG_CONFERENCE_UPDATE}));
}

}  // namespace
