// The remote assistance of a conversation window alone over a plain window: the panel in each
// state with its stop key and the computer's one-session lock, what closing the panel lets go,
// the viewer and the served session, and the time-out of a request.

#include <gtest/gtest.h>

#include <QPointer>

#include "ChatRemoteAssist.h"
#include "FakeCallPanels.h"
#include "NamedMutex.h"
#include "RemoteAssistLocks.h"
#include "ScopedRuntimeFolder.h"

namespace {

class ChatRemoteAssistTest : public ::testing::Test {
 protected:
  ScopedRuntimeFolder m_runtime;
  FakeCallPanels m_panels;
  QWidget m_window;
  ChatRemoteAssist m_assist{m_window};
};

TEST_F(ChatRemoteAssistTest, EachStateShowsItsButtonsWithTheStopKeyAndTheLockItNeeds) {
  struct Case {
    int state;
    bool available;
    bool stopKey;
    bool lock;
  };
  const Case cases[] = {
      {0, true, false, false}, {1, true, false, false}, {2, true, false, false},
      {3, true, false, false}, {4, true, false, true},  {4, false, false, true},
      {5, true, true, true},   {5, false, false, true},
  };
  for (const Case& c : cases) {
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
    QStringList expected;
    if (c.stopKey) expected << QStringLiteral("register Shift+Esc");
    expected << QStringLiteral("lay out state %1").arg(c.state);
    EXPECT_EQ(m_panels.calls, expected);
    EXPECT_EQ(m_assist.HoldsLock(), c.lock);
    EXPECT_EQ(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName), c.lock);
    EXPECT_TRUE(m_assist.ClosePanel());
    EXPECT_FALSE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
  }
}

TEST_F(ChatRemoteAssistTest, ClosingLetsGoOfTheKeyTheServedSessionAndTheLock) {
  ASSERT_TRUE(m_assist.MakePanel(CallPanelHost{}, 7, 9, QString()));
  ASSERT_TRUE(m_assist.MakeHelperSession());
  m_assist.SetPanelState(5, true);
  m_assist.HelperSession()->Start(42);
  m_assist.ArmTimeout(1000);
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
  EXPECT_EQ(m_assist.TimeoutRest(1000), std::nullopt);
  // Nothing is left to let go.
  m_panels.calls.clear();
  EXPECT_FALSE(m_assist.ClosePanel());
  EXPECT_TRUE(m_panels.calls.isEmpty());
}

TEST_F(ChatRemoteAssistTest, AStopKeyAlreadyGoneIsNotLetGoAgain) {
  ASSERT_TRUE(m_assist.MakePanel(CallPanelHost{}, 7, 9, QString()));
  m_assist.SetPanelState(5, true);
  m_assist.Panel()->UnregisterStopHotKey();
  m_panels.calls.clear();
  EXPECT_TRUE(m_assist.ClosePanel());
  EXPECT_TRUE(m_panels.calls.isEmpty());
}

TEST_F(ChatRemoteAssistTest, TheLockOfAnotherWindowIsNotTaken) {
  const std::unique_ptr<NamedMutex> other = NamedMutex::TryAcquire(RemoteAssistLocks::kSessionName);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(m_assist.TakeLock());
  ASSERT_TRUE(m_assist.MakePanel(CallPanelHost{}, 7, 9, QString()));
  m_assist.SetPanelState(4, true);
  EXPECT_FALSE(m_assist.HoldsLock());
  EXPECT_TRUE(m_assist.ClosePanel());
  // Closing lets go of nothing it did not hold.
  EXPECT_TRUE(NamedMutex::IsHeld(RemoteAssistLocks::kSessionName));
}

TEST_F(ChatRemoteAssistTest, TheLockIsTakenOnceAndLetGoOnce) {
  EXPECT_TRUE(m_assist.TakeLock());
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
  ASSERT_TRUE(m_assist.MakeHelperSession());
  EXPECT_EQ(m_panels.calls, QStringList{QStringLiteral("stop serving")});
  EXPECT_FALSE(m_assist.HelperSession()->Stopped());

  ASSERT_NE(m_assist.MakeViewer(), nullptr);
  m_panels.calls.clear();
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
  EXPECT_EQ(m_assist.TimeoutRest(180'999), 1u);
  EXPECT_EQ(m_assist.TimeoutRest(181'000), 0u);
  EXPECT_EQ(m_assist.TimeoutRest(500'000), 0u);
  m_assist.DisarmTimeout();
  EXPECT_EQ(m_assist.TimeoutRest(500'000), std::nullopt);
}

}  // namespace
