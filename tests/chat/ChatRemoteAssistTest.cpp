// The remote assistance of a conversation window alone over a plain window: the panel in each
// state with its stop key and the computer's one-session lock, what closing the panel lets go,
// the viewer and the served session, the time-out of a request, the refusals of a request, and
// the window's page and button following the panel.

#include <gtest/gtest.h>

#include <QPointer>

#include "ChatConversation.h"
#include "ChatRemoteAssist.h"
#include "ChatTimerIds.h"
#include "FakeCallPanels.h"
#include "KnownPeople.h"
#include "NamedMutex.h"
#include "QueuedRequests.h"
#include "RemoteAssistLocks.h"
#include "ScopedRuntimeFolder.h"
#include "SignInValues.h"
#include "SignedInAccount.h"
#include "Wnd.h"

namespace {

// Drives the part without a real conversation window. What it asks of the window lands in m_asked,
// and what its panels and sessions do lands in m_panels.calls, so a test can compare each side's
// order exactly.
class ChatRemoteAssistTest : public ::testing::Test {
 protected:
  // The sign-in code and the request queue outlive a single test, so both are set to a known start
  // here: code 1 lets requests through, and draining the queue drops what an earlier test left.
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    m_chat.SetPeer(kBob);
    m_chat.State().created = true;
    LoginResultCode.store(1);
    TakeQueuedRequests();
  }
  void TearDown() override {
    LoginResultCode.store(0);
    TakeQueuedRequests();
  }

  SignedInAccount m_account;
  KnownPeople m_people;
  ScopedRuntimeFolder m_runtime;
  FakeCallPanels m_panels;
  CWnd m_window;
  // Members are destroyed in reverse order, so m_assist, declared last, goes while the window, the
  // conversation and the m_asked list its callbacks write to still exist.
  ChatConversation m_chat{ChatKind::OneToOne, kAlice};
  // What the part asked of the window, in order.
  QStringList m_asked;
  // The callbacks read these two flags at each call, so a test may change them after m_assist is
  // built.
  bool m_signedIn = true;
  bool m_barred = false;
  // Texts are trimmed before they are recorded, so the expectations don't depend on surrounding
  // line breaks or spaces.
  ChatRemoteAssist m_assist{
      m_window, m_chat,
      ChatRemoteAssist::WindowCalls{
          [this](const QString& text) { m_asked << QStringLiteral("notice ") + text.trimmed(); },
          [this](const QString& line) { m_asked << QStringLiteral("line ") + line.trimmed(); },
          [this] { return m_barred; }, [this] { return m_signedIn; },
          [this] { m_asked << QStringLiteral("show"); },
          [this] { m_asked << QStringLiteral("page"); },
          [this] { m_asked << QStringLiteral("tabs"); }, [] { return QRect(0, 0, 50, 40); },
          [this](bool enabled) {
            m_asked << (enabled ? QStringLiteral("button on") : QStringLiteral("button off"));
          },
          [] { return CallPanelHost{}; }}};
};

TEST_F(ChatRemoteAssistTest, EachStateShowsItsButtonsWithTheStopKeyAndTheLockItNeeds) {
  struct Case {
    int state;
    bool available;
    bool stopKey;
    bool lock;
  };
  // States 4 and 5 need the lock whether or not the session is available; the stop key needs both
  // state 5 and an available session. So {5, false} holds the lock but registers no key.
  const Case cases[] = {
      {0, true, false, false}, {1, true, false, false}, {2, true, false, false},
      {3, true, false, false}, {4, true, false, true},  {4, false, false, true},
      {5, true, true, true},   {5, false, false, true},
  };
  for (const Case& c : cases) {
    // Gives each row its own number: state 4 traces as 41 when available and 40 when not.
    SCOPED_TRACE(c.state * 10 + c.available);
    ASSERT_TRUE(m_assist.MakePanel(CallPanelHost{}, 7, 9, QStringLiteral("bob")));
    m_panels.calls.clear();
    m_assist.SetPanelState(c.state, c.available);
    ASSERT_NE(m_assist.Panel(), nullptr);
    EXPECT_EQ(m_assist.PanelState(), c.state);
    EXPECT_EQ(m_assist.Panel()->fields.peerId, 9);
    EXPECT_EQ(m_assist.Panel()->fields.peerName, QStringLiteral("bob"));
    EXPECT_EQ(m_assist.Panel()->fields.sessionAvailable, c.available);
    EXPECT_EQ(m_assist.Page(), m_assist.Panel()->Widget());
    EXPECT_EQ(m_assist.Page()->parentWidget(), &m_window);
    // The key must be registered before the panel is laid out: {5, true} expects "register
    // Shift+Esc" and then "lay out state 5", the other rows the layout alone.
    QStringList expected;
    if (c.stopKey) expected << QStringLiteral("register Shift+Esc");
    expected << QStringLiteral("lay out state %1").arg(c.state);
    EXPECT_EQ(m_panels.calls, expected);
    EXPECT_EQ(m_assist.HoldsLock(), c.lock);
    // Asks for the mutex by name as well, so the part's own answer is checked against what another
    // window would find.
    EXPECT_EQ(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName), c.lock);
    // Each row must end with the lock free, or the next row would start with it already held.
    EXPECT_TRUE(m_assist.ClosePanel());
    EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
  }
}

TEST_F(ChatRemoteAssistTest, ClosingLetsGoOfTheKeyTheServedSessionAndTheLock) {
  ASSERT_TRUE(m_assist.MakePanel(CallPanelHost{}, 7, 9, QString()));
  ASSERT_TRUE(m_assist.MakeHelperSession());
  m_assist.SetPanelState(5, true);
  // The session has to be running for closing to have something to stop, which the "stop serving"
  // entry below shows.
  m_assist.HelperSession()->Start(42);
  m_assist.ArmTimeout(1000);
  // A QPointer turns null when its widget is destroyed, so it tells a deleted page from one merely
  // hidden or forgotten.
  const QPointer<QWidget> page = m_assist.Page();
  m_panels.calls.clear();
  EXPECT_TRUE(m_assist.ClosePanel());
  EXPECT_EQ(m_panels.calls,
            (QStringList{QStringLiteral("unregister Shift+Esc"), QStringLiteral("stop serving")}));
  EXPECT_TRUE(page.isNull());
  EXPECT_EQ(m_assist.Panel(), nullptr);
  EXPECT_EQ(m_assist.Page(), nullptr);
  EXPECT_EQ(m_assist.PanelState(), -1);
  EXPECT_EQ(m_assist.HelperSession(), nullptr);
  EXPECT_FALSE(m_assist.HoldsLock());
  // An empty result means no time-out is armed, unlike 0, which means it has run out.
  EXPECT_EQ(m_assist.TimeoutRest(1000), std::nullopt);
  // Nothing is left to let go.
  m_panels.calls.clear();
  EXPECT_FALSE(m_assist.ClosePanel());
  EXPECT_TRUE(m_panels.calls.isEmpty());
}

TEST_F(ChatRemoteAssistTest, AStopKeyAlreadyGoneIsNotLetGoAgain) {
  ASSERT_TRUE(m_assist.MakePanel(CallPanelHost{}, 7, 9, QString()));
  m_assist.SetPanelState(5, true);
  // The key is dropped on the panel itself, behind the part's back; closing must notice that and
  // not unregister it a second time.
  m_assist.Panel()->UnregisterStopHotKey();
  m_panels.calls.clear();
  EXPECT_TRUE(m_assist.ClosePanel());
  EXPECT_TRUE(m_panels.calls.isEmpty());
}

TEST_F(ChatRemoteAssistTest, TheLockOfAnotherWindowIsNotTaken) {
  // This handle plays the other window and must live to the end of the test, since the last check
  // expects the name to be still held.
  const std::unique_ptr<NamedMutex> other = NamedMutex::TryAcquire(RemoteAssistLocks::kSessionName);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(m_assist.TakeLock());
  ASSERT_TRUE(m_assist.MakePanel(CallPanelHost{}, 7, 9, QString()));
  // State 4 wants the lock, but failing to get it doesn't remove the panel, so the close below
  // still returns true.
  m_assist.SetPanelState(4, true);
  EXPECT_FALSE(m_assist.HoldsLock());
  EXPECT_TRUE(m_assist.ClosePanel());
  // Closing lets go of nothing it did not hold.
  EXPECT_TRUE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
}

TEST_F(ChatRemoteAssistTest, TheLockIsTakenOnceAndLetGoOnce) {
  EXPECT_TRUE(m_assist.TakeLock());
  // Taking a lock already held succeeds without counting: the single release below frees it.
  EXPECT_TRUE(m_assist.TakeLock());
  EXPECT_TRUE(m_assist.HoldsLock());
  EXPECT_TRUE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
  m_assist.ReleaseLock();
  EXPECT_FALSE(m_assist.HoldsLock());
  EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
}

TEST_F(ChatRemoteAssistTest, ANewServedSessionStopsTheRunningOneAndTheViewerEndsOnce) {
  ASSERT_TRUE(m_assist.MakeHelperSession());
  m_assist.HelperSession()->Start(1);
  m_panels.calls.clear();
  // Making a second session stops the running one first and leaves the new one unstopped.
  ASSERT_TRUE(m_assist.MakeHelperSession());
  EXPECT_EQ(m_panels.calls, QStringList{QStringLiteral("stop serving")});
  EXPECT_FALSE(m_assist.HelperSession()->Stopped());

  ASSERT_NE(m_assist.MakeViewer(), nullptr);
  m_panels.calls.clear();
  // The order matters: sub-windows close first, the peer is told while the viewer still exists,
  // and destruction comes last.
  m_assist.EndViewer(true);
  EXPECT_EQ(m_panels.calls, (QStringList{QStringLiteral("close the viewer's sub-windows"),
                                         QStringLiteral("end the viewer session telling the peer"),
                                         QStringLiteral("destroy the viewer")}));
  EXPECT_EQ(m_assist.Viewer(), nullptr);
  m_panels.calls.clear();
  m_assist.EndViewer(false);
  EXPECT_TRUE(m_panels.calls.isEmpty());
}

TEST_F(ChatRemoteAssistTest, WithoutTheLibrariesNoSessionIsMade) {
  m_panels.noCallLibraries = true;
  EXPECT_FALSE(m_assist.MakeHelperSession());
  EXPECT_EQ(m_assist.MakeViewer(), nullptr);
  EXPECT_EQ(m_assist.HelperSession(), nullptr);
  EXPECT_EQ(m_assist.Viewer(), nullptr);
}

TEST_F(ChatRemoteAssistTest, TheTimeOutWaitsThreeMinutesFromTheRequest) {
  EXPECT_EQ(m_assist.TimeoutRest(0), std::nullopt);
  m_assist.ArmTimeout(1000);
  EXPECT_EQ(m_assist.TimeoutRest(1000), ChatRemoteAssist::kTimeoutMs);
  // Armed at 1000 with a limit of 180000 ms, the time-out falls due at 181000, so at 180999 there
  // is 1 ms left. Later times stay at 0 instead of going below it.
  EXPECT_EQ(m_assist.TimeoutRest(180'999), 1u);
  EXPECT_EQ(m_assist.TimeoutRest(181'000), 0u);
  EXPECT_EQ(m_assist.TimeoutRest(500'000), 0u);
  m_assist.DisarmTimeout();
  EXPECT_EQ(m_assist.TimeoutRest(500'000), std::nullopt);
}

TEST_F(ChatRemoteAssistTest, ARequestRefusedBeforeItIsSentLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::int32_t signInCode;
    bool signedIn;
    bool barred;
    QStringList asked;
  };
  // Each row trips just one condition, so a notice can be tied to its cause.
  const Case cases[] = {
      {"sending disabled",
       4,
       true,
       false,
       {QStringLiteral("notice 您的帐号发送功能被禁用，如有疑问，请联系管理员！")}},
      {"signed out", 1, false, false, {QStringLiteral("notice 您还未登录！")}},
      // The window told the barred receivers itself.
      {"barred", 1, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_asked.clear();
    LoginResultCode.store(c.signInCode);
    m_signedIn = c.signedIn;
    m_barred = c.barred;
    m_assist.RequestRemoteControl();
    EXPECT_EQ(m_asked, c.asked);
    EXPECT_EQ(m_assist.AssistPanel(), nullptr);
    EXPECT_FALSE(m_assist.HoldsLock());
    EXPECT_FALSE(m_window.HasTimer(ChatTimer::kAssistTimeout));
    EXPECT_TRUE(TakeQueuedRequests().empty());
  }
}

TEST_F(ChatRemoteAssistTest, TheWindowsPageAndButtonFollowThePanel) {
  m_assist.InviteRemoteAssist();
  ASSERT_NE(m_assist.AssistPanel(), nullptr);
  EXPECT_EQ(m_assist.RemoteAssistPanelState(), 2);
  EXPECT_TRUE(m_window.HasTimer(ChatTimer::kAssistTimeout));
  ASSERT_EQ(m_asked.size(), 3);
  // Only the start and the end of the line are compared, so whatever stands between them is left
  // open.
  EXPECT_TRUE(m_asked[0].startsWith(QStringLiteral("line ")));
  EXPECT_TRUE(m_asked[0].endsWith(QStringLiteral("您发起了一次远程协助邀请")));
  EXPECT_EQ(m_asked.mid(1), (QStringList{QStringLiteral("page"), QStringLiteral("button off")}));
  // Also empties the queue, so that the later check sees only what cancelling sends.
  EXPECT_EQ(TakeQueuedRequests().size(), 1u);

  // Cancelling tells the peer (reply code 0), writes the notice and gives the page back.
  m_asked.clear();
  m_assist.CancelByUser();
  EXPECT_EQ(m_assist.AssistPanel(), nullptr);
  EXPECT_FALSE(m_window.HasTimer(ChatTimer::kAssistTimeout));
  EXPECT_FALSE(m_assist.HoldsLock());
  ASSERT_EQ(m_asked.size(), 3);
  EXPECT_TRUE(m_asked[0].endsWith(QStringLiteral("您取消了本次远程协助")));
  EXPECT_EQ(m_asked.mid(1), (QStringList{QStringLiteral("button on"), QStringLiteral("tabs")}));
  const std::vector<QueuedRequest> sent = TakeQueuedRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_REMOTE_ASSIST_REPLY);
  // The reply code is read as a big-endian 32-bit number at byte 16 of the body.
  EXPECT_EQ(LoadU32BE(sent[0].body.data() + 16), 0u);

  // Closing without a panel leaves the button and the tabs as they are.
  m_asked.clear();
  m_assist.CloseRemoteAssistPanel();
  EXPECT_TRUE(m_asked.isEmpty());
}

}  // namespace
