// The voice call of a conversation window alone over a plain window: the panel it makes and
// shows as the voice page, what closing the page asks for each call or meeting, how the panel
// and its page go, and the window's voice button and page following the call.

#include <gtest/gtest.h>

#include <QPointer>

#include "ChatConversation.h"
#include "ChatVoiceCall.h"
#include "FakeCallPanels.h"
#include "KnownPeople.h"
#include "QueuedRequests.h"
#include "SignInValues.h"
#include "SignedInAccount.h"

namespace {

class ChatVoiceCallTest : public ::testing::Test {
 protected:
  VoicePanel::Fields OneToOne() const {
    VoicePanel::Fields fields;
    fields.ownId = 7;
    fields.peerId = 9;
    fields.initiator = true;
    fields.callStamp = 0x1122334455667788ULL;
    return fields;
  }

  FakeCallPanels m_panels;
  QWidget m_window;
  ChatConversation m_chat{ChatKind::MultiPerson, 7};
  int m_pageClosed = 0;
  QStringList m_notices;
  // The window's other answers, in order.
  QStringList m_asked;
  ChatVoiceCall::WindowCalls Calls() {
    return ChatVoiceCall::WindowCalls{
        [this] { ++m_pageClosed; },
        [this](const QString& line) { m_notices << line; },
        [] {},
        [this](const QString& text) { m_asked << QStringLiteral("refusal ") + text.trimmed(); },
        [this](const QString& text) { m_asked << QStringLiteral("tip ") + text; },
        [] { return false; },
        [] { return true; },
        [this] { m_asked << QStringLiteral("invite"); },
        [this] { m_asked << QStringLiteral("show"); },
        [this] { m_asked << QStringLiteral("page"); },
        []() -> std::optional<QRect> { return QRect(0, 0, 50, 40); },
        [this](bool enabled) {
          m_asked << (enabled ? QStringLiteral("button on") : QStringLiteral("button off"));
        },
        [this] { m_asked << QStringLiteral("attention"); },
        [] { return CallPanelHost{}; }};
  }
  ChatVoiceCall m_call{m_window, m_chat, Calls()};
};

TEST_F(ChatVoiceCallTest, OpenMakesOnePanelWithTheFieldsAsTheWindowsPage) {
  ASSERT_TRUE(m_call.Open(OneToOne(), CallPanelHost{}));
  VoicePanel* panel = m_call.Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->fields.peerId, 9);
  EXPECT_EQ(panel->fields.callStamp, 0x1122334455667788ULL);
  EXPECT_EQ(m_call.Page(), panel->Widget());
  EXPECT_EQ(m_call.Page()->parentWidget(), &m_window);
  EXPECT_EQ(m_panels.calls, QStringList{QStringLiteral("start the request of the user")});
  // A second call while one runs makes nothing and sends nothing.
  EXPECT_FALSE(m_call.Open(OneToOne(), CallPanelHost{}));
  EXPECT_EQ(m_call.Panel(), panel);
  EXPECT_EQ(m_panels.openVoicePanels, 1);
  EXPECT_EQ(m_panels.calls.size(), 1);
}

TEST_F(ChatVoiceCallTest, ClosingAsksByWhatRuns) {
  using Question = VoicePageHooks::Question;
  struct Case {
    bool multi, connected, initiator;
    Question question;
  };
  const Case cases[] = {
      {false, false, true, Question::Call},         {false, true, false, Question::Call},
      {true, false, true, Question::None},          {true, true, true, Question::HostedMeeting},
      {true, true, false, Question::JoinedMeeting},
  };
  EXPECT_EQ(m_call.Question(), Question::None);
  for (const Case& c : cases) {
    VoicePanel::Fields fields = OneToOne();
    fields.multi = c.multi;
    fields.initiator = c.initiator;
    ASSERT_TRUE(m_call.Open(fields, CallPanelHost{}));
    // The answers that come later change what closing ends.
    m_call.Panel()->fields.connected = c.connected;
    EXPECT_EQ(m_call.Question(), c.question) << c.multi << " " << c.connected << " " << c.initiator;
    ASSERT_TRUE(m_call.Close());
  }
}

TEST_F(ChatVoiceCallTest, CloseHangsUpAndTheEndsRunNoMore) {
  ASSERT_TRUE(m_call.Open(OneToOne(), CallPanelHost{}));
  const QPointer<QWidget> page = m_call.Page();
  m_call.EndOnClose();
  // Closing the page closes the panel, through the window's page.
  m_panels.calls.clear();
  m_call.ClosePage();
  EXPECT_EQ(m_pageClosed, 1);
  EXPECT_EQ(m_panels.calls,
            (QStringList{QStringLiteral("hang up"), QStringLiteral("destroy the voice panel")}));
  EXPECT_TRUE(page.isNull());
  EXPECT_EQ(m_call.Panel(), nullptr);
  EXPECT_EQ(m_call.Page(), nullptr);
  EXPECT_EQ(m_call.Question(), VoicePageHooks::Question::None);
  // Nothing is left to end, close or hang up.
  m_panels.calls.clear();
  m_call.EndOnClose();
  m_call.ClosePage();
  EXPECT_FALSE(m_call.Close());
  EXPECT_TRUE(m_panels.calls.isEmpty());
  EXPECT_EQ(m_pageClosed, 1);
}

TEST_F(ChatVoiceCallTest, AnAttachedPageGoneWithItsOwnerIsNoPageAnyMore) {
  auto* page = new QWidget(&m_window);
  VoicePageHooks hooks;
  hooks.question = [] { return VoicePageHooks::Question::JoinedMeeting; };
  // The page's own close detaches it from within its hook.
  hooks.closePanel = [&] { m_call.Detach(); };
  m_call.Attach(page, std::move(hooks));
  EXPECT_EQ(m_call.Page(), page);
  EXPECT_EQ(m_call.Question(), VoicePageHooks::Question::JoinedMeeting);
  m_call.ClosePage();
  EXPECT_EQ(m_call.Page(), nullptr);
  EXPECT_EQ(m_call.Question(), VoicePageHooks::Question::None);
  m_call.Attach(page, {});
  delete page;
  EXPECT_EQ(m_call.Page(), nullptr);
  // No panel of its own: closing hangs nothing up.
  EXPECT_FALSE(m_call.Close());
  EXPECT_TRUE(m_panels.calls.isEmpty());
}

TEST_F(ChatVoiceCallTest, MeetingAnswersReachThePanelAndEndItThroughTheWindow) {
  VoicePanel::Fields fields = OneToOne();
  fields.multi = true;
  fields.initiator = false;
  // No answer reaches a window without a panel.
  m_call.OnMeetingMemberChange(true);
  EXPECT_EQ(m_pageClosed, 0);
  ASSERT_TRUE(m_call.Open(fields, CallPanelHost{}));
  VoicePanel* panel = m_call.Panel();
  m_call.OnMeetingMemberChange(false);
  EXPECT_EQ(panel->Members(), std::vector<std::int32_t>{7});
  EXPECT_TRUE(panel->fields.connected);
  // The information refills the members and joins as asked while the query ran.
  panel->fields.meetingQueryPending = true;
  panel->fields.joinPending = true;
  ChatVoiceCall::MeetingInfo info;
  info.address = 0x0A000001;
  info.port = 5060;
  info.creatorId = 3;
  info.password = QStringLiteral("pw");
  info.members = {3, 4};
  m_panels.calls.clear();
  m_call.OnMeetingDissolved(info);
  EXPECT_EQ(panel->Members(), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(panel->fields.meetingCreator, 3);
  EXPECT_EQ(panel->fields.password, QStringLiteral("pw"));
  EXPECT_FALSE(panel->fields.meetingQueryPending);
  EXPECT_FALSE(panel->fields.joinPending);
  EXPECT_EQ(m_chat.State().voiceAddress, 0x0A000001u);
  EXPECT_EQ(m_chat.State().voicePort, 5060);
  EXPECT_EQ(m_panels.calls,
            (QStringList{QStringLiteral("meeting button on"), QStringLiteral("join the meeting")}));
  EXPECT_TRUE(m_notices.isEmpty());
  EXPECT_EQ(m_pageClosed, 0);
  // The user's own meeting made from another terminal ends this one with a notice.
  m_call.OnMeetingCreated(7, false, 0x0A000002, 5061);
  EXPECT_EQ(
      m_notices,
      QStringList{QStringLiteral("您已用其他终端在本会话创建了语音会议室，本次创建失败！\r\n")});
  EXPECT_EQ(m_pageClosed, 1);
  EXPECT_EQ(m_call.Panel(), nullptr);
  // The meeting's end for the user closes the page through the window too.
  ASSERT_TRUE(m_call.Open(fields, CallPanelHost{}));
  m_call.OnMeetingMemberChange(true);
  EXPECT_EQ(m_pageClosed, 2);
  EXPECT_EQ(m_call.Panel(), nullptr);
}

TEST_F(ChatVoiceCallTest, EachControlCodeConnectsOrEndsTheCallWithItsNotice) {
  using State = ChatVoiceCall::CallState;
  struct Case {
    int code;
    bool multi, connected, created;
    State state;
    QString notice;
  };
  const Case cases[] = {
      {2, false, false, true, State::Refused, QStringLiteral("对方拒绝了您的语音请求。\r\n")},
      {2, false, false, false, State::Ended, QString()},
      {2, true, false, true, State::Ended, QString()},
      {4, false, true, true, State::Ended,
       QStringLiteral("对方中止了语音通话，通话时长42秒。\r\n")},
      {4, false, false, true, State::Ended, QString()},
      {4, true, true, true, State::Ended, QString()},
      {7, false, true, true, State::Ended, QStringLiteral("语音连接失败，语音通话中断。\r\n")},
      {8, false, true, true, State::Ended,
       QStringLiteral("对方注册语音服务器失败，语音通话中断。\r\n")},
      {3, false, true, true, State::Ended, QString()},
      // The peer's keep-alive is heard, before and after the acceptance; nothing ends.
      {30, false, false, true, State::Heard, QString()},
      {30, false, true, true, State::Heard, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << c.multi << c.connected << c.created);
    VoicePanel::Fields fields = OneToOne();
    fields.multi = c.multi;
    fields.connected = c.connected;
    ASSERT_TRUE(m_call.Open(fields, CallPanelHost{}));
    m_chat.State().created = c.created;
    m_notices.clear();
    EXPECT_EQ(m_call.OnCallState(c.code), c.state);
    EXPECT_EQ(m_notices, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
    // The window closes the page; the call does not close it itself.
    EXPECT_NE(m_call.Panel(), nullptr);
    EXPECT_EQ(m_pageClosed, 0);
    ASSERT_TRUE(m_call.Close());
  }
  // Code 1 shows the panel connected over the conversation's voice address.
  m_chat.State().voiceAddress = 0x0A000003;
  m_chat.State().voicePort = 5062;
  EXPECT_EQ(m_call.OnCallState(1), State::Connected);
  ASSERT_TRUE(m_call.Open(OneToOne(), CallPanelHost{}));
  m_panels.calls.clear();
  EXPECT_EQ(m_call.OnCallState(1), State::Connected);
  EXPECT_TRUE(m_call.Panel()->fields.connected);
  EXPECT_EQ(m_call.Panel()->fields.voiceAddress, 0x0A000003u);
  EXPECT_EQ(m_call.Panel()->fields.voicePort, 5062);
  EXPECT_EQ(m_panels.calls, QStringList{QStringLiteral("show the state")});
}

// A factory that makes no voice panel.
class NoVoicePanels final : public CallPanelFactory {
 public:
  NoVoicePanels() { CallPanelFactory::Register(this); }
  ~NoVoicePanels() override { CallPanelFactory::Register(nullptr); }
  std::unique_ptr<VoicePanel> CreateVoicePanel(QWidget*, CallPanelHost) override { return nullptr; }
};

TEST(ChatVoiceCallWithoutPanels, OpenFailsAndShowsNoPage) {
  NoVoicePanels factory;
  QWidget window;
  ChatConversation chat(ChatKind::OneToOne, 7);
  ChatVoiceCall call(window, chat, {});
  EXPECT_FALSE(call.Open(VoicePanel::Fields{}, CallPanelHost{}));
  EXPECT_EQ(call.Panel(), nullptr);
  EXPECT_EQ(call.Page(), nullptr);
  EXPECT_EQ(call.Question(), VoicePageHooks::Question::None);
  EXPECT_FALSE(call.Close());
}

// The window's voice button goes off while a call runs and comes back with its end, unless the
// user left the conversation; a window never shown keeps an accepted call for its showing.
TEST_F(ChatVoiceCallTest, TheVoiceButtonAndPageFollowTheCall) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  KnownPeople people;
  LoginResultCode.store(1);
  struct Case {
    const char* what;
    bool left;
    QStringList closing;
  };
  const Case cases[] = {
      {"in the conversation", false, {QStringLiteral("button on")}},
      {"left", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChatConversation chat(ChatKind::OneToOne, kAlice);
    chat.SetPeer(kBob);
    chat.State().created = true;
    chat.State().noTransferYet = true;
    ChatVoiceCall call(m_window, chat, Calls());
    m_asked.clear();
    m_pageClosed = 0;
    call.StartVoiceSession(true);
    ASSERT_NE(call.Panel(), nullptr);
    EXPECT_EQ(m_asked, (QStringList{QStringLiteral("page"), QStringLiteral("button off")}));
    EXPECT_FALSE(chat.State().noTransferYet);
    // A second start while the call runs changes nothing.
    call.StartVoiceSession(true);
    EXPECT_EQ(m_asked.size(), 2);
    m_asked.clear();
    chat.State().left = c.left;
    chat.State().pendingVoice = true;
    call.CloseVoicePanel();
    EXPECT_EQ(call.Panel(), nullptr);
    EXPECT_EQ(m_asked, c.closing);
    EXPECT_EQ(m_pageClosed, 1);
    EXPECT_FALSE(chat.State().pendingVoice);
    // Nothing is left to close: the page stays as it is.
    call.CloseVoicePanel();
    EXPECT_EQ(m_pageClosed, 1);
  }
  // A call accepted for a window never shown waits for the window to show.
  ChatConversation hidden(ChatKind::OneToOne, kAlice);
  hidden.SetPeer(kBob);
  ChatVoiceCall call(m_window, hidden, Calls());
  m_asked.clear();
  call.AcceptVoiceInvitation();
  EXPECT_TRUE(hidden.State().pendingVoice);
  EXPECT_EQ(m_asked, QStringList{QStringLiteral("show")});
  LoginResultCode.store(0);
  TakeQueuedRequests();
}

}  // namespace
