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

// The main window keeps a multi-person conversation through the recent pane: nothing while the
// pane does not exist; then the stored members follow additions (the user never added) and
// removals, the entry's title counts them, and deleting drops the row and the entry.
TEST_F(MainWindowPanes, MultiPersonConversationsFollowTheirMembersWhileTheRecentPaneExists) {
  const auto members = [] {
    return SignedInAccount::QueryText(
        UserFolders::MainDbPath(),
        QStringLiteral("SELECT member FROM recentgroup where createid=? and chatid=?"),
        {kBob, 77});
  };
  const auto rows = [] {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(),
                                     QStringLiteral("SELECT count(*) FROM recentgroup"));
  };
  ContactPaneCalls& panes = ContactPaneCalls::Current();
  panes.SaveRecentGroup(kBob, 77, {kBob, kCarol}, QStringLiteral("会议"));
  EXPECT_EQ(rows(), 0);

  Pane(4);
  panes.SaveRecentGroup(kBob, 77, {kBob, kCarol}, QStringLiteral("会议"));
  EXPECT_EQ(members(), QStringLiteral("1002,1003"));
  ASSERT_TRUE(m_model.Recent().RecordRecentMessage(1, kCarol, kBob, 77, 100, u"hi"_qs));
  const auto title = [this] {
    const RecentChatRecord* entry = m_panes.FindRecentEntry(1, kBob, 77);
    return entry ? entry->m_strTitle : QStringLiteral("(none)");
  };
  EXPECT_EQ(title(), QStringLiteral("Bob(3人)"));

  panes.AddRecentGroupMembers(kBob, 77, QStringLiteral("1004,1001,1003"));
  EXPECT_EQ(members(), QStringLiteral("1002,1003,1004"));
  EXPECT_EQ(title(), QStringLiteral("Bob(4人)"));
  panes.RemoveRecentGroupMember(kBob, 77, kCarol);
  EXPECT_EQ(members(), QStringLiteral("1002,1004"));
  EXPECT_EQ(title(), QStringLiteral("Bob(3人)"));

  panes.DeleteRecentGroup(kBob, 77);
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(m_panes.FindRecentEntry(1, kBob, 77), nullptr);
  EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::MainDbPath(),
                                      QStringLiteral("SELECT count(*) FROM recent_chat")),
            0);

  // The user leaving removes the conversation.
  panes.SaveRecentGroup(kBob, 78, {kBob, kDan}, {});
  panes.RemoveRecentGroupMember(kBob, 78, kOwnId);
  EXPECT_EQ(rows(), 0);
}

// A public group's recent entry is titled from the public-groups pane's record of the group:
// left empty while that pane does not exist, the group number while it holds no record.
TEST_F(MainWindowPanes, AGroupEntryIsTitledFromThePublicGroupPane) {
  ASSERT_TRUE(m_model.Recent().RecordRecentMessage(2, kBob, 0, 12345, 100, u"to all"_qs));
  EXPECT_EQ(m_model.Recent().Records().front().m_strTitle, QString());
  Pane(3);
  ASSERT_TRUE(m_model.Recent().RecordRecentMessage(2, kBob, 0, 12345, 101, u"again"_qs));
  EXPECT_EQ(m_model.Recent().Records().front().m_strTitle, QStringLiteral("群号：12345"));
}

// A conversation's members go into a contact group beside its members: each person counts once
// toward the limit of 199 (the user never counts); the group stays bound to the conversation
// only when the user created it and the group is bound to it.
TEST_F(MainWindowPanes, AConversationsMembersJoinAContactGroupCountedOnce) {
  const auto ids = [](int first, int count) {
    std::vector<std::int32_t> list;
    for (int i = 0; i < count; ++i)
      list.push_back(first + i);
    return list;
  };
  const auto text = [](const std::vector<std::int32_t>& list) {
    QStringList parts;
    for (std::int32_t id : list)
      parts << QString::number(id);
    return parts.join(u',');
  };
  struct Case {
    const char* what;
    std::vector<std::int32_t> stored;
    std::vector<std::int32_t> added;
    std::int32_t createId;
    bool written;
    int members;  // afterwards
    bool bound;   // the group keeps chat id 500
    bool refused = false;
  };
  const Case cases[] = {
      {"50 and 150 others make 200", ids(5000, 50), ids(6000, 150), kOwnId, false, 50, true, true},
      {"50 and 149 others make 199", ids(5000, 50), ids(6000, 149), kOwnId, true, 199, true},
      {"100 and the same 100 with 99 others", ids(5000, 100), ids(5000, 199), kOwnId, true, 199,
       true},
      {"the user is not counted", ids(5000, 198), {kOwnId, 6000}, kOwnId, true, 199, true},
      {"another's conversation unbinds", {kBob}, {kCarol}, kBob, true, 2, false},
      {"the same members write nothing", {kBob, kCarol}, {kCarol, kBob}, kOwnId, false, 2, true},
  };
  CUserListDlg& pane = Pane(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExecuteSqlOnFile(QStringLiteral("DELETE FROM customgroup"), UserFolders::UserDbPath());
    ExecuteSqlOnFile(QStringLiteral("INSERT INTO customgroup (id,sid,pc_id,name,member,orderid,"
                                    "update_time,chatid) VALUES (9,5,6,'Lunch',?,1,7,500)"),
                     UserFolders::UserDbPath(), {text(c.stored)});
    pane.RefreshList();
    m_prompts.asked.clear();
    EXPECT_EQ(ContactPaneCalls::Current().UpdateContactGroupMembers(c.added, 9, c.createId, 500),
              c.written);
    const QString stored = SignedInAccount::QueryText(
        UserFolders::UserDbPath(), QStringLiteral("SELECT member FROM customgroup WHERE id=9"));
    EXPECT_EQ(stored.split(u',', Qt::SkipEmptyParts).size(), c.members);
    EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::UserDbPath(),
                                        QStringLiteral("SELECT chatid FROM customgroup")),
              c.bound ? 500 : 0);
    EXPECT_EQ(m_prompts.asked,
              c.refused ? QStringList{QStringLiteral("notice: 联系组人数不能超过199人！")}
                      : QStringList{});
  }
  // A written group shows the members the cache knows.
  ExecuteSqlOnFile(QStringLiteral("UPDATE customgroup SET member=',1002,' WHERE id=9"),
                   UserFolders::UserDbPath());
  pane.RefreshList();
  EXPECT_TRUE(ContactPaneCalls::Current().UpdateContactGroupMembers({kCarol}, 9, kOwnId, 500));
  EXPECT_EQ(Rows(pane), (QStringList{"Lunch", "  Bob", "  Carol"}));
}
