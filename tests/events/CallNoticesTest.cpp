// Voice calls, meetings and remote assistance reaching the main window: invitations kept by a
// hidden window with the pop-up, the message box, the chat log and the sound; a second call of
// a waiting peer answered busy; control codes only of the window's call; codes of the user's
// other terminal; the consent rule of remote assistance and the time-out wording.

#include "CallNotices.h"
#include "CallPanelFactory.h"
#include "ChatDlg.h"
#include "ContactSettings.h"
#include "PresenterFixture.h"
#include "QueuedRequests.h"
#include "RecordingTips.h"
#include "SignalRecords.h"

namespace {

// The two halves of the 64-bit call stamp that tells one call from another: (7 << 32) | 4242 =
// 30064775314.
constexpr std::uint32_t kStampHigh = 7;
constexpr std::uint32_t kStampLow = 4242;

// The stamp fills words 0 and 1 and the caller sits in word 3; the first half-word is the port
// that the window's call state later shows as voicePort. A different low word makes a different
// call of the same peer.
VoiceSignalRecord Invitation(std::uint32_t sender, std::uint32_t low = kStampLow) {
  VoiceSignalRecord record;
  record.command = 155;
  record.words = {kStampHigh, low, 1700000000, sender, 1000, 0x7f000001};
  record.halves = {5060, 0};
  return record;
}

// A control record has the sender in word 2 and the code in word 4, unlike an invitation with its
// sender in word 3. The low stamp word must match the invitation's for the code to concern that
// call.
VoiceSignalRecord Control(std::uint32_t sender, std::uint32_t code, std::uint32_t low = kStampLow) {
  VoiceSignalRecord record;
  record.command = 156;
  record.words = {kStampHigh, low, sender, 1000, code, 0x7f000001};
  record.halves = {5062, 0};
  return record;
}

// The high id word stays 0, so the session id the window stores equals idLow. Type 0 is a request
// and type 1 an invitation.
RemoteAssistRecord Assist(std::uint32_t sender, std::uint16_t type, std::uint32_t code,
                          std::uint32_t idLow) {
  RemoteAssistRecord record;
  record.idHigh = 0;
  record.idLow = idLow;
  record.senderId = sender;
  record.peerId = 1000;
  record.type = type;
  record.code = code;
  return record;
}

// The code words of the voice control requests queued.
std::vector<std::uint32_t> SentVoiceCodes() {
  // Taking the requests empties the queue, so each call reports just what was queued since the
  // last one. The code is the fifth big-endian word, bytes 16 to 19, hence the minimum of 20
  // bytes; 0, 0, 0, 5 there reads as code 5.
  std::vector<std::uint32_t> codes;
  for (const QueuedRequest& r : TakeQueuedRequests()) {
    if (r.command != 156 || r.body.size() < 20) continue;
    const std::uint8_t* p = r.body.data() + 16;
    codes.push_back((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                    (std::uint32_t{p[2]} << 8) | p[3]);
  }
  return codes;
}

}  // namespace

class CallNoticesTest : public PresenterFixture {
 protected:
  void SetUp() override {
    PresenterFixture::SetUp();
    // Whatever is queued by now would otherwise be counted as an answer of the first call under
    // test.
    TakeQueuedRequests();
  }
  // The mute lists and the request queue are reached through free functions and are not members of
  // the fixture, so entries left here could reach the next test.
  void TearDown() override {
    NoHintList(0).clear();
    NoHintList(1).clear();
    TakeQueuedRequests();
    PresenterFixture::TearDown();
  }
  // A null handle means that the peer has no conversation window, which some tests expect.
  HWND WindowOf(std::int32_t peer) {
    const ChatWindowEntry* entry = m_host.windows.FindSingleChatWindow(peer);
    return entry ? entry->window : HWND{};
  }
  // The contents of the message-box items of the sender.
  QStringList BoxTexts(std::int32_t sender) {
    QStringList texts;
    for (const auto& item : m_store.Items())
      if (item.senderId == sender) texts << item.content;
    return texts;
  }
  // Counts the notice rows the peer has in the chat log. The pattern is filled in after the peer's
  // number, and its own % signs stay in the text as SQL wildcards.
  std::int64_t LoggedNotices(std::int32_t peer, const char* like) {
    return MainRows(QStringLiteral("select count(*) from singlelog where chat_type=2 and sender=%1 "
                                   "and content like '%2'")
                        .arg(peer)
                        .arg(QString::fromUtf8(like))
                        .toUtf8()
                        .constData());
  }
  // Other sounds may be recorded as well, so the path is compared. The count grows during a test;
  // callers with several calls compare differences.
  int Sounds() {
    int n = 0;
    for (const auto& played : m_sound.played)
      if (played.path == CCallNotices::InvitationSound()) ++n;
    return n;
  }

  RecordingTips m_tips;
  // The clock stands still at kNow, which lets a test compute the time written into a notice.
  CCallNotices m_calls{m_box, m_host, m_store, [] { return kNow; }};
};

// Muting takes away the tip and the sound and nothing else: the hidden window, the call state, the
// box item and the log row are the same in both cases.
TEST_F(CallNoticesTest, AVoiceInvitationToAHiddenWindowIsKeptTippedBoxedAndLogged) {
  struct Case {
    const char* name;
    bool muted;
    std::size_t tips;
    int sounds;
  };
  const Case cases[] = {{"not muted", false, 1, 1}, {"muted", true, 0, 0}};
  std::int32_t peer = 6000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh peer for each case, 6001 and then 6002, keeps the window, box item and log row of
    // one case out of the next.
    ++peer;
    if (c.muted) NoHintList(0).push_back(static_cast<std::uint32_t>(peer));
    // The recorders gather over both cases, so the checks below use the growth since this point.
    const std::size_t tips = m_tips.invitations.size();
    const int sounds = Sounds();
    m_calls.OnVoiceInvitation(Invitation(static_cast<std::uint32_t>(peer)));
    const HWND window = WindowOf(peer);
    ASSERT_NE(window, HWND{});
    EXPECT_FALSE(ChatWindows::IsShown(window));
    const auto state = m_chat.CallStateOf(window);
    EXPECT_TRUE(state.voiceInvited);
    EXPECT_EQ(state.callStamp, (std::uint64_t{kStampHigh} << 32) | kStampLow);
    EXPECT_EQ(state.voicePort, 5060);
    EXPECT_EQ(m_tips.invitations.size() - tips, c.tips);
    if (c.tips) {
      EXPECT_TRUE(m_tips.invitations.back().startsWith(QStringLiteral("1 %1 ").arg(peer)));
    }
    EXPECT_EQ(Sounds() - sounds, c.sounds);
    // Exactly one item is expected. The box wording asks the user to open the conversation window,
    // while the log row is matched by its own shorter opening.
    EXPECT_EQ(BoxTexts(peer),
              QStringList{QStringLiteral("对方向您发送语音邀请，请打开会话窗口进行操作。\r\n")});
    EXPECT_EQ(LoggedNotices(peer, "对方向您发送语音邀请。%"), 1);
  }
}

// The low stamp word 9999 marks the second invitation as another call. While the first waits, the
// answer is code 5 and neither a box item nor a sound is added.
TEST_F(CallNoticesTest, ASecondCallOfAWaitingPeerIsAnsweredBusyAndLeavesNothing) {
  m_calls.OnVoiceInvitation(Invitation(kBob));
  EXPECT_TRUE(SentVoiceCodes().empty());
  const int sounds = Sounds();
  m_calls.OnVoiceInvitation(Invitation(kBob, 9999));
  EXPECT_EQ(SentVoiceCodes(), std::vector<std::uint32_t>{5});
  EXPECT_EQ(BoxTexts(kBob).size(), 1u);
  EXPECT_EQ(Sounds(), sounds);
  // The first call keeps its stamp.
  EXPECT_EQ(m_chat.CallStateOf(WindowOf(kBob)).callStamp,
            (std::uint64_t{kStampHigh} << 32) | kStampLow);
  // Once the peer cancels it, the peer may call again.
  m_calls.OnVoiceControl(Control(kBob, 3));
  // The cancel above carried the first call's stamp, so the window is free again. The same
  // invitation that was refused before now puts its low word 9999 into the window's stamp.
  m_calls.OnVoiceInvitation(Invitation(kBob, 9999));
  EXPECT_TRUE(SentVoiceCodes().empty());
  EXPECT_EQ(m_chat.CallStateOf(WindowOf(kBob)).callStamp, (std::uint64_t{kStampHigh} << 32) | 9999);
}

// A user in a call of another conversation is busy: the new caller hears code 5 and no
// window rings.
TEST_F(CallNoticesTest, ACallWhileAnotherCallRunsIsAnsweredBusy) {
  // Stands in for the panels of a running call. It registers itself on construction and withdraws
  // on destruction, so the block it lives in is exactly the time during which the user is talking.
  struct OnePanelOpen final : CallPanelFactory {
    OnePanelOpen() { CallPanelFactory::Register(this); }
    ~OnePanelOpen() override { CallPanelFactory::Register(nullptr); }
    int OpenVoicePanels() override { return 1; }
  };
  const std::size_t tips = m_tips.invitations.size();
  {
    OnePanelOpen talking;
    m_calls.OnVoiceInvitation(Invitation(kBob));
  }
  // Reading the codes also empties the queue; the later check for no answer then speaks of the
  // second invitation alone.
  EXPECT_EQ(SentVoiceCodes(), std::vector<std::uint32_t>{5});
  EXPECT_EQ(WindowOf(kBob), HWND{});
  EXPECT_EQ(m_tips.invitations.size(), tips);
  EXPECT_TRUE(BoxTexts(kBob).empty());
  // Once the call is over the peer's call rings.
  m_calls.OnVoiceInvitation(Invitation(kBob));
  EXPECT_TRUE(SentVoiceCodes().empty());
  EXPECT_NE(WindowOf(kBob), HWND{});
}

// Each case sends one control code to a hidden window whose call waits with low stamp word 4242. A
// record with low word 1 belongs to another call and must change nothing, even when its code is a
// cancel or an acceptance.
TEST_F(CallNoticesTest, ControlCodesReachOnlyTheWindowsCall) {
  struct Case {
    const char* name;
    std::uint32_t code;
    std::uint32_t stampLow;
    const char* applied;  // the call code the window is given, or null
    // The codes sent back: a keep-alive 30 is echoed as 30, and a busy 5 is answered with the
    // cancel code 3.
    std::vector<std::uint32_t> sent;
    bool boxed;
  };
  const Case cases[] = {
      {"answered elsewhere", 101, kStampLow, "apply the call code 1 answered elsewhere", {}, false},
      {"ignored code from elsewhere", 123, kStampLow, nullptr, {}, false},
      {"another call's cancel", 3, 1, nullptr, {}, false},
      {"another call's accept", 1, 1, nullptr, {}, false},
      {"keep-alive of the waiting call", 30, kStampLow, nullptr, {30}, false},
      {"busy", 5, kStampLow, "apply the call code 5", {3}, false},
      {"unanswered", 6, kStampLow, "apply the call code 6", {}, true},
  };
  std::int32_t peer = 6100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++peer;
    m_calls.OnVoiceInvitation(Invitation(static_cast<std::uint32_t>(peer)));
    // The invitation has left its own traces. Requests and recorded calls are thrown away here, so
    // what follows comes from the control code.
    TakeQueuedRequests();
    CallRecorder::Clear();
    // The invitation has already boxed one item, so the unanswered case must add a second one and
    // the others none.
    const qsizetype boxed = BoxTexts(peer).size();
    m_calls.OnVoiceControl(Control(static_cast<std::uint32_t>(peer), c.code, c.stampLow));
    const QStringList applied = CallRecorder::Lines().filter(QStringLiteral("apply the call code"));
    if (c.applied) {
      // Stops the test before the index below could reach into an empty list.
      ASSERT_EQ(applied.size(), 1);
      EXPECT_TRUE(applied[0].endsWith(QString::fromUtf8(c.applied))) << applied[0].toStdString();
    } else {
      EXPECT_TRUE(applied.isEmpty());
    }
    EXPECT_EQ(SentVoiceCodes(), c.sent);
    EXPECT_EQ(BoxTexts(peer).size() - boxed, c.boxed ? 1 : 0);
  }
}

// The window remembers what waits: 1 for the peer's request, 3 for the peer's invitation. A muted
// sender still sets the state and the session id, but gets no log row, tip or sound.
TEST_F(CallNoticesTest, ARemoteAssistanceRequestToAHiddenWindowIsStoredInStateOne) {
  struct Case {
    const char* name;
    std::uint16_t type;
    bool muted;
    int state;
    // For the muted sender this is one item with empty text, not an empty list: the box does get
    // an entry.
    QString boxText;
    std::int64_t logged;
  };
  // Formatted through the same local-time conversion as the notice is expected to use, so the
  // comparison holds in whatever time zone the test runs.
  const QString clock = QDateTime::fromSecsSinceEpoch(kNow).toString(QStringLiteral("HH:mm:ss"));
  const Case cases[] = {
      {"request", 0, false, 1, clock + QStringLiteral(" 对方向您发送远程协助请求\r\n"), 1},
      {"invitation", 1, false, 3, clock + QStringLiteral(" 对方向您发送远程协助邀请\r\n"), 1},
      {"muted request", 0, true, 1, QString(), 0},
  };
  std::int32_t peer = 6200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++peer;
    if (c.muted) NoHintList(0).push_back(static_cast<std::uint32_t>(peer));
    const std::size_t tips = m_tips.invitations.size();
    const int sounds = Sounds();
    m_calls.OnRemoteAssistNotice(Assist(static_cast<std::uint32_t>(peer), c.type, 0, 55));
    const HWND window = WindowOf(peer);
    ASSERT_NE(window, HWND{});
    EXPECT_EQ(m_chat.RemoteAssistanceState(window), c.state);
    EXPECT_EQ(m_chat.CallStateOf(window).assistSessionId, 55u);
    EXPECT_EQ(BoxTexts(peer), QStringList{c.boxText});
    EXPECT_EQ(LoggedNotices(peer, "%远程协助%"), c.logged);
    EXPECT_EQ(m_tips.invitations.size() - tips, c.muted ? 0u : 1u);
    EXPECT_EQ(Sounds() - sounds, c.muted ? 0 : 1);
  }
  // Another kind is dropped without a trace.
  m_calls.OnRemoteAssistNotice(Assist(6299, 2, 0, 1));
  // Type 2 is neither request nor invitation. A window may or may not have been made; if there is
  // one, its state must still be -1, nothing waiting.
  EXPECT_EQ(WindowOf(6299) == HWND{} || m_chat.RemoteAssistanceState(WindowOf(6299)) == -1, true);
  EXPECT_TRUE(BoxTexts(6299).isEmpty());
}

// An acceptance, code 1, counts if the window waits on something the user sent, state 0 or 2, and
// if its id is the one the server issued. Without this a peer could accept its own request on the
// user's behalf.
TEST_F(CallNoticesTest, AnAcceptanceStartsASessionOnlyForTheUsersOwnWaitingRequest) {
  struct Case {
    const char* name;
    int state;               // the window's stored state before the answer
    std::uint32_t issued;    // the id the server gave the request (code 10), 0 none
    std::uint32_t answered;  // the id the acceptance names
    bool started;
  };
  const Case cases[] = {
      {"own request", 0, 71, 71, true},
      {"own invitation", 2, 72, 72, true},
      {"the peer's request the user never accepted", 1, 73, 73, false},
      {"the peer's invitation", 3, 74, 74, false},
      {"nothing waits", -1, 75, 75, false},
      {"another request's id", 0, 76, 99, false},
      {"no id issued", 0, 0, 0, false},
  };
  std::int32_t peer = 6300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++peer;
    const HWND window = ShownWindowOf(peer);
    m_chat.SetRemoteAssistanceState(window, c.state);
    // Code 10 delivers the issued id. The last case skips it and then answers with id 0, which
    // shows that an id never issued does not match a zero.
    if (c.issued)
      m_calls.OnRemoteAssistAnswer(Assist(static_cast<std::uint32_t>(peer), 0, 10, c.issued));
    // Drops what the id notice recorded, so the count below belongs to the acceptance.
    CallRecorder::Clear();
    m_calls.OnRemoteAssistAnswer(Assist(static_cast<std::uint32_t>(peer), 0, 1, c.answered));
    EXPECT_EQ(Recorded(u"start the remote-assistance session"), c.started ? 1 : 0);
  }
}

// States 0 and 1 are requests and 2 and 3 invitations, and the wording follows that pair,
// whichever side asked. In each case the panel closes, the tip goes and the state returns to -1.
TEST_F(CallNoticesTest, ATimeOutShowsTheWordingOfWhatWaited) {
  struct Case {
    const char* name;
    int state;
    const char* line;
  };
  const Case cases[] = {
      {"own request", 0, "远程协助请求超时。"},
      {"peer's request", 1, "远程协助请求超时。"},
      {"own invitation", 2, "远程协助邀请超时。"},
      {"peer's invitation", 3, "远程协助邀请超时。"},
  };
  std::int32_t peer = 6400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++peer;
    const HWND window = ShownWindowOf(peer);
    m_chat.SetRemoteAssistanceState(window, c.state);
    CallRecorder::Clear();
    // Emptied per case because the check below expects exactly one hidden tip.
    m_tips.hidden.clear();
    m_calls.OnRemoteAssistAnswer(Assist(static_cast<std::uint32_t>(peer), 0, 4, 1));
    EXPECT_EQ(Recorded(QStringLiteral("write the timed notice %1").arg(QString::fromUtf8(c.line))),
              1);
    EXPECT_EQ(Recorded(u"close the remote-assistance panel"), 1);
    EXPECT_EQ(m_chat.RemoteAssistanceState(window), -1);
    EXPECT_EQ(m_tips.hidden.size(), 1u);
  }
}

// With word 1 at zero, word 2 names a group, here 888, which the user is not in. With a creator in
// word 1, word 2 is the chat id of a multi-person conversation, and its hidden window can be made
// on the spot.
TEST_F(CallNoticesTest, AMeetingInvitationOfAGroupTheUserIsNotInIsDropped) {
  VoiceSignalRecord record;
  record.command = 160;
  record.words = {kBob, 0, 888, 0, 0, 0};
  record.ids = {kBob, 1000};
  m_calls.OnMeetingInvitation(record);
  EXPECT_TRUE(m_tips.invitations.empty());
  EXPECT_EQ(Sounds(), 0);
  EXPECT_TRUE(BoxTexts(kBob).isEmpty());
  // A multi-person conversation's meeting makes its hidden window, boxed and tipped.
  record.words = {kBob, kBob, 1700000100, 0, 0, 0};
  m_calls.OnMeetingInvitation(record);
  const ChatWindowEntry* entry = m_host.windows.FindGroupChatWindow(kBob, 1700000100);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(m_chat.CallStateOf(entry->window).voiceInvited);
  ASSERT_EQ(m_tips.invitations.size(), 1u);
  EXPECT_TRUE(m_tips.invitations[0].startsWith(QStringLiteral("2 %1").arg(kBob)));
  EXPECT_EQ(BoxTexts(kBob),
            QStringList{QStringLiteral("bob创建了语音会议室，请打开会话窗口进行操作。\r\n")});
  EXPECT_EQ(Sounds(), 1);
}

TEST_F(CallNoticesTest, TheServerNoticesOfTheFamilyAreTakenAndFreed) {
  // These codes are claimed even with no record attached, so a null parameter must be tolerated.
  for (WPARAM subCode : {WPARAM{4}, WPARAM{5}, WPARAM{6}, WPARAM{13}, WPARAM{24}, WPARAM{25}}) {
    SCOPED_TRACE(subCode);
    EXPECT_TRUE(m_calls.OnServerNotice(subCode, 0));
  }
  // The handler takes the record out of the payload. The payload then tests false, which shows
  // that ownership has moved and that the record will be freed.
  PostedPayload voice(std::make_unique<VoiceSignalRecord>(Control(kBob, 2)));
  EXPECT_TRUE(m_calls.OnServerNotice(kNoticeVoiceControl, reinterpret_cast<LPARAM>(&voice)));
  EXPECT_FALSE(voice);
  PostedPayload assist(std::make_unique<RemoteAssistRecord>(Assist(kBob, 0, 3, 1)));
  EXPECT_TRUE(m_calls.OnServerNotice(kNoticeRemoteAssistReply, reinterpret_cast<LPARAM>(&assist)));
  EXPECT_FALSE(assist);
  // A code outside the family must be turned down so that another handler can have it.
  EXPECT_FALSE(m_calls.OnServerNotice(18, 0));
}
