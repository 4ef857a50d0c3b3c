// Remote assistance in one-to-one conversation windows: the request and invitation with their
// checks (one session per computer, a peer signed in on the same computer), the panel's states
// and moves on acceptance, a request kept for a window never shown, the time-out after exactly
// 180,000 ms on the window's clock, the breaks the sessions report, the helped side's stop
// key, and the real panel's look in each state.

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>

#include <functional>

#include "AssistPanelPage.h"
#include "ChatCallFixture.h"
#include "ChatCalls.h"
#include "ChatDlgMessages.h"
#include "ChatElementIds.h"
#include "ChatPanel.h"
#include "ChatRemoteAssist.h"
#include "ChatRightTabs.h"
#include "FakeHotKeyBackend.h"
#include "NamedMutex.h"
#include "PanelButtons.h"
#include "RemoteAssistLocks.h"
#include "ScopedRuntimeFolder.h"
#include "TestSupport.h"

namespace {

using ChatElement::kRemoteAssist;

// The visible button of the panel with the text; null when none shows it.
QPushButton* PanelButton(CChatDlg* window, const QString& text) {
  // Searches through Widget(), so it serves the test panel and the real page alike. The panel must
  // exist, as it is dereferenced unchecked. Buttons that are hidden in the present state are
  // passed over, even when their text matches.
  for (QPushButton* button :
       window->Calls().RemoteAssist().AssistPanel()->Widget()->findChildren<QPushButton*>())
    if (button->isVisible() && button->text() == text) return button;
  return nullptr;
}

// The tests drive a window's assistance calls and then read three traces: the requests queued for
// the server, the calls made to the sessions and keys, and the text in the view. A bare Sent() or
// TakeCalls() throws away what came before, so the next check sees only the step under test.
class ChatAssistTest : public ChatCallFixture {
 protected:
  // A lock left held would make the next request be refused for a reason unrelated to the test;
  // the failed assertion here keeps the test body from running at all.
  void SetUp() override {
    ChatCallFixture::SetUp();
    // Every test starts with the computer's lock free.
    ASSERT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
  }
  // Puts a window straight into a panel state without a request being sent or received. Returns
  // null when the window can't be opened, so callers check it first.
  CChatDlg* WindowWithPanel(int state) {
    CChatDlg* window = Open(kBob);
    if (!window) return nullptr;
    // The two halves differ so that swapped halves show up: a reply carries 1 at offset 0 and 2 at
    // offset 4, and the session calls name it in decimal, 2^32 + 2 = 4294967298.
    window->Conversation().State().assistSessionId = 0x0000000100000002ULL;
    window->Calls().RemoteAssist().ShowRemoteAssistPanel(state);
    return window;
  }
  // "结束" on the panel closes it and tells the peer the session ended.
  void EndFromThePanel(CChatDlg* window) {
    Sent();
    QPushButton* end = PanelButton(window, QStringLiteral("结束"));
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(end, nullptr);
    end->click();
    EXPECT_EQ(window->Calls().RemoteAssist().AssistPanel(), nullptr);
    const std::vector<QueuedRequest> sent = Sent();
    // Must hold before sent[0] is read. The reply has the session id in bytes 0 to 7 and the
    // outcome at offset 16: 1 accepted, 3 ended, 4 timed out.
    ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{CMDG_REMOTE_ASSIST_REPLY});
    EXPECT_EQ(Field(sent[0], 16), 3u);  // ended
  }
};

// The plain text a label shows for rich text.
QString Shown(const QString& richText) {
  // The document resolves tags and entities, so "&lt;i&gt;" comes out as "<i>" and the expected
  // sentences can be written as the user reads them.
  QTextDocument document;
  document.setHtml(richText);
  return document.toPlainText();
}

TEST_F(ChatAssistTest, RequestShowsThePanelAndHoldsTheComputersLock) {
  // One way of starting assistance: the panel state it leads to, the line written in the view and
  // the type number sent to the server.
  struct Case {
    bool invite;
    int state;
    QString line;
    std::uint32_t type;
  };
  const Case cases[] = {{false, 0, QStringLiteral("您发起了一次远程协助请求"), 0},
                        {true, 2, QStringLiteral("您发起了一次远程协助邀请"), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    CChatDlg* window = Open(kBob);
    ASSERT_NE(window, nullptr);
    // A request asks to control the peer's desktop and an invitation offers the own one; both go
    // through the same checks below.
    c.invite ? window->Calls().RemoteAssist().InviteRemoteAssist()
             : window->Calls().RemoteAssist().RequestRemoteControl();
    EXPECT_EQ(window->Calls().RemoteAssist().RemoteAssistPanelState(), c.state);
    EXPECT_TRUE(window->Calls().RemoteAssist().AssistPanel()->Widget()->isVisible());
    EXPECT_EQ(window->Panel().RightTabs().Tab(), 1);
    // The assistance button is off while the panel is open, and closing the panel must turn it on
    // again.
    EXPECT_FALSE(window->Element(kRemoteAssist)->m_bEnabled);
    EXPECT_TRUE(window->Calls().RemoteAssist().HoldsLock());
    EXPECT_TRUE(ViewText(window).endsWith(QStringLiteral("00 ") + c.line) ||
                ViewText(window).contains(c.line));
    const std::vector<QueuedRequest> sent = Sent();
    ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{CMDG_REMOTE_ASSIST_REQUEST});
    // The request has the own id at offset 8, the peer's at 12 and a two-byte, high-byte-first
    // type at 16.
    EXPECT_EQ(Field(sent[0], 8), static_cast<std::uint32_t>(kAlice));
    EXPECT_EQ(Field(sent[0], 12), static_cast<std::uint32_t>(kBob));
    EXPECT_EQ(LoadU16BE(sent[0].body.data() + 16), c.type);
    // The line must also be stored once in the message log under the peer. The wildcards allow for
    // other content around it, and since the two cases have different lines, the row of the first
    // pass isn't counted in the second.
    EXPECT_EQ(SignedInAccount::QueryInt(MainDatabasePath(),
                                        QStringLiteral("SELECT count(*) FROM singlelog WHERE "
                                                       "recver=? AND content LIKE ?"),
                                        {kBob, QStringLiteral("%") + c.line + QStringLiteral("%")}),
              1);
    // Closing the panel gives the lock back; without that the second pass would be refused.
    window->Calls().RemoteAssist().CloseRemoteAssistPanel();
    EXPECT_FALSE(window->Calls().RemoteAssist().HoldsLock());
    EXPECT_TRUE(window->Element(kRemoteAssist)->m_bEnabled);
    EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
  }
}

// The lock belongs to the computer and not to a conversation, so a session with bob also blocks
// one with dave.
TEST_F(ChatAssistTest, SecondRequestFromAnotherWindowIsRefused) {
  CChatDlg* first = Open(kBob);
  CChatDlg* second = Open(kDave);
  ASSERT_TRUE(first && second);
  first->Calls().RemoteAssist().RequestRemoteControl();
  // Drops the first window's request, so the empty check below speaks of the second window alone.
  Sent();
  second->Calls().RemoteAssist().RequestRemoteControl();
  EXPECT_TRUE(m_prompts.shown.contains(QStringLiteral("请结束当前远程控制再开始新的远程控制。")));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(second->Calls().RemoteAssist().AssistPanel(), nullptr);
  // The first window still holds the lock and gives it back here, as the next test starts by
  // asserting that it is free.
  first->Calls().RemoteAssist().CloseRemoteAssistPanel();
}

TEST_F(ChatAssistTest, PeerSignedInOnTheSameComputerIsRefused) {
  // The check is keyed on the account name, so bob needs the same name here as in the lock below.
  m_people.Person(kBob).m_strAccount = QStringLiteral("bob@example.com");
  // Holding this lock plays the part of bob's own program running on this computer. The variable
  // has to live until the request has been made, or the lock would be free again.
  const auto signedIn = NamedMutex::TryAcquire(
      RemoteAssistLocks::SignedInCheckName(QStringLiteral("bob@example.com")));
  ASSERT_NE(signedIn, nullptr);
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  window->Calls().RemoteAssist().RequestRemoteControl();
  EXPECT_TRUE(m_prompts.shown.contains(QStringLiteral("您要进行远程协助的电脑不能是本机。")));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(window->Calls().RemoteAssist().AssistPanel(), nullptr);
  // A refused request must not keep the session lock, or later sessions with other peers would be
  // blocked.
  EXPECT_FALSE(window->Calls().RemoteAssist().HoldsLock());
}

// Acceptance by either side ends in one of two roles, and the state before decides which.
TEST_F(ChatAssistTest, StatesMoveOnAcceptance) {
  struct Case {
    int before;
    int after;
    QString started;  // what the window started
  };
  // Whoever asked for control (0) or was invited to take it (3) views, state 4; whoever was asked
  // (1) or sent the invitation (2) serves the own desktop, state 5.
  const Case cases[] = {{0, 4, QStringLiteral("view session 4294967298")},
                        {1, 5, QStringLiteral("serve session 4294967298")},
                        {2, 5, QStringLiteral("serve session 4294967298")},
                        {3, 4, QStringLiteral("view session 4294967298")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    CChatDlg* window = WindowWithPanel(c.before);
    ASSERT_NE(window, nullptr);
    TakeCalls();
    // Starts the session directly, as when the acceptance is already known; the reply to the peer
    // is covered by the next test.
    window->Calls().RemoteAssist().StartRemoteAssistSession();
    EXPECT_EQ(window->Calls().RemoteAssist().RemoteAssistPanelState(), c.after);
    const QStringList calls = TakeCalls();
    EXPECT_TRUE(calls.contains(c.started)) << calls.join(u'|').toStdString();
    // Only the side whose desktop is served registers the stop key; the viewer must not take the
    // combination from other programs.
    EXPECT_EQ(calls.contains(QStringLiteral("register Shift+Esc")), c.after == 5);
    // Exactly one of the two session objects exists, matching the role.
    EXPECT_EQ(window->Calls().RemoteAssist().Viewer() != nullptr, c.after == 4);
    EXPECT_EQ(window->Calls().RemoteAssist().HelperSession() != nullptr, c.after == 5);
    EXPECT_TRUE(window->Calls().RemoteAssist().HoldsLock());
    // Closing the window in the middle of a session must free the lock by itself; the next pass
    // needs it.
    window->CloseChatWindow(true);
    EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
  }
}

TEST_F(ChatAssistTest, AcceptingARequestServesTheDesktopAndAnInvitationOpensTheViewer) {
  CChatDlg* helped = WindowWithPanel(1);
  ASSERT_NE(helped, nullptr);
  Sent();
  // Unlike starting the session directly, this first answers the peer and then starts the session
  // for the present state.
  helped->Calls().RemoteAssist().AcceptRemoteAssist();
  const std::vector<QueuedRequest> sent = Sent();
  ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{CMDG_REMOTE_ASSIST_REPLY});
  EXPECT_EQ(Field(sent[0], 0), 1u);  // the session id, high half first
  EXPECT_EQ(Field(sent[0], 4), 2u);
  EXPECT_EQ(Field(sent[0], 16), 1u);  // accepted
  EXPECT_EQ(helped->Calls().RemoteAssist().RemoteAssistPanelState(), 5);
  EXPECT_TRUE(TakeCalls().contains(QStringLiteral("register Shift+Esc")));
  EXPECT_TRUE(ViewText(helped).endsWith(QStringLiteral("您接受了本次远程协助")));
  EXPECT_FALSE(helped->isMinimized());
  // A second acceptance is not sent again.
  helped->Calls().RemoteAssist().AcceptRemoteAssist();
  // The session already runs, so a repeated click must not send a second reply.
  EXPECT_TRUE(Sent().empty());
  // Frees the lock, which the viewer's window below needs.
  helped->CloseChatWindow(true);

  CChatDlg* viewer = WindowWithPanel(3);
  ASSERT_NE(viewer, nullptr);
  viewer->Calls().RemoteAssist().AcceptRemoteAssist();
  EXPECT_EQ(viewer->Calls().RemoteAssist().RemoteAssistPanelState(), 4);
  ASSERT_NE(viewer->Calls().RemoteAssist().Viewer(), nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect shown = viewer->Calls().RemoteAssist().Viewer()->Widget()->geometry();
  // The sizes use whole-number division: a screen of 800 by 600 gives a viewer of 533 by 400,
  // placed 133 from the left and 100 from the top.
  EXPECT_EQ(shown.size(), QSize(screen.width() * 2 / 3, screen.height() * 2 / 3));
  // Centred: the window's outer top-left where half the rest of the screen leaves it.
  EXPECT_EQ(viewer->Calls().RemoteAssist().Viewer()->Widget()->frameGeometry().topLeft(),
            screen.topLeft() + QPoint((screen.width() - shown.width()) / 2,
                                      (screen.height() - shown.height()) / 2));
  // The viewer's chat window makes room for the remote desktop, while the helped side's window
  // above stays up.
  EXPECT_TRUE(viewer->isMinimized());
  viewer->CloseChatWindow(true);
}

TEST_F(ChatAssistTest, RequestForAWindowNeverShownOpensLaterInState1) {
  // Opened hidden, so there is no panel yet to hold a state.
  CChatDlg* window = Open(kBob, true);
  ASSERT_NE(window, nullptr);
  // Goes through the main window's call, which keeps the state with the conversation until the
  // window is shown.
  m_windows.SetRemoteAssistanceState(window->GetSafeHwnd(), 1);
  // Answers from the kept request while no panel exists; after the window has opened, the same
  // query must give the same 1.
  EXPECT_EQ(m_windows.RemoteAssistanceState(window->GetSafeHwnd()), 1);
  EXPECT_EQ(window->Calls().RemoteAssist().AssistPanel(), nullptr);
  m_windows.ShowAndActivate(window->GetSafeHwnd());
  EXPECT_EQ(window->Calls().RemoteAssist().RemoteAssistPanelState(), 1);
  // -1 means that nothing is kept: the request was used up on opening and can't open a second
  // panel later.
  EXPECT_EQ(window->Conversation().State().pendingAssistType, -1);
  EXPECT_EQ(m_windows.RemoteAssistanceState(window->GetSafeHwnd()), 1);
  EXPECT_TRUE(m_windows.RemoteAssistancePanelOpen(window->GetSafeHwnd()));
  // An incoming request takes no lock until it runs.
  EXPECT_FALSE(window->Calls().RemoteAssist().HoldsLock());
}

TEST_F(ChatAssistTest, TimeOutAfterExactly180000Milliseconds) {
  // The line in the view depends on which side of assistance was asked for, so both ways of
  // starting are timed.
  struct Case {
    bool invite;
    QString line;
  };
  const Case cases[] = {{false, QStringLiteral("远程协助请求超时")},
                        {true, QStringLiteral("远程协助邀请超时")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invite);
    CChatDlg* window = Open(kBob);
    ASSERT_NE(window, nullptr);
    // The clock is the test's own and isn't reset between passes, so the limit is measured from
    // the present value.
    const std::uint64_t start = m_ms;
    c.invite ? window->Calls().RemoteAssist().InviteRemoteAssist()
             : window->Calls().RemoteAssist().RequestRemoteControl();
    // Without an id set here the reply couldn't be tied to a session; the halves 3 and 4 are
    // looked for in its first two fields.
    window->Conversation().State().assistSessionId = 0x0000000300000004ULL;  // 221 code 10
    Sent();
    // One millisecond before the limit nothing may happen: the panel stays and no reply goes out.
    m_ms = start + 179'999;
    window->Calls().RemoteAssist().CheckAssistTimeout();
    EXPECT_NE(window->Calls().RemoteAssist().AssistPanel(), nullptr);
    EXPECT_TRUE(Sent().empty());
    // The limit itself counts as expired: 180,000 ms after the start the request ends.
    m_ms = start + 180'000;
    // Called directly in place of the timer, so the test doesn't wait three minutes.
    window->Calls().RemoteAssist().CheckAssistTimeout();
    EXPECT_EQ(window->Calls().RemoteAssist().AssistPanel(), nullptr);
    EXPECT_TRUE(ViewText(window).endsWith(c.line));
    const std::vector<QueuedRequest> sent = Sent();
    ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{CMDG_REMOTE_ASSIST_REPLY});
    EXPECT_EQ(Field(sent[0], 0), 3u);
    EXPECT_EQ(Field(sent[0], 4), 4u);
    EXPECT_EQ(Field(sent[0], 16), 4u);  // timed out
    // The wait held the lock since the request was made, so the time-out has to release it too.
    EXPECT_FALSE(window->Calls().RemoteAssist().HoldsLock());
    // The timer is gone with the request.
    window->Calls().RemoteAssist().CheckAssistTimeout();
    EXPECT_TRUE(Sent().empty());
    window->CloseChatWindow(true);
  }
}

TEST_F(ChatAssistTest, BreaksReportedBySessionsEndEverything) {
  // One break as a session reports it, the line the user sees, and how the viewer must be ended.
  struct Case {
    UINT message;
    QString line;
    QString viewerEnd;
  };
  // A broken network ends the viewer with the peer told; a version mismatch ends it without that.
  const Case cases[] = {
      {kMsgRemoteAssistBroken, QStringLiteral("网络异常，远程协助结束"),
       QStringLiteral("end the viewer session telling the peer")},
      {kMsgRemoteAssistVersion, QStringLiteral("版本不兼容，远程协助结束"),
       QStringLiteral("end the viewer session")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CChatDlg* window = WindowWithPanel(3);
    ASSERT_NE(window, nullptr);
    // From state 3 this opens a viewer, which is what the break has to take down.
    window->Calls().RemoteAssist().StartRemoteAssistSession();
    ASSERT_NE(window->Calls().RemoteAssist().Viewer(), nullptr);
    TakeCalls();
    // The message is handled only when the posted queue runs, so it is drained before anything is
    // checked.
    ASSERT_TRUE(PostMessage(window->GetSafeHwnd(), c.message));
    EXPECT_TRUE(DrainPostedMessages());
    EXPECT_EQ(window->Calls().RemoteAssist().AssistPanel(), nullptr);
    EXPECT_EQ(window->Calls().RemoteAssist().Viewer(), nullptr);
    EXPECT_TRUE(ViewText(window).endsWith(c.line));
    // The list is searched for a whole entry, so the shorter text isn't satisfied by the longer
    // one that ends with "telling the peer".
    EXPECT_TRUE(TakeCalls().contains(c.viewerEnd));
    EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
    window->CloseChatWindow(true);
  }
}

// On the viewer's side the end button and the viewer's own end (its hang-up button or a
// confirmed close, WM_USER+102) both tell the peer through the server and end the viewer's
// session with its end command; a second end from a viewer already gone sends nothing.
TEST_F(ChatAssistTest, TheViewersUserEndsWithThePeerToldAndTheSessionsEndSent) {
  // The first way calls the stop function of the newest entry in m_panels.hosts, the second posts
  // the message a viewer sends; both must leave the same traces.
  const std::pair<const char*, std::function<void(CChatDlg*)>> ends[] = {
      {"the end button", [&](CChatDlg*) { m_panels.hosts.back().stopAssist(); }},
      {"the viewer's window",
       [&](CChatDlg* window) {
         // A failed assertion here leaves only the lambda; the checks after the call still run and
         // report.
         ASSERT_TRUE(PostMessage(window->GetSafeHwnd(), kMsgRemoteAssistUserEnded));
         ASSERT_TRUE(DrainPostedMessages());
       }},
  };
  for (const auto& [how, end] : ends) {
    SCOPED_TRACE(how);
    CChatDlg* window = WindowWithPanel(3);
    ASSERT_NE(window, nullptr);
    // Accepting sends a reply of its own, which is dropped below so that the one reply counted
    // later is the end.
    window->Calls().RemoteAssist().AcceptRemoteAssist();
    ASSERT_NE(window->Calls().RemoteAssist().Viewer(), nullptr);
    TakeCalls();
    Sent();
    end(window);
    const std::vector<QueuedRequest> sent = Sent();
    ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{CMDG_REMOTE_ASSIST_REPLY});
    EXPECT_EQ(Field(sent[0], 16), 3u);  // ended
    EXPECT_TRUE(ViewText(window).endsWith(QStringLiteral("您结束了本次远程协助")));
    EXPECT_TRUE(TakeCalls().contains(QStringLiteral("end the viewer session telling the peer")));
    EXPECT_EQ(window->Calls().RemoteAssist().Viewer(), nullptr);
    EXPECT_EQ(window->Calls().RemoteAssist().AssistPanel(), nullptr);
    // The same message arriving late, with viewer and panel gone, must not tell the peer a second
    // time.
    ASSERT_TRUE(PostMessage(window->GetSafeHwnd(), kMsgRemoteAssistUserEnded));
    ASSERT_TRUE(DrainPostedMessages());
    EXPECT_TRUE(Sent().empty());
    window->CloseChatWindow(true);
  }
}

// The program's global keys are the fake's while the test runs.
class ProgramHotKeys : public FakeHotKeyBackend {
 public:
  // Stands in for the program's key backend from construction to destruction. Tests declare it
  // before they open a window and close the window while it is still alive, so keys are registered
  // and released on the same object.
  ProgramHotKeys() { HotKeyBackend::SetProgram(this); }
  ~ProgramHotKeys() override { HotKeyBackend::SetProgram(nullptr); }
};

constexpr FakeHotKeyBackend::Combination kShiftEscape{MOD_SHIFT, VK_ESCAPE};

// However the session ends, the key must be released exactly once, since a combination left
// registered would stay taken from other programs.
TEST_F(ChatAssistTest, TheHelpedSideHoldsShiftEscapeUntilTheSessionEnds) {
  ProgramHotKeys keys;
  // The key is registered for the handle of the real page, so the plain test panel can't serve
  // here.
  m_panels.realAssistPanel = true;
  // A way for the session to end. The flag separates the two ends that are reported to the peer
  // from the two that send nothing.
  struct Case {
    const char* how;
    std::function<void(CChatDlg*)> end;
    bool userEnds;  // the user ended it: the peer is told and the line says so
  };
  const Case cases[] = {
      {"the stop key",
       [&](CChatDlg*) {
         // Pressing succeeds only while someone holds the combination. The press arrives as a
         // posted message, so the queue is drained before the end is checked.
         ASSERT_TRUE(keys.Press(MOD_SHIFT, VK_ESCAPE));
         ASSERT_TRUE(DrainPostedMessages());
       },
       true},
      {"the end button",
       [&](CChatDlg* window) {
         QPushButton* end = PanelButton(window, QStringLiteral("结束"));
         ASSERT_NE(end, nullptr);
         end->click();
       },
       true},
      {"the peer going offline",
       [&](CChatDlg* window) {
         // State 0 makes bob offline for the presence update. It is set back to 2 because the next
         // case opens a window with bob again.
         m_people.Person(kBob).m_nState = 0;
         m_windows.ApplyPeerPresence(window->GetSafeHwnd(), kBob);
         m_people.Person(kBob).m_nState = 2;
       },
       false},
      {"a break of the session",
       [&](CChatDlg* window) {
         ASSERT_TRUE(PostMessage(window->GetSafeHwnd(), kMsgRemoteAssistBroken));
         ASSERT_TRUE(DrainPostedMessages());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    CChatDlg* window = WindowWithPanel(1);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(keys.registered.empty());  // an incoming request holds no key
    window->Calls().RemoteAssist().AcceptRemoteAssist();
    ASSERT_EQ(window->Calls().RemoteAssist().RemoteAssistPanelState(), 5);
    // The cast holds because the real page was asked for above; its handle is one half of the key
    // under which the registration is filed.
    const HWND panel =
        static_cast<AssistPanelPage*>(window->Calls().RemoteAssist().AssistPanel())->GetSafeHwnd();
    // Must hold before begin() is dereferenced, and shows that one combination is taken and no
    // more.
    ASSERT_EQ(keys.registered.size(), 1u);
    EXPECT_EQ(keys.registered.begin()->first, std::pair(panel, AssistPanelPage::kStopKeyId));
    EXPECT_TRUE(keys.registered.begin()->second == kShiftEscape);
    EXPECT_TRUE(TakeCalls().contains(QStringLiteral("serve session 4294967298")));
    Sent();
    // The count runs on over the cases, so each compares with its own starting value: one more
    // means released once and not again when the window closes.
    const int released = keys.unregisterCalls;

    c.end(window);
    EXPECT_EQ(window->Calls().RemoteAssist().AssistPanel(), nullptr);
    EXPECT_TRUE(keys.registered.empty());
    EXPECT_EQ(keys.unregisterCalls, released + 1);
    EXPECT_TRUE(TakeCalls().contains(QStringLiteral("stop serving")));
    EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
    const std::vector<QueuedRequest> sent = Sent();
    // Only an end by the user sends the reply with outcome 3; when the peer is offline or the
    // session broke, nothing is queued.
    if (c.userEnds) {
      ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{CMDG_REMOTE_ASSIST_REPLY});
      EXPECT_EQ(Field(sent[0], 0), 1u);
      EXPECT_EQ(Field(sent[0], 4), 2u);
      EXPECT_EQ(Field(sent[0], 16), 3u);  // ended
      EXPECT_TRUE(ViewText(window).endsWith(QStringLiteral("您结束了本次远程协助")));
    } else {
      EXPECT_TRUE(sent.empty());
    }
    // The key is nobody's any more.
    EXPECT_FALSE(keys.Press(MOD_SHIFT, VK_ESCAPE));
    window->CloseChatWindow(true);
  }
}

// Where this program has no remote desktops, an accepted request or invitation shows on the
// panel that remote assistance is not available: no viewer, no served desktop, no stop key;
// the end button ends it with the peer.
TEST_F(ChatAssistTest, AnAcceptedSessionWithoutRemoteDesktopsSaysItIsNotAvailable) {
  ProgramHotKeys keys;
  m_panels.realAssistPanel = true;
  // Makes the sessions unavailable while the panel stays the real one, so the text and button it
  // shows can be checked.
  m_panels.noCallLibraries = true;
  // The state still moves on as for a working session, 1 to 5 and 3 to 4; only the session behind
  // it is missing.
  for (const auto& [incoming, side] : {std::pair(1, 5), std::pair(3, 4)}) {
    SCOPED_TRACE(incoming);
    CChatDlg* window = WindowWithPanel(incoming);
    ASSERT_NE(window, nullptr);
    // The label and buttons are checked in a picture of the window, so it has to be really shown.
    ShowActive(window);
    window->Calls().RemoteAssist().AcceptRemoteAssist();
    ASSERT_EQ(window->Calls().RemoteAssist().RemoteAssistPanelState(), side);
    EXPECT_EQ(window->Calls().RemoteAssist().Viewer(), nullptr);
    EXPECT_TRUE(keys.registered.empty());
    // With no viewer to make room for, the window must stay up, or the user wouldn't see the
    // notice.
    EXPECT_FALSE(window->isMinimized());
    // Gives null when the panel isn't the real page, which the assertion then reports.
    auto* page = dynamic_cast<AssistPanelPage*>(window->Calls().RemoteAssist().AssistPanel());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    // Lets pending layout and painting finish before the picture is taken.
    ProcessEvents();
    const QImage shot = window->grab().toImage();
    const QLabel* label = page->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Shown(label->text()), QStringLiteral("远程协助暂不可用。"));
    // The label's position is mapped to the window because the picture covers the whole window.
    // More than 20 dark pixels there show that the text was really drawn and not just set.
    EXPECT_GT(DarkPixels(shot, QRect(label->mapTo(window, QPoint(0, 0)), label->size())), 20);
    EXPECT_EQ(ShownButtons(shot, window, page), QStringList{QStringLiteral("结束")});
    SaveScreenshot(shot, QStringLiteral("ChatDlg-assist-unavailable-%1").arg(side));
    EndFromThePanel(window);
    // The lock was taken on acceptance though no session ran; the end button has to give it back
    // before the second pass.
    EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
    window->CloseChatWindow(true);
  }
}

// Closes the window with the session running and no end pressed, so the closing alone has to
// release the key and the lock.
TEST_F(ChatAssistTest, ClosingTheWindowReleasesTheStopKey) {
  ProgramHotKeys keys;
  m_panels.realAssistPanel = true;
  CChatDlg* window = WindowWithPanel(2);
  ASSERT_NE(window, nullptr);
  // State 2 becomes 5, the helped side, which is why a key is registered at all.
  window->Calls().RemoteAssist().StartRemoteAssistSession();
  ASSERT_EQ(keys.registered.size(), 1u);
  window->CloseChatWindow(true);
  EXPECT_TRUE(keys.registered.empty());
  EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
}

TEST_F(ChatAssistTest, WithoutTheGlobalKeyTheEndButtonStops) {
  ProgramHotKeys keys;
  // Registration of a taken combination fails, and the session has to go on without it.
  keys.taken.insert(kShiftEscape);  // another program holds it
  m_panels.realAssistPanel = true;
  CChatDlg* window = WindowWithPanel(1);
  ASSERT_NE(window, nullptr);
  window->Calls().RemoteAssist().AcceptRemoteAssist();
  // The failed key doesn't stop the acceptance: the desktop is served and the end button remains
  // as the way out.
  ASSERT_EQ(window->Calls().RemoteAssist().RemoteAssistPanelState(), 5);
  EXPECT_TRUE(keys.registered.empty());
  EndFromThePanel(window);
  // Nothing was held, so nothing is released.
  EXPECT_EQ(keys.unregisterCalls, 0);
  window->CloseChatWindow(true);
}

// Pixels darker than mid-grey in the area: drawn text.
TEST(AssistPanelPageLook, EachState) {
  // This test doesn't use the fixture, so it makes its own surroundings. They are declared before
  // the window that needs them and are destroyed in reverse order, the windows first.
  ScopedRuntimeFolder runtime;
  GeneratedSkin skin;
  KnownPeople people;
  ChatWindowsForMainWindow windows;
  ChatDlgSetup setup;
  setup.peerId = kBob;
  setup.ownId = kAlice;
  CChatDlg* window = windows.Window(windows.CreateChatDlg(setup));
  ASSERT_NE(window, nullptr);
  struct Case {
    int state;
    QString text;
    QStringList buttons;
  };
  // The waiting states 0 and 2 offer a cancel button, the incoming ones 1 and 3 accept and refuse,
  // the running ones 4 and 5 an end button. The peer's name appears in 1, 3 and 5.
  const Case cases[] = {
      {0, QStringLiteral("正在请求控制对方电脑，等待对方响应..."), {QStringLiteral("取消")}},
      {1,
       QStringLiteral("bob 请求控制您的电脑..."),
       {QStringLiteral("接受"), QStringLiteral("拒绝")}},
      {2, QStringLiteral("正在邀请对方控制电脑，等待对方响应..."), {QStringLiteral("取消")}},
      {3,
       QStringLiteral("bob 邀请您控制其电脑..."),
       {QStringLiteral("接受"), QStringLiteral("拒绝")}},
      {4, QStringLiteral("正在控制对方电脑..."), {QStringLiteral("结束")}},
      {5,
       QStringLiteral("bob 正在控制您的电脑，按下\"Shift+Esc\"键可以停止受控。"),
       {QStringLiteral("结束")}},
  };
  // One window goes through all six states in turn, so a button or text left over from the state
  // before would show up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    window->Calls().RemoteAssist().ShowRemoteAssistPanel(c.state);
    // Fetched again after each change of state, so no pointer to an earlier page is used.
    auto* page = dynamic_cast<AssistPanelPage*>(window->Calls().RemoteAssist().AssistPanel());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    const QImage shot = window->grab().toImage();
    const QRect pageArea(page->mapTo(window, QPoint(0, 0)), page->size());
    // The areas measured below must lie inside the picture; a page cut off by the window would
    // give misleading pixel counts.
    ASSERT_TRUE(shot.rect().contains(pageArea));
    const QLabel* label = page->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Shown(label->text()), c.text);
    // The whole sentence has room: none of its lines is cut off.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    const QRect textArea(label->mapTo(window, QPoint(0, 0)), label->size());
    EXPECT_GT(DarkPixels(shot, textArea), 20);
    const QStringList shown = ShownButtons(shot, window, page);
    // The lists are compared in order, so accept has to come before refuse.
    EXPECT_EQ(shown, c.buttons);
    SaveScreenshot(shot, QStringLiteral("ChatDlg-assist-state%1").arg(c.state));
  }
  window->Calls().RemoteAssist().CloseRemoteAssistPanel();
  window->CloseChatWindow(true);
}

// The panel's text is rich text, so a name with markup characters has to be escaped. Unescaped,
// "<i>bob</i>" would read as a slanted "bob" and the comparison would fail.
TEST(AssistPanelPageLook, ThePeersNameIsShownAsWritten) {
  // One name looks like a tag and the other holds an ampersand, the two kinds of character that
  // rich text would read as its own.
  for (const QString& name : {QStringLiteral("<i>bob</i>"), QStringLiteral("a & b")}) {
    EXPECT_EQ(Shown(AssistPanelPage::StateText(1, name)),
              name + QStringLiteral(" 请求控制您的电脑..."));
  }
}

}  // namespace
