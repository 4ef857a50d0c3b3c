// Conversation windows following presence: the new state of a waiting file item of a window
// never shown, by who went offline and whether the user is signed in; the shake and
// remote-assistance buttons of a shown window; a remote assistance ended by its side going
// offline; the one participant row of a group window that moves, as the main window's refresh
// passes the changes on (ChatRefreshCalls).

#include "ChatCallFixture.h"
#include "ChatCalls.h"
#include "ChatElementIds.h"
#include "ChatFileCards.h"
#include "ChatFiles.h"
#include "ChatFrame.h"
#include "ChatMemberTree.h"
#include "ChatPeople.h"
#include "ChatPresence.h"
#include "ChatRemoteAssist.h"
#include "FileTransferItem.h"
#include "contactviews/trees/UserList.h"
#include "contactviews/trees/UserRowLayout.h"

namespace {

using namespace FileItemState;
using ChatElement::kRemoteAssist;
using ChatElement::kShake;

// Table test of the rule alone, with no window. A running item ends as cancelled and an offered
// one as refused, and the ending names the side that left. Items already in an end state (done,
// failed, refused) keep it, whoever goes offline.
TEST(WaitingFileItemState, ByWhoWentOfflineAndSignIn) {
  struct Case {
    int state;
    bool user;      // the user himself went offline
    bool signedIn;  // the user is still signed in
    int next;
  };
  // The signed-in flag decides in one pair only: when the partner goes offline, an offered item
  // becomes kRefusedByPeer while the user is signed in, but kRefusedByUser once he is signed out
  // too. A running item gives kCancelledByPeer either way.
  const Case cases[] = {
      {kRunning, true, false, kCancelledByUser},
      {kOffered, true, false, kRefusedByUser},
      {kRunning, false, true, kCancelledByPeer},
      {kRunning, false, false, kCancelledByPeer},
      {kOffered, false, true, kRefusedByPeer},
      {kOffered, false, false, kRefusedByUser},
      {kDone, false, true, kDone},
      {kFailed, true, false, kFailed},
      {kRefusedByPeer, false, false, kRefusedByPeer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << c.user << c.signedIn);
    EXPECT_EQ(StateAfterOffline(c.state, c.user, c.signedIn), c.next);
  }
}

class ChatPresenceTest : public ChatCallFixture {};

// Runs the same rule through a window: the records are changed first and the window is then told
// whose presence changed. The call carries only the contact's id, so the new state has to be in
// the records before it.
TEST_F(ChatPresenceTest, HiddenWindowEndsTheItemsOfAPartnerWhoWentOffline) {
  struct Case {
    bool userOnline;
    int state;
    int next;
  };
  // The middle case has both sides offline, so the offered item counts as refused by the user
  // although the notice is about Bob.
  const Case cases[] = {{true, kOffered, kRefusedByPeer},
                        {false, kOffered, kRefusedByUser},
                        {true, kRunning, kCancelledByPeer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.userOnline << c.state);
    CChatDlg* window = Open(kBob, true);
    ASSERT_NE(window, nullptr);
    // Item 0 comes from Bob, the window's peer, and item 1 from Dave, so one notice about Bob can
    // be checked for what it ends and for what it must leave alone.
    window->Files().FileCards().AddIncomingFileItem(41, QStringLiteral("a.txt"), 10, kBob, kAlice,
                                                    false, false);
    window->Files().FileCards().AddIncomingFileItem(42, QStringLiteral("b.txt"), 10, kDave, kAlice,
                                                    false, false);
    ASSERT_EQ(window->Files().FileCards().PendingFileItems().size(), 2u);
    // The list hands its items out as const. Writing the state directly gives a running item
    // without a real transfer; for the kOffered cases the write changes nothing, as a new item
    // starts in that state.
    const_cast<FileTransferItem&>(*window->Files().FileCards().PendingFileItems()[0]).state =
        c.state;
    // Still online: nothing changes.
    window->People().Presence().OnContactPresenceChanged(kBob);
    EXPECT_EQ(window->Files().FileCards().PendingFileItems()[0]->state, c.state);
    m_people.Person(kBob).m_nState = 0;
    m_people.OwnRecord().m_nState = c.userOnline ? 2 : 0;
    m_windows.ApplyPeerPresence(window->GetSafeHwnd(), kBob);
    EXPECT_EQ(window->Files().FileCards().PendingFileItems()[0]->state, c.next);
    EXPECT_EQ(window->Files().FileCards().PendingFileItems()[0]->live, 0);
    // Another contact's item is not the peer's.
    EXPECT_EQ(window->Files().FileCards().PendingFileItems()[1]->state, kOffered);
    EXPECT_EQ(window->Files().FileCards().PendingFileItems()[1]->live, 1);
    // The records outlive the loop turn. Without putting both back to 2, the next case would fail
    // its check that a notice about an online contact changes nothing.
    m_people.Person(kBob).m_nState = 2;
    m_people.OwnRecord().m_nState = 2;
    window->CloseChatWindow(true);
  }
}

// The notice names the user's own id here. The first one arrives while his record still says
// online and must leave the item offered, so the record decides and not the arrival of a notice.
TEST_F(ChatPresenceTest, UserSignedOutEndsTheItemsOfAHiddenWindowOnlyWhenSignedOut) {
  CChatDlg* window = Open(kBob, true);
  ASSERT_NE(window, nullptr);
  window->Files().FileCards().AddIncomingFileItem(41, QStringLiteral("a.txt"), 10, kBob, kAlice,
                                                  false, false);
  window->People().Presence().OnContactPresenceChanged(kAlice);
  EXPECT_EQ(window->Files().FileCards().PendingFileItems()[0]->state, kOffered);
  m_people.OwnRecord().m_nState = 0;
  window->People().Presence().OnContactPresenceChanged(kAlice);
  EXPECT_EQ(window->Files().FileCards().PendingFileItems()[0]->state, kRefusedByUser);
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
  // Shake needs only the peer to be online, assistance needs both sides. State 1 counts as online
  // like 2, so {1, 2} enables both, while {2, 0} keeps shake and turns assistance off.
  const Step steps[] = {{2, 2, true, true},
                        {0, 2, false, false},
                        {1, 2, true, true},
                        {2, 0, true, false},
                        {2, 2, true, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.peer << step.own);
    m_people.Person(kBob).m_nState = step.peer;
    m_people.OwnRecord().m_nState = step.own;
    // The notice names the user only in the step where he is offline. In the last step he is back
    // at 2 but the notice is about Bob, so the assistance button must be worked out from both
    // records, whoever is named.
    window->People().Presence().OnContactPresenceChanged(step.own == 0 ? kAlice : kBob);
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
    window->Calls().RemoteAssist().ShowRemoteAssistPanel(3);
    window->Calls().RemoteAssist().StartRemoteAssistSession();
    // The session must really have a viewer here, or the later check that it is gone would prove
    // nothing.
    ASSERT_NE(window->Calls().RemoteAssist().Viewer(), nullptr);
    // While both are online the session stays and the button stays off.
    window->People().Presence().OnContactPresenceChanged(kBob);
    EXPECT_NE(window->Calls().RemoteAssist().AssistPanel(), nullptr);
    EXPECT_FALSE(window->Element(kRemoteAssist)->m_bEnabled);
    if (c.peerLeaves)
      m_people.Person(kBob).m_nState = 0;
    else
      m_people.OwnRecord().m_nState = 0;
    // Drops the calls recorded while the session was set up, so that the check below sees only
    // those made by ending it.
    TakeCalls();
    m_windows.ApplyPeerPresence(window->GetSafeHwnd(), c.peerLeaves ? kBob : kAlice);
    EXPECT_EQ(window->Calls().RemoteAssist().AssistPanel(), nullptr);
    EXPECT_EQ(window->Calls().RemoteAssist().Viewer(), nullptr);
    EXPECT_TRUE(ViewText(window).endsWith(c.line));
    EXPECT_TRUE(TakeCalls().contains(QStringLiteral("close the viewer's sub-windows")));
    EXPECT_FALSE(window->Calls().RemoteAssist().HoldsLock());
    EXPECT_FALSE(window->Element(kRemoteAssist)->m_bEnabled);
    // Assistance is off in both cases, but shake follows the peer alone: it stays on when it was
    // the user who left.
    EXPECT_EQ(window->Element(kShake)->m_bEnabled, !c.peerLeaves);
    // No answer goes to the server.
    EXPECT_TRUE(Sent().empty());
    m_people.Person(kBob).m_nState = 2;
    m_people.OwnRecord().m_nState = 2;
    window->CloseChatWindow(true);
  }
}

// Where the window shows the avatar of a participant's row.
QRect AvatarOf(CChatDlg* window, std::int32_t id) {
  CUserList* list = window->People().MemberList();
  const HTREEITEM item = window->People().MemberTree()->ItemOf(id);
  RowGeometry geometry;
  // A row without geometry gives an empty rectangle, in which ColouredPixels finds nothing, so a
  // check for more than 20 pixels fails on it.
  if (!list->GetRowGeometry(item, &geometry)) return {};
  const PersonRowLayout layout =
      LayOutPersonRow(*list->GetItemContact(item), list->GetItemText(item), geometry,
                      list->RowOptions(), QFontMetrics(list->font()));
  // The layout is in the list viewport's coordinates, while the picture it is used on is of the
  // whole window, hence the mapping.
  return layout.avatar.translated(list->viewport()->mapTo(window, QPoint(0, 0)));
}

// Pixels of clear colour in the area (a grey avatar has none).
int ColouredPixels(const QImage& image, const QRect& area) {
  // Saturation runs from 0 to 255 and is 0 for pure grey; the limit of 80 also leaves out faintly
  // tinted pixels. QRect's bottom and right lie inside the area, so both loops include them.
  int coloured = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      coloured += image.pixelColor(x, y).hsvSaturation() > 80 ? 1 : 0;
  return coloured;
}

// Walks the top-level rows only, in the order shown. Each of them must have a contact record, as
// it is read without a check.
std::vector<std::int32_t> RowOrder(CChatDlg* window) {
  std::vector<std::int32_t> ids;
  const CUserList* list = window->People().MemberList();
  for (HTREEITEM item = list->GetRootItem(); item != HTREEITEM{};
       item = list->GetNextSiblingItem(item))
    ids.push_back(list->GetItemContact(item)->m_nId);
  return ids;
}

TEST_F(ChatPresenceTest, AGroupWindowMovesTheOneRowOfAMemberWhosePresenceChanged) {
  CChatDlg* window = OpenMulti({kBob, kCarol, kDave, kErin});
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  const ChatMemberTree& tree = *window->People().MemberTree();
  // Rows stand by presence: Bob, Dave and Alice online, then Carol away, then Erin offline, which
  // matches the 3, 1 and 1 of the caption.
  EXPECT_EQ(RowOrder(window), (std::vector<std::int32_t>{kBob, kDave, kAlice, kCarol, kErin}));
  EXPECT_EQ(window->Frame().Caption().status, QStringLiteral("[在线:3 离开:1 离线:1]"));
  // Keeps each person's item handle and record address from before the changes. Comparing them
  // later tells a moved row from a list that was emptied and filled again, which could show the
  // same order.
  std::map<std::int32_t, std::pair<HTREEITEM, const ContactInfo*>> rows;
  for (const std::int32_t id : {kAlice, kBob, kCarol, kDave, kErin})
    rows[id] = {tree.ItemOf(id), tree.Find(id)};
  EXPECT_GT(ColouredPixels(Grab(window), AvatarOf(window, kBob)), 20);
  // Read after the first grab, so layout work done for that picture is already in the count.
  const int layouts = window->People().MemberList()->Items().RowLayouts();
  struct Step {
    int bob;
    std::vector<std::int32_t> order;
    const char* status;
  };
  // Each step starts from the order the last one left, and Bob's row moves only as far as his
  // state requires. Offline, he passes Carol and stops before Erin; away, he already stands
  // correctly and stays; online again, he passes Carol only and so ends behind Alice, not in his
  // first place.
  const Step steps[] = {
      {0, {kDave, kAlice, kCarol, kBob, kErin}, "[在线:2 离开:1 离线:2]"},
      {1, {kDave, kAlice, kCarol, kBob, kErin}, "[在线:2 离开:2 离线:1]"},
      {2, {kDave, kAlice, kBob, kCarol, kErin}, "[在线:3 离开:1 离线:1]"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.bob);
    m_people.Person(kBob).m_nState = step.bob;
    m_windows.ApplyPeerPresence(window->GetSafeHwnd(), kBob);
    EXPECT_EQ(RowOrder(window), step.order);
    EXPECT_EQ(window->Frame().Caption().status, QString::fromUtf8(step.status));
    // Every person keeps the item and record shown before; the rows were not laid out anew.
    for (const auto& [id, row] : rows) {
      EXPECT_EQ(tree.ItemOf(id), row.first) << id;
      EXPECT_EQ(tree.Find(id), row.second) << id;
    }
    EXPECT_EQ(window->People().MemberList()->Items().RowLayouts(), layouts);
    const QImage shot = Grab(window);
    if (step.bob == 0) {
      SaveScreenshot(shot, QStringLiteral("ChatDlg-multi-person-member-offline"));
      EXPECT_EQ(ColouredPixels(shot, AvatarOf(window, kBob)), 0);
    } else {
      EXPECT_GT(ColouredPixels(shot, AvatarOf(window, kBob)), 20);
    }
    // Dave stays online throughout, so his avatar is the control: the colour may go from Bob's row
    // only.
    EXPECT_GT(ColouredPixels(shot, AvatarOf(window, kDave)), 20);
  }
}

}  // namespace
