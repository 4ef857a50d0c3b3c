// Voice calls and meetings in conversation windows: the voice button's split zone and menu, the
// panel of a call or meeting on the voice page, the call's control codes, an invitation refused
// while the voice settings are open, "多人语音" and its limit, the meeting creator's optional
// password, the dissolved meeting's line and the real panel's look in each state.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "ChatCallFixture.h"
#include "ChatCalls.h"
#include "ChatCommands.h"
#include "ChatElementIds.h"
#include "ChatFileCards.h"
#include "ChatFileDialogs.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "ChatMenus.h"
#include "ChatPanel.h"
#include "ChatRightTabs.h"
#include "ChatViewHost.h"
#include "ContactViewWindowCalls.h"
#include "ExControl.h"
#include "FileControl.h"
#include "NoSharkDlg.h"
#include "PanelButtons.h"
#include "RecordingEngine.h"
#include "SessionPaths.h"
#include "VoicePanelPage.h"

namespace {

using ChatElement::kVoice;

// The zone is judged from the button's rectangle and a column alone, so no window is needed. The
// cases stand on both sides of each edge, because one column decides between placing a call and
// opening a menu.
TEST(VoiceButtonZone, RightMostNineteenPixelsOpenTheMenu) {
  const QRect button(100, 40, 50, 40);  // columns 100 to 149
  struct Case {
    int x;
    bool menu;
  };
  // A width of 50 from column 100 ends at 149, so the last nineteen columns are 131 to 149. Column
  // 130 is therefore the last one left of the zone, and 150, just past the button, is outside it
  // too.
  const Case cases[] = {{100, false}, {130, false}, {131, true},
                        {140, true},  {149, true},  {150, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(ChatMenus::InMenuZone(button, c.x, ChatMenus::kVoiceMenuZone), c.menu);
  }
}

// The menu is built from two flags without a window, and its commands are compared by id and in
// order, so moving an item fails here as surely as dropping one.
TEST(VoiceButtonMenu, ItemsByWindowKindAndStrangerState) {
  struct Case {
    bool group;
    bool stranger;
    std::vector<UINT> ids;
    bool multiGreyed;
  };
  // Command 40111 depends on both flags: a group has no such item, while a stranger outside a
  // group still sees it, but greyed. In a group the stranger flag changes nothing.
  const Case cases[] = {
      {false, false, {40110, 40111, 40112}, false},
      {false, true, {40110, 40111, 40112}, true},
      {true, false, {40110, 40112}, false},
      {true, true, {40110, 40112}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << c.stranger);
    const PaneMenu menu = ChatMenus::VoiceMenu(c.group, c.stranger);
    EXPECT_EQ(MenuCommandIds(menu), c.ids);
    // The lookup gives null in the two group cases, so their multiGreyed value is not compared;
    // the id list above already proves that the item is absent.
    if (const PaneMenuItem* multi = FindMenuCommand(menu, 40111)) {
      EXPECT_EQ(multi->greyed, c.multiGreyed);
    }
    EXPECT_EQ(menu.front().text, QStringLiteral("语音会话"));
  }
}

// Adds nothing to the shared fixture; the name of its own gives these tests their own suite.
class ChatVoiceTest : public ChatCallFixture {};

// One handler serves both parts of the button and decides by the point's column. The menu part is
// tried first, while no call runs, so that the missing panel and the empty queue prove that
// opening the menu alone starts nothing.
TEST_F(ChatVoiceTest, ClickOutsideTheZoneCallsAndInsideOpensTheMenu) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  CExControl* button = window->Element(kVoice);
  const QRect rect = button->ClientRect();
  ASSERT_FALSE(rect.isEmpty());
  // Inside the zone the menu opens; it is closed unchosen.
  QString shownFirst;
  // The timer has to be set before the click: the result is checked right after the handler
  // returns, so the menu must be read and closed while the handler is still waiting in it. With no
  // popup open, shownFirst stays empty and the check below fails.
  QTimer::singleShot(0, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      shownFirst = menu->actions().front()->text();
      menu->close();
    }
  });
  // Five columns left of the last one is well within the nineteen of the zone; the same distance
  // from the left edge, used further down, is well outside it.
  window->Calls().VoiceCall().OnVoiceButtonAt(QPoint(rect.right() - 5, rect.center().y()));
  EXPECT_EQ(shownFirst, QStringLiteral("语音会话"));
  EXPECT_EQ(window->Calls().VoiceCall().Panel(), nullptr);
  EXPECT_TRUE(Sent().empty());
  // Outside it the call starts: the panel on the voice page, the button off, the ring.
  window->Calls().VoiceCall().OnVoiceButtonAt(QPoint(rect.left() + 5, rect.center().y()));
  ASSERT_NE(window->Calls().VoiceCall().Panel(), nullptr);
  EXPECT_TRUE(window->Calls().VoiceCall().Panel()->fields.initiator);
  EXPECT_EQ(window->Panel().RightTabs().Tab(), 4);
  EXPECT_TRUE(window->Calls().VoiceCall().Panel()->Widget()->isVisible());
  EXPECT_FALSE(button->m_bEnabled);
  // Taking the recorded calls also empties the record, which the exact list at the end of this
  // test relies on.
  EXPECT_TRUE(TakeCalls().contains(QStringLiteral("start the request of the user")));
  ASSERT_EQ(m_sounds.played.size(), 1u);
  EXPECT_TRUE(m_sounds.played[0].path.endsWith(QStringLiteral("sound/call.wav")));
  // The ring plays until the voice panel stops it at the acceptance or its end.
  EXPECT_TRUE(m_sounds.played[0].loop);
  // A second start does nothing; closing gives the button and the first page back.
  window->Calls().VoiceCall().StartVoiceSession(true);
  // The count is still one, so the second start neither replaced the running panel nor made
  // another beside it.
  EXPECT_EQ(m_panels.openVoicePanels, 1);
  window->Calls().VoiceCall().CloseVoicePanel();
  EXPECT_EQ(window->Calls().VoiceCall().Panel(), nullptr);
  EXPECT_TRUE(button->m_bEnabled);
  EXPECT_EQ(window->Panel().RightTabs().Tab(), 1);
  // The record was emptied after the first start, so this list also shows that the refused second
  // start sent nothing to the panel. The hang-up has to come before the panel is destroyed.
  EXPECT_EQ(TakeCalls(),
            (QStringList{QStringLiteral("hang up"), QStringLiteral("destroy the voice panel")}));
}

// Runs each control code through a window of its own and compares three results: the line added to
// the view, whether the panel survives, and, where a line is expected, its row in the message log.
TEST_F(ChatVoiceTest, CallStateByCodeAndCondition) {
  struct Case {
    int code;
    bool panel;
    bool connected;
    QString line;  // empty: none
    bool panelLeft;
  };
  // Code 1 is the one that keeps the panel. Code 2 needs a panel to write its line, and codes 4
  // and 8 need a connected call: an unconnected one closes without a word. Code 9 ends even a
  // connected call silently.
  const Case cases[] = {
      {1, false, false, {}, false},
      {1, true, false, {}, true},
      {2, true, false, QStringLiteral("对方拒绝了您的语音请求。"), false},
      {2, false, false, {}, false},
      {4, true, true, QStringLiteral("对方中止了语音通话，通话时长42秒。"), false},
      {4, true, false, {}, false},
      {7, true, true, QStringLiteral("语音连接失败，语音通话中断。"), false},
      {8, true, true, QStringLiteral("对方注册语音服务器失败，语音通话中断。"), false},
      {8, true, false, {}, false},
      {9, true, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CChatDlg* window = Open(kBob);
    ASSERT_NE(window, nullptr);
    if (c.panel) {
      window->Calls().VoiceCall().StartVoiceSession(true);
      ASSERT_NE(window->Calls().VoiceCall().Panel(), nullptr);
      // A call just started is still waiting for its answer, so the connected state is set by hand
      // to reach the cases that depend on it.
      window->Calls().VoiceCall().Panel()->fields.connected = c.connected;
    }
    // The server's session id of the call, stored in the window before its acceptance.
    window->Conversation().State().callStamp = 0x0000000500000007ULL;
    // The view's text before the code arrives is kept so that what was added can be cut off by
    // length. Trimming removes the line's ending, so a code without a line leaves an empty string.
    const QString before = ViewText(window);
    window->Calls().VoiceCall().OnVoiceCallState(c.code);
    const QString added = ViewText(window).mid(before.size()).trimmed();
    EXPECT_EQ(added, c.line);
    EXPECT_EQ(window->Calls().VoiceCall().Panel() != nullptr, c.panelLeft);
    if (c.code == 1 && c.panel) {
      EXPECT_TRUE(window->Calls().VoiceCall().Panel()->fields.connected);
      EXPECT_EQ(window->Calls().VoiceCall().Panel()->fields.callStamp, 0x0000000500000007ULL);
    }
    if (!c.line.isEmpty()) {
      // The logged content keeps the line ending that was trimmed from the view's text. Each line
      // belongs to one case, so a count of exactly 1 also rules out writing it twice.
      EXPECT_EQ(SignedInAccount::QueryInt(MainDatabasePath(),
                                          QStringLiteral("SELECT count(*) FROM singlelog WHERE "
                                                         "recver=? AND content=?"),
                                          {kBob, c.line + QStringLiteral("\r\n")}),
                1);
    }
    window->CloseChatWindow(true);
    // Empties both records so that the next case does not start with this one's calls and
    // requests.
    TakeCalls();
    Sent();
  }
}

// The user's own call starts without a stamp, whatever call the window carried before, so the
// notices of the new call, which bring its own stamp, are taken; an answered invitation keeps
// the stamp it came with.
TEST_F(ChatVoiceTest, AnOwnCallStartsWithoutTheStampOfTheCallBefore) {
  constexpr std::uint64_t kEarlier = 0x0000000300000004ULL;
  constexpr std::uint64_t kInvitation = 0x0000000600000008ULL;
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  // Each pass runs two calls in the same window: one to leave an ended call behind, then the one
  // under test, started by the user or as the answer to an invitation.
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own);
    // The window's last call, over.
    window->Conversation().State().callStamp = kEarlier;
    window->Calls().VoiceCall().StartVoiceSession(true);
    ASSERT_NE(window->Calls().VoiceCall().Panel(), nullptr);
    window->Calls().VoiceCall().CloseVoicePanel();
    // The invitation's stamp is set after the first call is over, since that call's own start
    // would have reset it to 0.
    if (!own) window->Conversation().State().callStamp = kInvitation;
    window->Calls().VoiceCall().StartVoiceSession(own);
    ASSERT_NE(window->Calls().VoiceCall().Panel(), nullptr);
    // With own true the stamp ends as 0 in both places; with own false the panel and the
    // conversation both hold 0x0000000600000008. The two must agree, since later notices are
    // matched to the call by its stamp.
    const std::uint64_t expected = own ? 0 : kInvitation;
    EXPECT_EQ(window->Calls().VoiceCall().Panel()->fields.callStamp, expected);
    EXPECT_EQ(window->Conversation().State().callStamp, expected);
    window->Calls().VoiceCall().CloseVoicePanel();
    TakeCalls();
    Sent();
  }
}

// The voice settings and a call exclude each other in both directions. The test first tries to
// start calls with the settings open, then to open the settings during a call, and last shows that
// they open once the call has ended.
TEST_F(ChatVoiceTest, InvitationWhileVoiceSettingsAreOpenIsRefused) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  // The high half is 9 and the low half 11, two different values, so swapping the halves in the
  // request would show. The 64-bit type is needed before the shift, as a 32-bit value cannot be
  // shifted by 32.
  window->Conversation().State().callStamp = (std::uint64_t{9} << 32) | 11;
  m_panels.settingsOpen = true;
  window->Calls().VoiceCall().StartVoiceSession(false);
  EXPECT_EQ(window->Calls().VoiceCall().Panel(), nullptr);
  const std::vector<QueuedRequest> sent = Sent();
  ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{CMDG_VOICE_CONTROL});
  EXPECT_EQ(Field(sent[0], 0), 9u);  // stamp, high half first
  EXPECT_EQ(Field(sent[0], 4), 11u);
  // After the eight bytes of the stamp come the refusing user, the peer and the control code, four
  // bytes each.
  EXPECT_EQ(Field(sent[0], 8), static_cast<std::uint32_t>(kAlice));
  EXPECT_EQ(Field(sent[0], 12), static_cast<std::uint32_t>(kBob));
  // The same code 2 makes the receiving window write that the peer refused the request, as the
  // control code test shows from the other side.
  EXPECT_EQ(Field(sent[0], 16), 2u);  // refused
  ASSERT_NE(window->ViewHost().NoShakeTip(), nullptr);
  // The user's own call is held back the same way, without telling the peer.
  window->Calls().VoiceCall().StartVoiceSession(true);
  // The queue was emptied when the refusal was read, so anything found here would come from the
  // user's own start.
  EXPECT_TRUE(Sent().empty());
  // And the settings do not open while a call runs.
  m_panels.settingsOpen = false;
  window->Calls().VoiceCall().StartVoiceSession(true);
  window->Calls().VoiceCall().OpenVoiceSettings();
  EXPECT_FALSE(TakeCalls().contains(QStringLiteral("show the voice settings")));
  window->Calls().VoiceCall().CloseVoicePanel();
  window->Calls().VoiceCall().OpenVoiceSettings();
  EXPECT_TRUE(TakeCalls().contains(QStringLiteral("show the voice settings")));
}

// Each refusal is reached by changing one condition and then putting it back, because a condition
// left in place could answer in the next one's stead.
TEST_F(ChatVoiceTest, RefusalsBeforeAnyPanel) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  LoginResultCode.store(4);
  window->Calls().VoiceCall().StartVoiceSession(false);
  EXPECT_TRUE(ViewText(window).endsWith(
      QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！")));
  // An incoming call that cannot be taken is still answered with a control request, so the caller
  // is not left waiting.
  EXPECT_EQ(Commands(Sent()), std::vector<std::uint16_t>{CMDG_VOICE_CONTROL});
  LoginResultCode.store(1);
  m_people.OwnRecord().m_nState = 0;
  window->Calls().VoiceCall().StartVoiceSession(true);
  EXPECT_TRUE(ViewText(window).endsWith(QStringLiteral("您还未登录！")));
  m_people.OwnRecord().m_nState = 2;
  // A multi-person window without receivers asks to invite people instead.
  CChatDlg* empty = OpenMulti({});
  ASSERT_NE(empty, nullptr);
  // The question takes the place of the start: no panel is made in the empty window. The count
  // below covers all three refusals.
  empty->Calls().VoiceCall().StartVoiceSession(true);
  EXPECT_EQ(empty->Calls().VoiceCall().Panel(), nullptr);
  EXPECT_TRUE(m_prompts.shown.contains(QStringLiteral("当前无接收者，是否邀请会话人？")));
  EXPECT_EQ(m_panels.openVoicePanels, 0);
}

// The picker answers with the ids the test gives; a multi-person window is opened for them.
class VoicePicker : public ContactViewWindowCalls {
 public:
  // The object registers itself as the program's picker for as long as it lives, and the
  // destructor takes it out again. It must therefore outlive the calls that pick people, and two
  // of them must not overlap.
  explicit VoicePicker(std::function<HWND(const std::vector<std::int32_t>&)> open)
      : m_open(std::move(open)) {
    ContactViewWindowCalls::Register(this);
  }
  ~VoicePicker() override { ContactViewWindowCalls::Register(nullptr); }
  std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>&) override {
    // The ids offered by the caller are ignored; the prepared answer is returned as it stands, and
    // an empty optional means that nobody was picked.
    return answer;
  }
  HWND StartMultiChatWindow(const std::vector<std::int32_t>& ids) override {
    // The number of ids is recorded before the window is opened, so an empty list proves that the
    // limit was applied before any attempt to open one.
    started.push_back(ids.size());
    return m_open(ids);
  }
  std::optional<std::vector<std::int32_t>> answer;
  std::vector<std::size_t> started;

 private:
  std::function<HWND(const std::vector<std::int32_t>&)> m_open;
};

// Goes from the picked ids through the limit to a new multi-person window, and checks that the
// meeting starts in that window and not in the conversation the command came from.
TEST_F(ChatVoiceTest, MultiVoiceTakes199PeopleAndRefuses200) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  HWND opened{};
  // Stands in for the program's window creation. The handle is kept in a local as well as
  // returned, so that the test can find the meeting's window afterwards.
  VoicePicker picker([&](const std::vector<std::int32_t>& ids) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.multiPerson = true;
    setup.creatorId = kAlice;
    setup.chatId = 88;
    // Two members come before the picked ones: the user and id 88. With 199 picked, the window has
    // 201 members.
    setup.members = {kAlice, 88};
    setup.members.insert(setup.members.end(), ids.begin(), ids.end());
    opened = m_windows.CreateChatDlg(setup);
    return opened;
  });
  std::vector<std::int32_t> people;
  // Ids 1000 to 1199 make 200 people, one more than can be picked, since the user takes part as
  // well.
  for (std::int32_t id = 1000; id < 1200; ++id)
    people.push_back(id);
  picker.answer = people;  // 200
  window->Calls().VoiceCall().StartMultiVoice();
  EXPECT_TRUE(picker.started.empty());
  EXPECT_TRUE(m_prompts.shown.contains(QStringLiteral("多人会话最多支持200人！")));
  people.pop_back();  // 199
  // The answer holds a copy of the list, so it has to be assigned again after the last id is
  // removed.
  picker.answer = people;
  window->Calls().VoiceCall().StartMultiVoice();
  ASSERT_EQ(picker.started, std::vector<std::size_t>{199});
  CChatDlg* meeting = m_windows.Window(opened);
  ASSERT_NE(meeting, nullptr);
  ASSERT_NE(meeting->Calls().VoiceCall().Panel(), nullptr);
  EXPECT_TRUE(meeting->Calls().VoiceCall().Panel()->fields.multi);
  EXPECT_TRUE(meeting->Calls().VoiceCall().Panel()->fields.initiator);
  // All of the window's members reach the panel: the 199 picked people and the two that the setup
  // put before them.
  EXPECT_EQ(meeting->Calls().VoiceCall().Panel()->fields.memberIds.size(), 201u);
  // No ring for a meeting.
  EXPECT_TRUE(m_sounds.played.empty());
}

TEST_F(ChatVoiceTest, MeetingCreatorIsAskedForAnOptionalPassword) {
  // An empty optional is a cancelled prompt, the other a password that was entered. Both must lead
  // to a running meeting, and they differ in one request.
  for (const std::optional<QString>& answer :
       {std::optional<QString>{}, std::optional<QString>{QStringLiteral("k9")}}) {
    SCOPED_TRACE(answer.value_or(QStringLiteral("cancelled")).toStdString());
    CChatDlg* window = OpenMulti({kBob, kCarol});
    ASSERT_NE(window, nullptr);
    window->Calls().VoiceCall().StartVoiceSession(true);
    ASSERT_NE(window->Calls().VoiceCall().Panel(), nullptr);
    // Drops what the start itself queued, so that the exact list below holds just what the
    // creation answer causes.
    Sent();
    m_prompts.shown.clear();
    m_prompts.names = {answer};
    window->Calls().VoiceCall().OnMeetingCreated(kAlice, true, 0x7F000001, 5060);
    ASSERT_NE(window->Calls().VoiceCall().Panel(),
              nullptr);  // cancelling still continues the meeting
    EXPECT_TRUE(window->Calls().VoiceCall().Panel()->fields.connected);
    EXPECT_EQ(m_prompts.shown, QStringList{QStringLiteral("name entry 3 new")});
    const std::vector<QueuedRequest> sent = Sent();
    // Joining comes first and asking for the members last; the request that carries the password
    // stands between them and is left out when the prompt was cancelled.
    std::vector<std::uint16_t> expected{CMDG_CONFERENCE_JOIN};
    if (answer) expected.push_back(CMDG_CONFERENCE_REQUEST);
    expected.push_back(CMDG_CONFERENCE_MEMBERS);
    EXPECT_EQ(Commands(sent), expected);
    if (answer) {
      // With a password the second request is the one that carries it. The text starts at byte 8
      // of the body and is read up to its first zero byte, so the padding after it does not
      // disturb the comparison.
      ASSERT_EQ(sent[1].body.size(), 44u);
      EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sent[1].body.data() + 8)),
                QByteArray("k9"));
    }
    window->CloseChatWindow(true);
  }
}

TEST_F(ChatVoiceTest, MeetingPasswordIsCheckedBeforeJoining) {
  CChatDlg* window = OpenMulti({kBob});
  ASSERT_NE(window, nullptr);
  struct Case {
    std::optional<QString> entered;
    bool passes;
    bool line;
  };
  // Cancelling fails the check without a line, since nothing wrong was entered. A wrong password
  // fails it and says so; the right one passes silently.
  const Case cases[] = {{std::nullopt, false, false},
                        {QStringLiteral("no"), false, true},
                        {QStringLiteral("k9"), true, false}};
  for (const Case& c : cases) {
    m_prompts.names = {c.entered};
    const QString before = ViewText(window);
    EXPECT_EQ(window->Calls().VoiceCall().CheckMeetingPassword(QStringLiteral("k9")), c.passes);
    const QString added = ViewText(window).mid(before.size()).trimmed();
    EXPECT_EQ(added, c.line ? QStringLiteral("语音会议密码校验失败！") : QString());
  }
}

TEST_F(ChatVoiceTest, DissolvedMeetingWritesItsLineOnlyForAMemberWhoDidNotCreateIt) {
  for (const bool creator : {true, false}) {
    SCOPED_TRACE(creator);
    // The creator's pass starts the meeting as the user's own, the other joins one that Bob
    // created, so the window and the start agree on who made it.
    CChatDlg* window = OpenMulti({kBob, kCarol}, creator ? kAlice : kBob);
    ASSERT_NE(window, nullptr);
    window->Calls().VoiceCall().StartVoiceSession(creator);
    ASSERT_NE(window->Calls().VoiceCall().Panel(), nullptr);
    const QString before = ViewText(window);
    ChatVoiceCall::MeetingInfo info;
    // Code 1 reports the end of the meeting. The same handler also receives the meeting's
    // information, with code 0, and then keeps the panel.
    info.code = 1;
    window->Calls().VoiceCall().OnMeetingDissolved(info);
    EXPECT_EQ(window->Calls().VoiceCall().Panel(), nullptr);
    EXPECT_EQ(ViewText(window).endsWith(QStringLiteral("语音会议已解散。")), !creator);
    if (creator) {
      EXPECT_EQ(ViewText(window), before);
    }
    // The creator's pass must run first: it expects no row at all, and the member's pass then
    // writes the one that is counted. The content here is stored without a line ending, unlike the
    // lines of a two-person call.
    EXPECT_EQ(SignedInAccount::QueryInt(MainDatabasePath(),
                                        QStringLiteral("SELECT count(*) FROM multilogatt WHERE "
                                                       "content=?"),
                                        {QStringLiteral("语音会议已解散。")}),
              creator ? 0 : 1);
    window->CloseChatWindow(true);
  }
}

TEST_F(ChatVoiceTest, MeetingInformationRefillsTheMembersAndJoinsWhenAsked) {
  CChatDlg* window = OpenMulti({kBob, kCarol}, kBob);
  ASSERT_NE(window, nullptr);
  window->Calls().VoiceCall().StartVoiceSession(false);
  VoicePanel* panel = window->Calls().VoiceCall().Panel();
  ASSERT_NE(panel, nullptr);
  TakeCalls();
  // A join asked for while the meeting's information is still awaited is not carried out but
  // remembered in joinPending. The answer that brings the information then performs it.
  panel->fields.meetingQueryPending = true;
  window->Calls().VoiceCall().JoinVoiceMeeting();
  EXPECT_TRUE(panel->fields.joinPending);
  EXPECT_FALSE(TakeCalls().contains(QStringLiteral("join the meeting")));
  ChatVoiceCall::MeetingInfo info;
  info.code = 0;
  info.creatorId = kBob;
  info.password = QStringLiteral("pw");
  info.members = {kBob, kCarol};
  // The members and the password are taken over and the waiting join is carried out and cleared.
  // The record was emptied before this call, so the join found in it comes from here.
  window->Calls().VoiceCall().OnMeetingDissolved(info);
  EXPECT_EQ(panel->Members(), (std::vector<std::int32_t>{kBob, kCarol}));
  EXPECT_EQ(panel->fields.password, QStringLiteral("pw"));
  EXPECT_FALSE(panel->fields.joinPending);
  EXPECT_TRUE(TakeCalls().contains(QStringLiteral("join the meeting")));
}

TEST_F(ChatVoiceTest, AnotherTerminalsMeetingCreationClosesThePanel) {
  CChatDlg* window = OpenMulti({kBob});
  ASSERT_NE(window, nullptr);
  window->Calls().VoiceCall().StartVoiceSession(true);
  // False says that the creation was not this terminal's. The panel opened by the start has to go,
  // since the meeting belongs to the other terminal; address and port play no part in this.
  window->Calls().VoiceCall().OnMeetingCreated(kAlice, false, 0, 0);
  EXPECT_EQ(window->Calls().VoiceCall().Panel(), nullptr);
  EXPECT_TRUE(ViewText(window).endsWith(
      QStringLiteral("您已用其他终端在本会话创建了语音会议室，本次创建失败！")));
}

TEST(VoicePanelPageLook, CallAndMeetingPages) {
  GeneratedSkin skin;
  KnownPeople people;
  ChatWindowsForMainWindow windows;
  ChatDlgSetup setup;
  setup.peerId = kBob;
  setup.ownId = kAlice;
  CChatDlg* window = windows.Window(windows.CreateChatDlg(setup));
  ASSERT_NE(window, nullptr);
  // The sign-in result is shared by the whole program. It must be 1 for the call to start, and it
  // is put back to 0 at the end so that later tests do not inherit it.
  LoginResultCode.store(1);
  window->Calls().VoiceCall().StartVoiceSession(false);
  SendQueue.Clear();
  ASSERT_NE(window->Calls().VoiceCall().Panel(), nullptr);
  auto* page = dynamic_cast<VoicePanelPage*>(window->Calls().VoiceCall().Panel());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Caption(), QStringLiteral("对方邀请您进行语音通话"));
  EXPECT_TRUE(page->isVisible());
  const QImage shot = window->grab().toImage();
  // The page is white where the panel stands.
  const QRect area = page->geometry();
  EXPECT_EQ(shot.pixelColor(area.left() + 2, area.bottom() - 2), QColor(Qt::white));
  SaveScreenshot(window->grab().toImage(), QStringLiteral("ChatDlg-voice-incoming"));
  // Accepting moves the page from the invitation to the running call at once, without waiting for
  // an answer from the peer.
  page->AcceptCall();
  EXPECT_EQ(page->Caption(), QStringLiteral("语音通话中"));
  SaveScreenshot(window->grab().toImage(), QStringLiteral("ChatDlg-voice-connected"));
  SendQueue.Clear();
  window->CloseChatWindow(true);
  LoginResultCode.store(0);
}

// The real voice page in each state of a call and a meeting: its caption, its buttons whole and
// drawn inside the page, the meeting's members listed.
TEST_F(ChatVoiceTest, TheVoicePageInEachState) {
  // The fixture normally supplies a recording panel; this switch makes it create the real page,
  // which the cast in the loop depends on.
  m_panels.realVoicePanel = true;
  ChatVoiceCall::MeetingInfo open;
  open.creatorId = kBob;
  open.members = {kBob, kCarol};
  struct Case {
    const char* shot;
    // The steps are stored as a function so that each window is opened when its case is reached
    // and closed before the next one opens.
    std::function<CChatDlg*()> reach;
    QString caption;
    QStringList buttons;
    QStringList members;  // the list shows only in a meeting
  };
  const Case cases[] = {
      {"calling",
       [&] {
         CChatDlg* window = Open(kBob);
         window->Calls().VoiceCall().StartVoiceSession(true);
         return window;
       },
       QStringLiteral("正在等待对方接受语音邀请…"),
       {QStringLiteral("挂断")},
       {}},
      {"meeting-creating",
       [&] {
         // The meeting is still being created here. The receivers are known to the window, yet the
         // page's list stays empty until the meeting's information brings the members.
         CChatDlg* window = OpenMulti({kBob, kCarol});
         window->Calls().VoiceCall().StartVoiceSession(true);
         return window;
       },
       QStringLiteral("正在创建语音会议室…"),
       {QStringLiteral("退出会议")},
       {}},
      {"meeting-open",
       [&] {
         CChatDlg* window = OpenMulti({kBob, kCarol}, kBob);
         window->Calls().VoiceCall().StartVoiceSession(false);
         // This handler also delivers the information of an open meeting, which fills the list and
         // offers the button to join.
         window->Calls().VoiceCall().OnMeetingDissolved(open);
         return window;
       },
       QStringLiteral("语音会议室已创建，可以加入"),
       {QStringLiteral("加入"), QStringLiteral("退出会议")},
       {QStringLiteral("bob"), QStringLiteral("carol")}},
      {"meeting-joined",
       [&] {
         CChatDlg* window = OpenMulti({kBob, kCarol}, kBob);
         window->Calls().VoiceCall().StartVoiceSession(false);
         window->Calls().VoiceCall().OnMeetingDissolved(open);
         // Joining changes the caption and takes the join button away, leaving the button to quit.
         window->Calls().VoiceCall().Panel()->JoinMeeting();
         return window;
       },
       QStringLiteral("语音会议进行中"),
       {QStringLiteral("退出会议")},
       {QStringLiteral("bob"), QStringLiteral("carol")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    CChatDlg* window = c.reach();
    ASSERT_NE(window, nullptr);
    auto* page = dynamic_cast<VoicePanelPage*>(window->Calls().VoiceCall().Panel());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>()->text(), c.caption);
    const QImage shot = window->grab().toImage();
    // The page's place is converted to the window's coordinates, because the picture is of the
    // whole window. It must lie fully inside the picture before buttons are looked for in it.
    const QRect pageArea(page->mapTo(window, QPoint(0, 0)), page->size());
    ASSERT_TRUE(shot.rect().contains(pageArea));
    const QStringList shown = ShownButtons(shot, window, page);
    EXPECT_EQ(shown, c.buttons);
    const auto* list = page->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // The list exists on the page of a two-person call as well, but hidden, so it is its
    // visibility that follows the kind of call.
    EXPECT_EQ(list->isVisible(), page->fields.multi);
    QStringList members;
    for (int row = 0; row < list->count(); ++row)
      members << list->item(row)->text();
    EXPECT_EQ(members, c.members);
    SaveScreenshot(shot, QStringLiteral("ChatDlg-voice-") + QLatin1String(c.shot));
    Sent();
    window->CloseChatWindow(true);
  }
}

// "语音设置" of the voice button's menu, where the program has no voice-device settings
// window: the tip beside the toolbar says so.
TEST_F(ChatVoiceTest, VoiceSettingsSayTheyAreNotAvailable) {
  m_panels.noCallLibraries = true;
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  // A tip counts as visible only while its window is shown, so the window has to be on screen
  // before the command runs.
  ShowActive(window);
  // 40112 is the id the voice menu gives this item. The command counts as handled even though no
  // settings can be opened.
  EXPECT_TRUE(window->Commands().OnCommand(40112));
  ASSERT_NE(window->ViewHost().NoShakeTip(), nullptr);
  EXPECT_TRUE(window->ViewHost().NoShakeTip()->isVisible());
  EXPECT_EQ(window->ViewHost().NoShakeTip()->TipText(), QStringLiteral("语音设置暂不可用。"));
  EXPECT_TRUE(Sent().empty());
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-voice-settings-unavailable"));
}

// A peer who takes no messages from strangers refused the conversation: the window says so,
// the file the user offered him leaves the list (his own offer stays), and the call ends with
// the voice button free and the first page shown.
TEST_F(ChatVoiceTest, ARefusedTemporaryConversationDropsTheUsersFilesAndEndsTheCall) {
  RecordingEngine engine;
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  const QString path = SessionPaths::UserFolder() + QStringLiteral("/plan.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("plan");
  // Closing writes the buffered bytes to disk, so that the file has its full content when it is
  // offered.
  file.close();
  // The user's own file gets id 31 and the peer's offer id 32, so the id that remains tells which
  // of the two was dropped.
  ASSERT_TRUE(window->Files().SendFile(31, path, true));
  window->Files().FileCards().AddIncomingFileItem(32, QStringLiteral("photo.jpg"), 2048, kBob,
                                                  kAlice, false, false);
  ASSERT_EQ(window->Files().FilePage().FileList()->GetCount(), 2);
  window->Calls().VoiceCall().StartVoiceSession(true);
  ASSERT_NE(window->Calls().VoiceCall().Panel(), nullptr);
  ASSERT_FALSE(window->Element(kVoice)->m_bEnabled);
  // Clears what the start recorded, so that the hang-up found later can only come from the
  // refusal.
  TakeCalls();

  // The refusal arrives through the window collection, which finds the conversation by its handle,
  // so this one call has to clean up the files, the call and the page.
  m_windows.OnTempSessionRefused(window->GetSafeHwnd());
  EXPECT_TRUE(ViewText(window).endsWith(
      QStringLiteral("发送失败，对方设置不接收临时会话消息，请先添加为好友！")));
  const std::vector<HTREEITEM> left = window->Files().FilePage().FileList()->ItemsInOrder();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(window->Files().FilePage().FileList()->Record(left[0])->fileId, 32u);
  EXPECT_EQ(window->Calls().VoiceCall().Panel(), nullptr);
  EXPECT_TRUE(TakeCalls().contains(QStringLiteral("hang up")));
  EXPECT_TRUE(window->Element(kVoice)->m_bEnabled);
  EXPECT_NE(window->Panel().RightTabs().Tab(), 4);
  EXPECT_FALSE(window->Conversation().State().pendingVoice);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-temporary-refused"));
}

}  // namespace
