// The contact panes as the main window reaches them, over the contact model that takes the
// connection's messages: the friend answers reach the friends pane and the custom grouping
// of the organisation pane, the friend-group answers reach their group rows, the contact-group
// notice refills its pane, a visitor shown anew reaches the visitor pane, and the custom
// grouping's move and delete commands queue their requests; presence reaches the panes from the
// contact store.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactModel.h"
#include "ContactSettings.h"
#include "ContactViewsTestSupport.h"
#include "FriendGroupRecords.h"
#include "FriendPendingState.h"
#include "PaneTestSupport.h"
#include "QueuedRequests.h"
#include "UserFolders.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"
#include "contactviews/panes/FriendGroupList.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/VisitorList.h"

namespace {

constexpr std::int32_t kBob = 1002;
constexpr std::int32_t kCarol = 1003;
constexpr std::int32_t kDan = 1004;
constexpr std::int32_t kWorkGroup = 31;

// An answer copy with 32-bit big-endian fields at the offsets.
std::unique_ptr<PacketCopy> Answer(
    std::initializer_list<std::pair<std::size_t, std::uint32_t>> u32s, std::size_t size) {
  auto copy = std::make_unique<PacketCopy>();
  copy->bytes.assign(size, 0);
  for (const auto& [offset, value] : u32s)
    StoreU32BE(copy->bytes.data() + offset, value);
  return copy;
}

class MainWindowPanes : public PaneFixture {
 protected:
  MainWindowPanes() {
    SendQueue.Clear();
    AddContact({.id = kOwnId, .nickname = QStringLiteral("Me")});
    AddContact({.id = kBob, .nickname = QStringLiteral("Bob")});
    AddContact({.id = kCarol, .nickname = QStringLiteral("Carol")});
    AddContact({.id = kDan, .nickname = QStringLiteral("Dan")});
    Exec(
        QStringLiteral("INSERT INTO friend (friendid,domain,state,update_time) VALUES "
                       "(1002,'',1,5),(1003,'',1,5)"));
    Exec(
        QStringLiteral("INSERT INTO grouping (sid,pc_id,name,orderid,update_time) VALUES "
                       "(31,7,'Work',1,5)"));
    Exec(QStringLiteral("UPDATE contact SET groupingsid=31 WHERE id=1003"));
    CContactStore& store = m_model.Store();
    store.SetBuiltInAvatarCount(71);
    EXPECT_TRUE(store.Rebuild());
    store.LoadOwnContact(kOwnId);
    store.OwnRecord().m_nState = 2;
    ContactPaneCalls::Register(&m_panes);
  }
  ~MainWindowPanes() override {
    ContactPaneCalls::Register(nullptr);
    FriendPendingState::Instance().pendingMoves.clear();
    SendQueue.Clear();
  }

  CUserListDlg& Pane(int listType, int showType = 1) {
    ContactPaneSetup setup;
    setup.listType = listType;
    setup.orgDisplayMode = showType;
    m_owned.push_back(m_panes.CreatePane(setup, nullptr));
    auto* pane = dynamic_cast<CUserListDlg*>(m_owned.back().get());
    EXPECT_NE(pane, nullptr);
    pane->resize(280, 420);
    return *pane;
  }
  void Deliver(WPARAM subCode, PostedPayload payload) {
    EXPECT_TRUE(
        m_routes.Deliver(kMsgFriendGroupEvent, subCode, reinterpret_cast<LPARAM>(&payload)));
  }
  static QStringList Rows(CUserListDlg& pane) {
    ExpandAll(pane);
    return ShownRows(pane);
  }

  MessageRoutes m_routes;
  CContactModel m_model{m_routes};
  ContactPanesForMainWindow m_panes{m_model, std::make_unique<RecordingPaneHost>()};
  std::vector<std::unique_ptr<MainWindowPane>> m_owned;
};

}  // namespace

// Carol coming online moves her row before Bob's in the organisation pane, and so does Dan's
// in a presence list; the friends pane, whose rows keep their order, is left as it is; a pane
// the main window already deleted is passed over.
TEST_F(MainWindowPanes, PresenceFromTheStoreMovesTheRowsOfThePanesThatFollowIt) {
  CUserListDlg& organisation = Pane(0);
  CUserListDlg& friends = Pane(5);
  Pane(0);
  m_owned.back().reset();
  const auto rowOf = [](CUserListDlg& pane, const QString& name) {
    return Rows(pane).indexOf(QRegularExpression(QStringLiteral("^ *") + name + u'$'));
  };
  ASSERT_LT(rowOf(organisation, QStringLiteral("Bob")),
            rowOf(organisation, QStringLiteral("Carol")));

  m_model.Store().ApplyPresence(kCarol, 2, 0);
  EXPECT_GT(rowOf(organisation, QStringLiteral("Bob")),
            rowOf(organisation, QStringLiteral("Carol")));
  EXPECT_EQ(Rows(friends), (QStringList{"Bob", "Carol"}));

  // A presence list: the organisation pane compares every row with the store again.
  ASSERT_LT(rowOf(organisation, QStringLiteral("Bob")), rowOf(organisation, QStringLiteral("Dan")));
  m_model.Store().ApplyPresenceList({{kDan, 2, 0}});
  EXPECT_LT(rowOf(organisation, QStringLiteral("Dan")), rowOf(organisation, QStringLiteral("Bob")));
}

TEST_F(MainWindowPanes, FriendAnswersReachTheFriendLists) {
  CUserListDlg& friends = Pane(5);
  CUserListDlg& groups = Pane(0, 2);
  EXPECT_EQ(Rows(friends), (QStringList{"Bob", "Carol"}));
  EXPECT_EQ(Rows(groups), (QStringList{"我的联系人", "  Bob", "Work", "  Carol"}));

  Deliver(kFriendsCurrent,
          PostedPayload(std::make_unique<FriendSyncList>(FriendSyncList{{kDan, 9, 0}})));
  EXPECT_EQ(Rows(friends), (QStringList{"Bob", "Carol", "Dan"}));
  EXPECT_EQ(Rows(groups), (QStringList{"我的联系人", "  Bob", "  Dan", "Work", "  Carol"}));

  Deliver(kFriendsRemoved,
          PostedPayload(std::make_unique<FriendSyncList>(FriendSyncList{{kBob, 10, 0}})));
  EXPECT_EQ(Rows(friends), (QStringList{"Carol", "Dan"}));
  EXPECT_EQ(Rows(groups), (QStringList{"我的联系人", "  Dan", "Work", "  Carol"}));
}

TEST_F(MainWindowPanes, FriendGroupAnswersReachTheirRows) {
  CUserListDlg& groups = Pane(0, 2);
  CContactStore& store = m_model.Store();
  struct Step {
    const char* what;
    std::function<void()> deliver;
    QStringList rows;
  };
  const Step steps[] = {
      {"listed anew",
       [&] {
         auto group = std::make_unique<FriendGroupRecord>();
         group->groupId = 32;
         group->name = QStringLiteral("Family");
         group->orderId = 2;
         Deliver(kFriendGroupListed, PostedPayload(std::move(group)));
       },
       {"我的联系人", "  Bob", "Work", "  Carol", "Family"}},
      {"added",
       [&] {
         store.PendingFriendGroups()[41] = {.pcId = 9, .name = QStringLiteral("New")};
         Deliver(kFriendGroupAdded,
                 PostedPayload(Answer({{12, 41}, {16, 40}, {24, 3}, {28, 300}}, 32)));
       },
       {"我的联系人", "  Bob", "Work", "  Carol", "Family", "New"}},
      {"renamed",
       [&] {
         store.PendingFriendGroups()[42] = {.serverId = kWorkGroup,
                                            .name = QStringLiteral("Office")};
         Deliver(kFriendGroupRenamed, PostedPayload(Answer({{12, 42}, {20, 400}}, 24)));
       },
       {"我的联系人", "  Bob", "Office", "  Carol", "Family", "New"}},
      {"deleted: its friends go under the default group",
       [&] {
         store.PendingFriendGroups()[43] = {.serverId = kWorkGroup};
         Deliver(kFriendGroupDeleted, PostedPayload(Answer({{12, 43}}, 24)));
       },
       {"我的联系人", "  Bob", "  Carol", "Family", "New"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.deliver();
    EXPECT_EQ(Rows(groups), step.rows);
  }
  // The group rows carry ids no contact of the table uses, one apart.
  const CUserList& list = groups.List();
  const auto* view = static_cast<FriendGroupList*>(groups.PaneList());
  const ContactInfo* family = list.GetItemContact(view->FindGroup(32));
  const ContactInfo* added = list.GetItemContact(view->FindGroup(40));
  ASSERT_TRUE(family && added);
  EXPECT_GT(family->m_nId, kDan + 4999);
  EXPECT_EQ(added->m_nId, family->m_nId + 1);
  EXPECT_EQ(added->m_strAccount, QStringLiteral("friendgroup"));
  EXPECT_EQ(added->m_nReserved2, 40);
}

TEST_F(MainWindowPanes, TheOrganisationTreeIsLeftAloneByFriendGroups) {
  CUserListDlg& organisation = Pane(0, 1);
  const QStringList before = Rows(organisation);
  ASSERT_TRUE(before.contains(QStringLiteral("Bob")));
  Deliver(kFriendsRemoved,
          PostedPayload(std::make_unique<FriendSyncList>(FriendSyncList{{kBob, 10, 0}})));
  EXPECT_EQ(Rows(organisation), before);
}

TEST_F(MainWindowPanes, AVisitorShownAnewReachesTheVisitorPane) {
  CUserListDlg& visitors = Pane(6);
  ContactPaneCalls::Current().UpdateContactInTree(
      Visitor(90001, VisitorList::kMobileSiteGroup, QStringLiteral("访客A"), 100));
  ContactPaneCalls::Current().UpdateContactInTree(
      Visitor(90002, VisitorList::kMobileSiteGroup, QStringLiteral("访客B"), 200));
  const QStringList rows = Rows(visitors);
  const qsizetype site = rows.indexOf(QStringLiteral("移动网站"));
  ASSERT_GE(site, 0);
  EXPECT_EQ(rows.mid(site, 3), (QStringList{"移动网站", "  访客B", "  访客A"}));
}

TEST_F(MainWindowPanes, TheContactGroupNoticeRefillsItsPane) {
  CUserListDlg& contactGroups = Pane(2);
  EXPECT_TRUE(Rows(contactGroups).isEmpty());
  ExecuteSqlOnFile(QStringLiteral("INSERT INTO customgroup (sid,pc_id,name,member,orderid,"
                                  "update_time) VALUES (5,6,'Lunch','1002',1,7)"),
                   UserFolders::UserDbPath());
  ContactPaneCalls::Current().RefreshContactGroupList();
  EXPECT_EQ(Rows(contactGroups).value(0), QStringLiteral("Lunch"));
}

TEST_F(MainWindowPanes, TheMoveSubMenuOffersTheOtherGroupsAndQueuesTheMove) {
  CUserListDlg& groups = Pane(0, 2);
  ExpandAll(groups);
  struct Case {
    std::int32_t friendId;
    QStringList offered;
    std::uint32_t movedTo;  // by the second item
  };
  const Case cases[] = {
      {kBob, {"Work"}, 0},  // in the default group: only Work (one item)
      {kCarol, {"我的联系人"}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.friendId);
    groups.List().SelectItem(ItemOf(groups, test.friendId));
    const PaneMenu menu = groups.PaneList()->Menu();
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.front().text, QStringLiteral("移动联系人至"));
    QStringList offered;
    for (const PaneMenuItem& item : menu.front().items)
      offered << item.text;
    EXPECT_EQ(offered, test.offered);
    // An index beyond the offered groups is not the list's; the first one queues the move.
    EXPECT_FALSE(groups.PaneList()->OnCommand(PaneCommand::kMoveToFriendGroup + 1));
    EXPECT_TRUE(groups.PaneList()->OnCommand(PaneCommand::kMoveToFriendGroup));
    const auto packets = TakeQueuedPackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(LoadU16BE(packets[0].data() + 2), CMDG_FRIEND_MOVE);
  }
  // Each move waits for its answer under its sequence number: {group, friend}.
  std::vector<std::vector<std::uint32_t>> moves;
  for (const auto& [sequence, move] : FriendPendingState::Instance().pendingMoves)
    moves.push_back(move);
  EXPECT_EQ(moves, (std::vector<std::vector<std::uint32_t>>{{31, kBob}, {0, kCarol}}));
}

TEST_F(MainWindowPanes, AFriendsRefreshedEntryShowsHimInHisNewGroup) {
  CUserListDlg& groups = Pane(0, 2);
  Exec(QStringLiteral("UPDATE contact SET groupingsid=31 WHERE id=1002"));
  ContactPaneCalls::Current().RefreshContactEntry(kBob);
  EXPECT_EQ(Rows(groups), (QStringList{"我的联系人", "Work", "  Bob", "  Carol"}));
}

TEST_F(MainWindowPanes, DeletingAFriendGroupAsksAndQueuesTheRequest) {
  CUserListDlg& groups = Pane(0, 2);
  const HTREEITEM work = static_cast<FriendGroupList*>(groups.PaneList())->FindGroup(kWorkGroup);
  ASSERT_NE(work, HTREEITEM{});
  groups.List().SelectItem(work);
  m_prompts.answers = {false};  // cancelled: nothing is sent
  EXPECT_TRUE(groups.OnCommand(PaneCommand::kDeleteFriendGroup));
  EXPECT_TRUE(TakeQueuedPackets().empty());
  m_prompts.answers = {true};
  EXPECT_TRUE(groups.OnCommand(PaneCommand::kDeleteFriendGroup));
  const auto packets = TakeQueuedPackets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(LoadU16BE(packets[0].data() + 2), CMDG_FRIEND_GROUP_DELETE);
  ASSERT_EQ(m_model.Store().PendingFriendGroups().size(), 1u);
  EXPECT_EQ(m_model.Store().PendingFriendGroups().begin()->second.serverId, kWorkGroup);
}
