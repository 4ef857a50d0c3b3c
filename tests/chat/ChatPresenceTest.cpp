// Conversation windows following presence: the new state of a waiting file item of a window
// never shown, by who went offline and whether the user is signed in; the shake and
// remote-assistance buttons of a shown window; a remote assistance ended by its side going
// offline, as the main window's refresh passes the changes on (ChatRefreshCalls).

#include "ChatCallFixture.h"
#include "ChatElementIds.h"
#include "FileTransferItem.h"

namespace {

using namespace FileItemState;
using ChatElement::kRemoteAssist;
using ChatElement::kShake;

TEST(WaitingFileItemState, ByWhoWentOfflineAndSignIn) {
  struct Case {
    int state;
    bool user;      // the user himself went offline
    bool signedIn;  // the user is still signed in
    int next;
  };
  const Case cases[] = {
      {kRunning, true, false, kCancelledByUser},  {kOffered, true, false, kRefusedByUser},
      {kRunning, false, true, kCancelledByPeer},  {kRunning, false, false, kCancelledByPeer},
      {kOffered, false, true, kRefusedByPeer},    {kOffered, false, false, kRefusedByUser},
      {kDone, false, true, kDone},                {kFailed, true, false, kFailed},
      {kRefusedByPeer, false, false, kRefusedByPeer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << c.user << c.signedIn);
    EXPECT_EQ(StateAfterOffline(c.state, c.user, c.signedIn), c.next);
  }
}

class ChatPresenceTest : public ChatCallFixture {};

TEST_F(ChatPresenceTest, HiddenWindowEndsTheItemsOfAPartnerWhoWentOffline) {
  struct Case {
    bool userOnline;
    int state;
    int next;
  };
  const Case cases[] = {{true, kOffered, kRefusedByPeer},
                        {false, kOffered, kRefusedByUser},
                        {true, kRunning, kCancelledByPeer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.userOnline << c.state);
    CChatDlg* window = Open(kBob, true);
    ASSERT_NE(window, nullptr);
    window->AddIncomingFileItem(41, QStringLiteral("a.txt"), 10, kBob, kAlice, false, false);
    window->AddIncomingFileItem(42, QStringLiteral("b.txt"), 10, kDave, kAlice, false, false);
    ASSERT_EQ(window->PendingFileItems().size(), 2u);
    const_cast<FileTransferItem&>(*window->PendingFileItems()[0]).state = c.state;
    // Still online: nothing changes.
    window->OnContactPresenceChanged(kBob);
    EXPECT_EQ(window->PendingFileItems()[0]->state, c.state);
    m_people.Person(kBob).m_nState = 0;
    m_people.OwnRecord().m_nState = c.userOnline ? 2 : 0;
    m_windows.ApplyPeerPresence(window->GetSafeHwnd(), kBob);
    EXPECT_EQ(window->PendingFileItems()[0]->state, c.next);
    EXPECT_EQ(window->PendingFileItems()[0]->live, 0);
    // Another contact's item is not the peer's.
    EXPECT_EQ(window->PendingFileItems()[1]->state, kOffered);
    EXPECT_EQ(window->PendingFileItems()[1]->live, 1);
    m_people.Person(kBob).m_nState = 2;
    m_people.OwnRecord().m_nState = 2;
    window->CloseChatWindow(true);
  }
}

TEST_F(ChatPresenceTest, UserSignedOutEndsTheItemsOfAHiddenWindowOnlyWhenSignedOut) {
  CChatDlg* window = Open(kBob, true);
  ASSERT_NE(window, nullptr);
  window->AddIncomingFileItem(41, QStringLiteral("a.txt"), 10, kBob, kAlice, false, false);
  window->OnContactPresenceChanged(kAlice);
  EXPECT_EQ(window->PendingFileItems()[0]->state, kOffered);
  m_people.OwnRecord().m_nState = 0;
  window->OnContactPresenceChanged(kAlice);
  EXPECT_EQ(window->PendingFileItems()[0]->state, kRefusedByUser);
}

TEST_F(ChatPresenceTest, ShakeAndAssistanceButtonsFollowThePeer) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  struct Step {
    int peer;
    int own;
    bool shake;
    bool assist;
  };
  const Step steps[] = {{2, 2, true, true}, {0, 2, false, false}, {1, 2, true, true},
                        {2, 0, true, false}, {2, 2, true, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.peer << step.own);
    m_people.Person(kBob).m_nState = step.peer;
    m_people.OwnRecord().m_nState = step.own;
    window->OnContactPresenceChanged(step.own == 0 ? kAlice : kBob);
    EXPECT_EQ(window->Element(kShake)->m_bEnabled, step.shake);
    EXPECT_EQ(window->Element(kRemoteAssist)->m_bEnabled, step.assist);
  }
  // A window opened for an offline peer starts with both off.
  CChatDlg* erin = Open(kErin);
  ASSERT_NE(erin, nullptr);
  EXPECT_FALSE(erin->Element(kShake)->m_bEnabled);
  EXPECT_FALSE(erin->Element(kRemoteAssist)->m_bEnabled);
}

TEST_F(ChatPresenceTest, AssistanceEndsWhenItsSideGoesOffline) {
  struct Case {
    bool peerLeaves;
    QString line;
  };
  const Case cases[] = {{true, QStringLiteral("对方结束了本次远程协助")},
                        {false, QStringLiteral("您结束了本次远程协助")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peerLeaves);
    CChatDlg* window = Open(kBob);
    ASSERT_NE(window, nullptr);
    window->ShowRemoteAssistPanel(3);
    window->StartRemoteAssistSession();
    ASSERT_NE(window->AssistViewer(), nullptr);
    // While both are online the session stays and the button stays off.
    window->OnContactPresenceChanged(kBob);
    EXPECT_NE(window->AssistPanel(), nullptr);
    EXPECT_FALSE(window->Element(kRemoteAssist)->m_bEnabled);
    if (c.peerLeaves)
      m_people.Person(kBob).m_nState = 0;
    else
      m_people.OwnRecord().m_nState = 0;
    TakeCalls();
    m_windows.ApplyPeerPresence(window->GetSafeHwnd(), c.peerLeaves ? kBob : kAlice);
    EXPECT_EQ(window->AssistPanel(), nullptr);
    EXPECT_EQ(window->AssistViewer(), nullptr);
    EXPECT_TRUE(ViewText(window).endsWith(c.line));
    EXPECT_TRUE(TakeCalls().contains(QStringLiteral("close the viewer's sub-windows")));
    EXPECT_FALSE(window->HoldsAssistLock());
    EXPECT_FALSE(window->Element(kRemoteAssist)->m_bEnabled);
    EXPECT_EQ(window->Element(kShake)->m_bEnabled, !c.peerLeaves);
    // No answer goes to the server.
    EXPECT_TRUE(Sent().empty());
    m_people.Person(kBob).m_nState = 2;
    m_people.OwnRecord().m_nState = 2;
    window->CloseChatWindow(true);
  }
}

}  // namespace
