// Remote assistance in one-to-one conversation windows: the request and invitation with their
// checks (one session per computer, a peer signed in on the same computer), the panel's states
// and moves on acceptance, a request kept for a window never shown, the time-out after exactly
// 180,000 ms on the window's clock, the breaks the sessions report, and the real panel's look
// in each state.

#include <QGuiApplication>
#include <QScreen>

#include "AssistPanelPage.h"
#include "ChatCallFixture.h"
#include "ChatDlgMessages.h"
#include "ChatElementIds.h"
#include "NamedMutex.h"
#include "RemoteAssistLocks.h"
#include "ScopedRuntimeFolder.h"
#include "TestSupport.h"

namespace {

using ChatElement::kRemoteAssist;

class ChatAssistTest : public ChatCallFixture {
 protected:
  void SetUp() override {
    ChatCallFixture::SetUp();
    // Every test starts with the computer's lock free.
    ASSERT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
  }
  CChatDlg* WindowWithPanel(int state) {
    CChatDlg* window = Open(kBob);
    if (!window) return nullptr;
    window->Conversation().State().assistSessionId = 0x0000000100000002ULL;
    window->ShowRemoteAssistPanel(state);
    return window;
  }
};

TEST_F(ChatAssistTest, RequestShowsThePanelAndHoldsTheComputersLock) {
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
    c.invite ? window->InviteRemoteAssist() : window->RequestRemoteControl();
    EXPECT_EQ(window->RemoteAssistPanelState(), c.state);
    EXPECT_TRUE(window->AssistPanel()->Widget()->isVisible());
    EXPECT_EQ(window->RightTab(), 1);
    EXPECT_FALSE(window->Element(kRemoteAssist)->m_bEnabled);
    EXPECT_TRUE(window->HoldsAssistLock());
    EXPECT_TRUE(ViewText(window).endsWith(QStringLiteral("00 ") + c.line) ||
                ViewText(window).contains(c.line));
    const std::vector<QueuedRequest> sent = Sent();
    ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{CMDG_REMOTE_ASSIST_REQUEST});
    EXPECT_EQ(Field(sent[0], 8), static_cast<std::uint32_t>(kAlice));
    EXPECT_EQ(Field(sent[0], 12), static_cast<std::uint32_t>(kBob));
    EXPECT_EQ(LoadU16BE(sent[0].body.data() + 16), c.type);
    EXPECT_EQ(SignedInAccount::QueryInt(MainDatabasePath(),
                                        QStringLiteral("SELECT count(*) FROM singlelog WHERE "
                                                       "recver=? AND content LIKE ?"),
                                        {kBob, QStringLiteral("%") + c.line + QStringLiteral("%")}),
              1);
    window->CloseRemoteAssistPanel();
    EXPECT_FALSE(window->HoldsAssistLock());
    EXPECT_TRUE(window->Element(kRemoteAssist)->m_bEnabled);
    EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
  }
}

TEST_F(ChatAssistTest, SecondRequestFromAnotherWindowIsRefused) {
  CChatDlg* first = Open(kBob);
  CChatDlg* second = Open(kDave);
  ASSERT_TRUE(first && second);
  first->RequestRemoteControl();
  Sent();
  second->RequestRemoteControl();
  EXPECT_TRUE(m_prompts.shown.contains(QStringLiteral("请结束当前远程控制再开始新的远程控制。")));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(second->AssistPanel(), nullptr);
  first->CloseRemoteAssistPanel();
}

TEST_F(ChatAssistTest, PeerSignedInOnTheSameComputerIsRefused) {
  m_people.Person(kBob).m_strAccount = QStringLiteral("bob@example.com");
  const auto signedIn =
      NamedMutex::TryAcquire(RemoteAssistLocks::SignedInCheckName(QStringLiteral("bob@example.com")));
  ASSERT_NE(signedIn, nullptr);
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  window->RequestRemoteControl();
  EXPECT_TRUE(m_prompts.shown.contains(QStringLiteral("您要进行远程协助的电脑不能是本机。")));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(window->AssistPanel(), nullptr);
  EXPECT_FALSE(window->HoldsAssistLock());
}

TEST_F(ChatAssistTest, StatesMoveOnAcceptance) {
  struct Case {
    int before;
    int after;
    QString started;  // what the window started
  };
  const Case cases[] = {{0, 4, QStringLiteral("view session 4294967298")},
                        {1, 5, QStringLiteral("serve session 4294967298")},
                        {2, 5, QStringLiteral("serve session 4294967298")},
                        {3, 4, QStringLiteral("view session 4294967298")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    CChatDlg* window = WindowWithPanel(c.before);
    ASSERT_NE(window, nullptr);
    TakeCalls();
    window->StartRemoteAssistSession();
    EXPECT_EQ(window->RemoteAssistPanelState(), c.after);
    const QStringList calls = TakeCalls();
    EXPECT_TRUE(calls.contains(c.started)) << calls.join(u'|').toStdString();
    EXPECT_EQ(calls.contains(QStringLiteral("register Shift+Esc")), c.after == 5);
    EXPECT_EQ(window->AssistViewer() != nullptr, c.after == 4);
    EXPECT_EQ(window->HelperSession() != nullptr, c.after == 5);
    EXPECT_TRUE(window->HoldsAssistLock());
    window->CloseChatWindow(true);
    EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
  }
}

TEST_F(ChatAssistTest, AcceptingARequestServesTheDesktopAndAnInvitationOpensTheViewer) {
  CChatDlg* helped = WindowWithPanel(1);
  ASSERT_NE(helped, nullptr);
  Sent();
  helped->AcceptRemoteAssist();
  const std::vector<QueuedRequest> sent = Sent();
  ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{CMDG_REMOTE_ASSIST_REPLY});
  EXPECT_EQ(Field(sent[0], 0), 1u);  // the session id, high half first
  EXPECT_EQ(Field(sent[0], 4), 2u);
  EXPECT_EQ(Field(sent[0], 16), 1u);  // accepted
  EXPECT_EQ(helped->RemoteAssistPanelState(), 5);
  EXPECT_TRUE(TakeCalls().contains(QStringLiteral("register Shift+Esc")));
  EXPECT_TRUE(ViewText(helped).endsWith(QStringLiteral("您接受了本次远程协助")));
  EXPECT_FALSE(helped->isMinimized());
  // A second acceptance is not sent again.
  helped->AcceptRemoteAssist();
  EXPECT_TRUE(Sent().empty());
  helped->CloseChatWindow(true);

  CChatDlg* viewer = WindowWithPanel(3);
  ASSERT_NE(viewer, nullptr);
  viewer->AcceptRemoteAssist();
  EXPECT_EQ(viewer->RemoteAssistPanelState(), 4);
  ASSERT_NE(viewer->AssistViewer(), nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect shown = viewer->AssistViewer()->Widget()->geometry();
  EXPECT_EQ(shown.size(), QSize(screen.width() * 2 / 3, screen.height() * 2 / 3));
  // Centred: the window's outer top-left where half the rest of the screen leaves it.
  EXPECT_EQ(viewer->AssistViewer()->Widget()->frameGeometry().topLeft(),
            screen.topLeft() + QPoint((screen.width() - shown.width()) / 2,
                                      (screen.height() - shown.height()) / 2));
  EXPECT_TRUE(viewer->isMinimized());
  viewer->CloseChatWindow(true);
}

TEST_F(ChatAssistTest, RequestForAWindowNeverShownOpensLaterInState1) {
  CChatDlg* window = Open(kBob, true);
  ASSERT_NE(window, nullptr);
  m_windows.SetRemoteAssistanceState(window->GetSafeHwnd(), 1);
  EXPECT_EQ(m_windows.RemoteAssistanceState(window->GetSafeHwnd()), 1);
  EXPECT_EQ(window->AssistPanel(), nullptr);
  m_windows.ShowAndActivate(window->GetSafeHwnd());
  EXPECT_EQ(window->RemoteAssistPanelState(), 1);
  EXPECT_EQ(window->Conversation().State().pendingAssistType, -1);
  EXPECT_EQ(m_windows.RemoteAssistanceState(window->GetSafeHwnd()), 1);
  EXPECT_TRUE(m_windows.RemoteAssistancePanelOpen(window->GetSafeHwnd()));
  // An incoming request takes no lock until it runs.
  EXPECT_FALSE(window->HoldsAssistLock());
}

TEST_F(ChatAssistTest, TimeOutAfterExactly180000Milliseconds) {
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
    const std::uint64_t start = m_ms;
    c.invite ? window->InviteRemoteAssist() : window->RequestRemoteControl();
    window->Conversation().State().assistSessionId = 0x0000000300000004ULL;  // 221 code 10
    Sent();
    m_ms = start + 179'999;
    window->CheckAssistTimeout();
    EXPECT_NE(window->AssistPanel(), nullptr);
    EXPECT_TRUE(Sent().empty());
    m_ms = start + 180'000;
    window->CheckAssistTimeout();
    EXPECT_EQ(window->AssistPanel(), nullptr);
    EXPECT_TRUE(ViewText(window).endsWith(c.line));
    const std::vector<QueuedRequest> sent = Sent();
    ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{CMDG_REMOTE_ASSIST_REPLY});
    EXPECT_EQ(Field(sent[0], 0), 3u);
    EXPECT_EQ(Field(sent[0], 4), 4u);
    EXPECT_EQ(Field(sent[0], 16), 4u);  // timed out
    EXPECT_FALSE(window->HoldsAssistLock());
    // The timer is gone with the request.
    window->CheckAssistTimeout();
    EXPECT_TRUE(Sent().empty());
    window->CloseChatWindow(true);
  }
}

TEST_F(ChatAssistTest, BreaksReportedBySessionsEndEverything) {
  struct Case {
    UINT message;
    QString line;
    QString viewerEnd;
  };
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
    window->StartRemoteAssistSession();
    ASSERT_NE(window->AssistViewer(), nullptr);
    TakeCalls();
    ASSERT_TRUE(PostMessage(window->GetSafeHwnd(), c.message));
    EXPECT_TRUE(DrainPostedMessages());
    EXPECT_EQ(window->AssistPanel(), nullptr);
    EXPECT_EQ(window->AssistViewer(), nullptr);
    EXPECT_TRUE(ViewText(window).endsWith(c.line));
    EXPECT_TRUE(TakeCalls().contains(c.viewerEnd));
    EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
    window->CloseChatWindow(true);
  }
}

TEST(AssistPanelPageLook, EachState) {
  ScopedRuntimeFolder runtime;
  GeneratedSkin skin;
  KnownPeople people;
  ChatWindowsForMainWindow windows;
  ChatDlgSetup setup;
  setup.peerId = kBob;
  setup.ownId = kAlice;
  CChatDlg* window = windows.Window(windows.CreateChatDlg(setup));
  ASSERT_NE(window, nullptr);
  for (int state = 0; state <= 5; ++state) {
    SCOPED_TRACE(state);
    window->ShowRemoteAssistPanel(state);
    auto* page = dynamic_cast<AssistPanelPage*>(window->AssistPanel());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(AssistPanelPage::StateText(state, QStringLiteral("bob")).contains(QStringLiteral("bob")), true);
    SaveScreenshot(window->grab().toImage(), QStringLiteral("ChatDlg-assist-state%1").arg(state));
  }
  window->CloseRemoteAssistPanel();
  window->CloseChatWindow(true);
}

}  // namespace
