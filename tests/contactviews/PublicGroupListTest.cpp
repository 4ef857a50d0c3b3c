// The public-groups pane as data over a signed-in account: which groups and members it shows,
// and the operations on a group: the exact requests they queue, what they write to
// publicgroup, the one-outstanding-request rule and the refusals.

#include <gtest/gtest.h>

#include <functional>

#include "BodyBytes.h"
#include "ContactSettings.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "ContactViewsTestSupport.h"
#include "ExDialog.h"
#include "GroupChatWindowCalls.h"
#include "GeneratedSkin.h"
#include "GroupListTestSupport.h"
#include "QueuedRequests.h"
#include "RecordingGroupPaneHost.h"
#include "RecordingPaneDialogs.h"
#include "SignedInAccount.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "contactviews/dialogs/MemberPickers.h"
#include "contactviews/panes/PublicGroupList.h"

namespace {

// The signed-in user in these tests. A group whose member text lacks this id is not listed.
constexpr std::int32_t kOwn = 1001;

// One request as the stand-in reads it: its command and its body after the transaction
// number (the parts of a multi-part request put together).
struct Request {
  std::uint16_t command = 0;
  std::vector<std::uint8_t> body;
  // Lets one EXPECT_EQ compare the command and the whole body.
  bool operator==(const Request&) const = default;
};

// (Invitations and removals are sent in parts; the parts of one request follow each other.)
std::vector<Request> TakeRequests() {
  // Empties the send queue, so a later call returns just what was queued in between.
  std::vector<Request> requests;
  const std::vector<PacketBytes> packets = TakeQueuedPackets();
  for (std::size_t i = 0; i < packets.size();) {
    // The command is the big-endian 16-bit number at byte 2 of a packet.
    const std::uint16_t command = LoadU16BE(packets[i].data() + 2);
    std::vector<std::uint8_t> body;
    // Neighbouring packets with the same one of these two commands are joined into one request.
    // Two invitations queued in a row would therefore read as one, so requests are taken after
    // each operation.
    if (command == CMDG_GROUP_INVITE || command == CMDG_GROUP_REMOVE) {
      std::vector<PacketBytes> parts;
      // Moves the outer loop's index past the parts it collects, which is why the outer loop has
      // no step of its own.
      for (; i < packets.size() && LoadU16BE(packets[i].data() + 2) == command; ++i)
        parts.push_back(packets[i]);
      body = JoinParts(parts).data;
    } else {
      // A request sent whole has its body from byte 12 on.
      body.assign(packets[i].begin() + 12, packets[i].end());
      ++i;
    }
    // Done after joining, so both branches end with the same layout. The body must have at least
    // four bytes here. With the number gone, the expected bodies need not predict it.
    body.erase(body.begin(), body.begin() + 4);  // the transaction number
    requests.push_back({command, std::move(body)});
  }
  return requests;
}

std::vector<std::uint8_t> Bytes(const BodyBytes& body) {
  return body.Get();
}

// A list over a store with known people and scripted dialogs. The user id and the send queue are
// shared by the process, so the fixture sets them up before each test and puts them back
// afterwards.
class PublicGroupListTest : public ::testing::Test {
 protected:
  PublicGroupListTest() {
    OwnUserId = kOwn;
    // Drops packets left by an earlier test or queued while the members were built, since the
    // tests compare the entire queue.
    SendQueue.Clear();
    m_store.OwnRecord() = Person(kOwn, QStringLiteral("Me"), 2);
    // 1002 online, 1003 away, 1004 offline, 1005 online; 1099 is unknown to the cache.
    m_store.PutCached(Person(1002, QStringLiteral("Bob"), 2));
    m_store.PutCached(Person(1003, QStringLiteral("Carol"), 1));
    m_store.PutCached(Person(1004, QStringLiteral("Dave"), 0));
    m_store.PutCached(Person(1005, QStringLiteral("Erin"), 2));
  }
  ~PublicGroupListTest() override {
    // Runs before the members are destroyed, and leaves no packets or user id for the next test.
    SendQueue.Clear();
    OwnUserId = 0;
  }

  // Returns the row id, which the list's operations take. The requests carry sid instead, the
  // group's number, so the two must not be mixed up.
  std::int32_t Insert(std::uint32_t sid, const QString& member, std::uint32_t master = kOwn,
                      const QString& admin = {}, std::uint16_t isDel = 1) {
    PublicGroupInfo group;
    group.sid = sid;
    group.name = QStringLiteral("G%1").arg(sid);
    group.master = master;
    group.admin = admin;
    group.member = member;
    // A recognisable start value: operations that write the row set it to 0, so 500 afterwards
    // means that the row's time was left alone.
    group.update_time = 500;
    group.is_del = isDel;
    return InsertPublicGroup(group);
  }
  PublicGroupInfo Row(std::int32_t id) {
    PublicGroupInfo row;
    // EXPECT, because a function that returns a value cannot use ASSERT; if the row is missing,
    // the caller gets a default one and its own checks fail too.
    EXPECT_TRUE(GetPublicGroupById(id, row));
    return row;
  }

  SignedInAccount m_account;
  CContactStore m_store;
  RecordingPaneDialogs m_dialogs;
  // Built from m_store and m_dialogs, so it has to be declared after them; members are constructed
  // in this order and destroyed in reverse.
  CPublicGroupList m_list{m_store, m_dialogs};
};

}  // namespace

TEST_F(PublicGroupListTest, ShowsTheUsersGroupsInForceWithTheMembersTheCacheKnows) {
  // The stored member order follows neither presence nor rank, with 1005 as master and 1002 as
  // administrator, so the order checked below has to come from the list itself.
  const std::int32_t shown =
      Insert(10001, QStringLiteral("1004,1002,1099,1001,1003,1005"), 1005, QStringLiteral("1002"));
  Insert(10002, QStringLiteral("1002,1003"));               // without the user
  Insert(10003, QStringLiteral("1001,1002"), kOwn, {}, 2);  // dismissed
  Insert(0, QStringLiteral("1001,1002"));                   // not created yet
  const std::int32_t mine = Insert(10004, QStringLiteral("1001,1002"), kOwn);
  m_list.Build();
  // ASSERT, because the lines below index both entries.
  ASSERT_EQ(m_list.Groups().size(), 2u);
  EXPECT_EQ(m_list.Groups()[0].group.m_nId, shown);
  // Member levels are 1 for the master, 2 for an administrator and 3 for a plain member; here it
  // is the user's own level in the group.
  EXPECT_EQ(m_list.Groups()[0].group.m_nMemberLevel, 3);
  EXPECT_EQ(m_list.Groups()[1].group.m_nId, mine);
  EXPECT_EQ(m_list.Groups()[1].group.m_nMemberLevel, 1);
  // Online first (master, administrator, members), then away, then offline; 1099 left out.
  EXPECT_EQ(MemberIds(m_list.FindGroup(shown)),
            (std::vector<std::int32_t>{1005, 1002, 1001, 1003, 1004}));
  std::vector<std::int32_t> levels;
  for (const ContactInfo& m : m_list.Groups()[0].members)
    levels.push_back(m.m_nMemberLevel);
  EXPECT_EQ(levels, (std::vector<std::int32_t>{1, 2, 3, 3, 3}));
  // The records are asked in two ways: whether a group is idle by its row id, membership by the
  // group's number.
  EXPECT_TRUE(m_list.Records().IsIdle(shown));
  EXPECT_TRUE(m_list.Records().IsMember(10001, 1003));

  // A presence change moves the member into its class; the others keep their order.
  ContactInfo dave = Person(1004, QStringLiteral("Dave"), 2);
  // Dave goes from offline to online, so he lands behind 1001, the last online member, and ahead
  // of Carol, who is still away.
  m_list.UpdateContactStatus(dave);
  EXPECT_EQ(MemberIds(m_list.FindGroup(shown)),
            (std::vector<std::int32_t>{1005, 1002, 1001, 1004, 1003}));
}

// Each case starts from a fresh row for group 10001 and checks four things: the request sent, the
// row written, whether the group stays listed, and that it is locked until the answer comes.
TEST_F(PublicGroupListTest, EachOperationSendsItsRequestWritesItsRowAndWaitsForTheAnswer) {
  struct Case {
    const char* what;
    QString admin;  // the group's administrators before
    std::function<bool(CPublicGroupList&, std::int32_t)> operation;
    Request request;
    QString member, adminAfter;  // the row after
    std::uint32_t masterAfter;
    std::uint16_t isDelAfter;
    bool listed;  // the group is still in the list
  };
  BodyBytes invite, remove, quit, modify, dismiss, grant, revoke, handOver;
  // The group number, a count and the ids. The picker below returns 1002, 1004 and 1005, but 1002
  // is a member already, so two ids are sent.
  invite.U32(10001).U32(2).U32(1004).U32(1005);
  remove.U32(10001).U32(1).U32(1003);
  // Quitting goes out as a removal of the user's own id, with the same command as removing
  // somebody else.
  quit.U32(10001).U32(1).U32(kOwn);
  // The 16-bit 1 is the second argument that the modify case passes to ModifyGroup.
  modify.U32(10001).U16(1).Field("新名字", 61).Field("简介", 769);
  dismiss.U32(10001);
  // The 16-bit number after the member id is the new level: 2 makes an administrator, 3 a plain
  // member, 1 the master.
  grant.U32(10001).U32(1002).U16(2).Zeros(2);
  revoke.U32(10001).U32(1002).U16(3).Zeros(2);
  // Both hand-over cases send these bytes and differ in the row. When 1002 was an administrator,
  // the old master 1001 takes that place in admin; when 1002 was a plain member, admin stays
  // empty.
  handOver.U32(10001).U32(1002).U16(1).Zeros(2);
  const QString before = QStringLiteral("1001,1002,1003");
  const Case cases[] = {
      {"invite",
       {},
       [this](CPublicGroupList& l, std::int32_t id) {
         // Scripted as the picker's result; InviteMembers has to leave out 1002 itself.
         m_dialogs.picks.push_back(std::vector<std::int32_t>{1002, 1004, 1005});
         return l.InviteMembers(id);
       },
       {CMDG_GROUP_INVITE, Bytes(invite)},
       before,
       {},
       kOwn,
       1,
       true},
      {"remove a member",
       QStringLiteral("1003"),
       [](CPublicGroupList& l, std::int32_t id) { return l.RemoveMember(id, 1003); },
       {CMDG_GROUP_REMOVE, Bytes(remove)},
       QStringLiteral("1001,1002"),
       {},
       kOwn,
       1,
       true},
      {"modify",
       {},
       [](CPublicGroupList& l, std::int32_t id) {
         return l.ModifyGroup(id, 1, QStringLiteral("新名字"), QStringLiteral("简介"));
       },
       {CMDG_GROUP_MODIFY, Bytes(modify)},
       before,
       {},
       kOwn,
       1,
       true},
      {"grant",
       {},
       [](CPublicGroupList& l, std::int32_t id) { return l.SetAdmin(id, 1002); },
       {CMDG_GROUP_SET_LEVEL, Bytes(grant)},
       before,
       QStringLiteral("1002"),
       kOwn,
       1,
       true},
      {"revoke",
       QStringLiteral("1003,1002"),
       [](CPublicGroupList& l, std::int32_t id) { return l.RevokeAdmin(id, 1002); },
       {CMDG_GROUP_SET_LEVEL, Bytes(revoke)},
       before,
       QStringLiteral("1003"),
       kOwn,
       1,
       true},
      {"hand over to an administrator",
       QStringLiteral("1002"),
       [](CPublicGroupList& l, std::int32_t id) { return l.TransferMaster(id, 1002); },
       {CMDG_GROUP_SET_LEVEL, Bytes(handOver)},
       before,
       QStringLiteral("1001"),
       1002,
       1,
       true},
      {"hand over to a member",
       {},
       [](CPublicGroupList& l, std::int32_t id) { return l.TransferMaster(id, 1002); },
       {CMDG_GROUP_SET_LEVEL, Bytes(handOver)},
       before,
       {},
       1002,
       1,
       true},
      {"quit",
       QStringLiteral("1001"),
       [](CPublicGroupList& l, std::int32_t id) { return l.QuitGroup(id); },
       {CMDG_GROUP_REMOVE, Bytes(quit)},
       QStringLiteral("1002,1003"),
       {},
       kOwn,
       1,
       false},
      {"dismiss",
       {},
       [](CPublicGroupList& l, std::int32_t id) { return l.DismissGroup(id, false); },
       {CMDG_GROUP_DISMISS, Bytes(dismiss)},
       before,
       {},
       kOwn,
       2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one list and one table, so the previous case's row has to go before Build
    // reads the table again.
    ExecuteSqlOnFile(QStringLiteral("DELETE FROM publicgroup"), UserFolders::MainDbPath());
    const std::int32_t id = Insert(10001, before, kOwn, c.admin);
    m_list.Build();
    ASSERT_TRUE(c.operation(m_list, id));
    // Compares everything queued, so a second request would fail the case as well as a wrong one.
    EXPECT_EQ(TakeRequests(), std::vector<Request>{c.request});
    const PublicGroupInfo row = Row(id);
    EXPECT_EQ(row.member, c.member);
    EXPECT_EQ(row.admin, c.adminAfter);
    EXPECT_EQ(row.master, c.masterAfter);
    EXPECT_EQ(row.is_del, c.isDelAfter);
    // An invitation leaves the row as it was, members included, until the server answers. The
    // other operations write their change at once and set the time to 0.
    EXPECT_EQ(row.update_time, c.request.command == CMDG_GROUP_INVITE ? 500u : 0u);
    EXPECT_EQ(m_list.FindGroup(id) != nullptr, c.listed);
    // Quitting and dismissing take the group off the list, so nothing is left to try a second
    // operation on.
    if (!c.listed) continue;
    // A second operation on the group waits for the answer; the answer frees the group.
    m_dialogs.TakeShown();
    // Any prompt the first operation showed was dropped just before, so the notice checked next
    // can only come from this call.
    EXPECT_FALSE(m_list.ModifyGroup(id, 0, QStringLiteral("again"), {}));
    EXPECT_EQ(m_dialogs.TakeShown(), QStringList{QStringLiteral("提示|上次操作尚未返回！")});
    EXPECT_TRUE(TakeRequests().empty());
    // Takes the place of the server's answer. It goes through the registered interface, and the
    // next check on m_list shows that the call arrives there.
    PublicGroupPaneCalls::Current().MarkGroupIdle(id);
    EXPECT_TRUE(m_list.Records().IsIdle(id));
  }
}

namespace {

// The calls that reach the group's conversation windows, as text.
class RecordingGroupWindows : public GroupChatWindowCalls {
 public:
  // One object at a time is registered for the whole process; the destructor takes it out again,
  // so no call can reach a dead recorder.
  RecordingGroupWindows() { GroupChatWindowCalls::Register(this); }
  ~RecordingGroupWindows() override { GroupChatWindowCalls::Register(nullptr); }
  void RefreshGroupInfo(std::uint32_t sid, const PublicGroupInfo&) override {
    // Recorded like the rest, so a refresh sent along with a specific call makes the comparison
    // fail.
    calls << QStringLiteral("refresh %1").arg(sid);
  }
  void OnGroupRenamed(std::uint32_t sid, const QString& name) override {
    calls << QStringLiteral("renamed %1 %2").arg(sid).arg(name);
  }
  void OnMemberRemoved(std::uint32_t sid, std::int32_t id) override {
    calls << QStringLiteral("removed %1 %2").arg(sid).arg(id);
  }
  void OnOwnerTransferred(std::uint32_t sid, std::int32_t id) override {
    calls << QStringLiteral("owner %1 %2").arg(sid).arg(id);
  }
  void OnAdminRevoked(std::uint32_t sid, std::int32_t id) override {
    calls << QStringLiteral("revoked %1 %2").arg(sid).arg(id);
  }
  void OnAdminGranted(std::uint32_t sid, std::int32_t id) override {
    calls << QStringLiteral("granted %1 %2").arg(sid).arg(id);
  }
  void CloseForGroupGone(std::uint32_t sid) override {
    calls << QStringLiteral("gone %1").arg(sid);
  }
  QStringList calls;
};

}  // namespace

// Each change made from the pane reaches the group's window as that one change, not as a
// refresh of the whole group.
TEST_F(PublicGroupListTest, TheGroupsWindowIsToldOfEachChangeItself) {
  // Lives through all the cases; its calls are cleared in each round instead.
  RecordingGroupWindows windows;
  struct Case {
    const char* what;
    QString admin;  // the group's administrators before
    std::function<bool(CPublicGroupList&, std::int32_t)> operation;
    QString call;
  };
  // Quitting also takes the user out of the members, yet the window has to hear "gone 10001" and
  // not "removed 10001 1001".
  const Case cases[] = {
      {"remove a member", {},
       [](CPublicGroupList& l, std::int32_t id) { return l.RemoveMember(id, 1003); },
       QStringLiteral("removed 10001 1003")},
      {"hand over", QStringLiteral("1002"),
       [](CPublicGroupList& l, std::int32_t id) { return l.TransferMaster(id, 1002); },
       QStringLiteral("owner 10001 1002")},
      {"revoke", QStringLiteral("1002"),
       [](CPublicGroupList& l, std::int32_t id) { return l.RevokeAdmin(id, 1002); },
       QStringLiteral("revoked 10001 1002")},
      {"grant", {},
       [](CPublicGroupList& l, std::int32_t id) { return l.SetAdmin(id, 1003); },
       QStringLiteral("granted 10001 1003")},
      {"rename", {},
       [](CPublicGroupList& l, std::int32_t id) {
         return l.ModifyGroup(id, 0, QStringLiteral("新名字"), {});
       },
       QStringLiteral("renamed 10001 新名字")},
      {"quit", {}, [](CPublicGroupList& l, std::int32_t id) { return l.QuitGroup(id); },
       QStringLiteral("gone 10001")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExecuteSqlOnFile(QStringLiteral("DELETE FROM publicgroup"), UserFolders::MainDbPath());
    const std::int32_t id = Insert(10001, QStringLiteral("1001,1002,1003"), kOwn, c.admin);
    m_list.Build();
    // Leaves out anything reported while the row was inserted and the list built.
    windows.calls.clear();
    ASSERT_TRUE(c.operation(m_list, id));
    // The whole call list must match, so a missing call and an extra one both fail.
    EXPECT_EQ(windows.calls, QStringList{c.call});
    TakeRequests();
  }
}

// For each case the operation must return false, show exactly the listed texts, queue no request
// and leave the group idle.
TEST_F(PublicGroupListTest, RefusedOperationsSendAndWriteNothing) {
  struct Case {
    const char* what;
    std::uint32_t sid;
    std::uint32_t master;
    QString admin;
    std::int32_t ownState;
    // The dialogs' answers in order, where 2 cancels. With none queued a question is accepted, so
    // the cases without answers are refused for another reason.
    std::deque<int> answers;
    std::function<bool(CPublicGroupList&, std::int32_t)> operation;
    QStringList shown;
  };
  const QString notice = QStringLiteral("提示|");
  // The texts also show where a refusal falls. A plain member who removes Carol is asked to
  // confirm and refused after that, the sixth administrator is refused with a notice, and a plain
  // member's change to the group is refused without a word.
  const Case cases[] = {
      {"offline",
       10001,
       kOwn,
       {},
       0,
       {},
       [](CPublicGroupList& l, std::int32_t id) { return l.QuitGroup(id); },
       {notice + QStringLiteral("您还未登录！")}},
      {"not created by the server",
       500,
       kOwn,
       {},
       2,
       {},
       [](CPublicGroupList& l, std::int32_t id) { return l.DismissGroup(id, false); },
       {notice + QStringLiteral("群尚未创建成功！")}},
      {"quitting cancelled",
       10001,
       kOwn,
       {},
       2,
       {2},
       [](CPublicGroupList& l, std::int32_t id) { return l.QuitGroup(id); },
       {notice + QStringLiteral("您是否确定退出群：G10001？")}},
      {"a member removes a member",
       10001,
       1002,
       {},
       2,
       {},
       [](CPublicGroupList& l, std::int32_t id) { return l.RemoveMember(id, 1003); },
       {notice + QStringLiteral("您确定要将 Carol 从本群中移除吗？")}},
      {"an administrator dismisses from the pane",
       10001,
       1002,
       QStringLiteral("1001"),
       2,
       {},
       [](CPublicGroupList& l, std::int32_t id) { return l.DismissGroup(id, false); },
       {notice + QStringLiteral("您确定解散群：G10001 吗？")}},
      {"a member changes the group",
       10001,
       1002,
       {},
       2,
       {},
       [](CPublicGroupList& l, std::int32_t id) {
         return l.ModifyGroup(id, 0, QStringLiteral("x"), {});
       },
       {}},
      {"a sixth administrator",
       10001,
       kOwn,
       QStringLiteral("1004,1005,1006,1007,1008"),
       2,
       {},
       [](CPublicGroupList& l, std::int32_t id) { return l.SetAdmin(id, 1002); },
       {notice + QStringLiteral("您最多只能指定5名管理员。")}},
      {"inviting members only",
       10001,
       kOwn,
       {},
       2,
       {},
       [this](CPublicGroupList& l, std::int32_t id) {
         // Both people picked are members already, so nobody is left to invite.
         m_dialogs.picks.push_back(std::vector<std::int32_t>{1002, 1003});
         return l.InviteMembers(id);
       },
       {QStringLiteral("pick 2|1001,1002,1003")}},
      {"the group has no other member",
       10001,
       kOwn,
       {},
       2,
       {},
       [](CPublicGroupList& l, std::int32_t id) {
         // Changes the table after Build, so the list still holds three members; the refusal has
         // to come from reading the row again.
         ExecuteSqlOnFile(QStringLiteral("UPDATE publicgroup SET member='1001' where id=?"),
                          UserFolders::MainDbPath(), {id});
         return l.OpenChat(id, false);
       },
       {notice + QStringLiteral("该群还未添加成员！")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExecuteSqlOnFile(QStringLiteral("DELETE FROM publicgroup"), UserFolders::MainDbPath());
    const std::int32_t id = Insert(c.sid, QStringLiteral("1001,1002,1003"), c.master, c.admin);
    // Set in each round, because the offline case would otherwise carry over to the later ones.
    m_store.OwnRecord().m_nState = c.ownState;
    m_dialogs.answers = c.answers;
    m_list.Build();
    const PublicGroupInfo before = Row(id);
    EXPECT_FALSE(c.operation(m_list, id));
    EXPECT_EQ(m_dialogs.TakeShown(), c.shown);
    EXPECT_TRUE(TakeRequests().empty());
    const PublicGroupInfo after = Row(id);
    // The members are not compared, since the last case rewrites them itself.
    EXPECT_EQ(after.admin, before.admin);
    EXPECT_EQ(after.update_time, 500u);
    // A refused operation must not leave the group waiting for an answer that will not come.
    EXPECT_TRUE(m_list.Records().IsIdle(id));
  }
}

// Granting and revoking are not held back by the user's rank, unlike the removal and the dismissal
// refused above: with 1002 as master, the administrator 1001 still gets the request sent and the
// row written.
TEST_F(PublicGroupListTest, GrantingAndRevokingLeaveWhoMayDoItToTheServer) {
  struct Case {
    const char* what;
    std::uint32_t master;
    QString admin;
    std::function<bool(CPublicGroupList&, std::int32_t)> operation;
    QString adminAfter;
  };
  // In the second case 1002 is an administrator already: the request goes out all the same, but
  // admin must not become "1002,1002".
  const Case cases[] = {
      {"an administrator grants", 1002, QStringLiteral("1001"),
       [](CPublicGroupList& l, std::int32_t id) { return l.SetAdmin(id, 1003); },
       QStringLiteral("1001,1003")},
      {"an administrator granted again is listed once", kOwn, QStringLiteral("1002"),
       [](CPublicGroupList& l, std::int32_t id) { return l.SetAdmin(id, 1002); },
       QStringLiteral("1002")},
      {"an administrator revokes", 1002, QStringLiteral("1001,1003"),
       [](CPublicGroupList& l, std::int32_t id) { return l.RevokeAdmin(id, 1003); },
       QStringLiteral("1001")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExecuteSqlOnFile(QStringLiteral("DELETE FROM publicgroup"), UserFolders::MainDbPath());
    const std::int32_t id = Insert(10001, QStringLiteral("1001,1002,1003"), c.master, c.admin);
    m_list.Build();
    ASSERT_TRUE(c.operation(m_list, id));
    const std::vector<Request> sent = TakeRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, CMDG_GROUP_SET_LEVEL);
    EXPECT_EQ(Row(id).admin, c.adminAfter);
    // Ends the wait that the successful operation started for this group.
    PublicGroupPaneCalls::Current().MarkGroupIdle(id);
  }
}

TEST_F(PublicGroupListTest, TheAdministrationWindowsDismissAsksOverThatWindow) {
  // The user is a plain member of both groups. The dismissal from the administration window still
  // goes through, while the pane refuses even an administrator.
  const std::int32_t id = Insert(10001, QStringLiteral("1001,1002"), 1002);
  const std::int32_t other = Insert(10002, QStringLiteral("1001,1002"), 1002);
  m_list.Build();
  RecordingPaneDialogs adminWindow;
  adminWindow.answers = {2};  // cancelled: nothing is sent
  EXPECT_FALSE(m_list.DismissGroupFromAdminWindow(id, adminWindow));
  EXPECT_TRUE(TakeRequests().empty());
  // The one queued answer was used by the first call, so this question is accepted.
  EXPECT_TRUE(m_list.DismissGroupFromAdminWindow(id, adminWindow));
  EXPECT_EQ(adminWindow.TakeShown(),
            (QStringList{QStringLiteral("提示|您确定解散群：G10001 吗？"),
                         QStringLiteral("提示|您确定解散群：G10001 吗？")}));
  EXPECT_TRUE(m_dialogs.TakeShown().isEmpty());  // nothing over the pane
  const std::vector<Request> sent = TakeRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_GROUP_DISMISS);
  // Afterwards the pane's own prompts are used again.
  m_dialogs.answers = {2};
  // Cancelled by the pane's own answer. Had the administration window's dialogs still been in use,
  // their empty queue would have accepted and the group would have been left.
  EXPECT_FALSE(m_list.QuitGroup(other));
  EXPECT_EQ(m_dialogs.TakeShown().size(), 1);
}

TEST_F(PublicGroupListTest, LimitsOfMembersAndAdministrators) {
  // 1099 is unknown to the cache, and four administrators are one below the limit of five.
  const std::int32_t id =
      Insert(10001, QStringLiteral("1001,1002,1003"), kOwn, QStringLiteral("1099,1004,1005,1006"));
  m_list.Build();
  // 1001 chosen people are refused and the picker opens again; 1000 are invited.
  std::vector<std::int32_t> tooMany, enough;
  // Gives the ids 2000 to 3000, none of them in the group yet.
  for (std::int32_t i = 0; i < 1001; ++i)
    tooMany.push_back(2000 + i);
  // Drops the last id, which leaves exactly 1000.
  enough.assign(tooMany.begin(), tooMany.end() - 1);
  m_dialogs.picks = {tooMany, enough};
  // The limit applies to the people chosen, not to the size of the group: with its three members,
  // this one would grow to 1003.
  ASSERT_TRUE(m_list.InviteMembers(id));
  EXPECT_EQ(m_dialogs.TakeShown(), (QStringList{QStringLiteral("pick 2|1001,1002,1003"),
                                                QStringLiteral("提示|群成员已达上限，添加失败！"),
                                                QStringLiteral("pick 2|1001,1002,1003")}));
  const auto invited = TakeRequests();
  ASSERT_EQ(invited.size(), 1u);
  // The count follows the four bytes of the group number. TakeRequests has joined the parts, so it
  // covers the whole invitation.
  EXPECT_EQ(LoadU32BE(invited[0].body.data() + 4), 1000u);
  m_list.MarkGroupIdle(id);

  // With four administrators the fifth is named.
  ASSERT_TRUE(m_list.SetAdmin(id, 1002));
  // The new administrator is added at the end, and the ids before it keep their order.
  EXPECT_EQ(Row(id).admin, QStringLiteral("1099,1004,1005,1006,1002"));
  m_list.MarkGroupIdle(id);
  // Removing an administrator takes only that id out: one the cache does not know stays.
  ASSERT_TRUE(m_list.RemoveMember(id, 1002));
  EXPECT_EQ(Row(id).admin, QStringLiteral("1099,1004,1005,1006"));
  EXPECT_EQ(Row(id).member, QStringLiteral("1001,1003"));
  // Build has not run again, so the list has to drop the member by itself.
  EXPECT_EQ(MemberIds(m_list.FindGroup(id)), (std::vector<std::int32_t>{1001, 1003}));
}

TEST_F(PublicGroupListTest, AGroupsConversationOpensWithItsMembers) {
  const std::int32_t id = Insert(10001, QStringLiteral("1001,1002,1003"));
  RecordingGroupPaneHost host;
  // The list belongs to the fixture and outlives this host, so it must not call the host while it
  // is being destroyed.
  m_list.SetHost(&host);
  m_list.Build();
  ASSERT_TRUE(m_list.OpenChat(id, true));
  EXPECT_EQ(host.TakeCalls(), QStringList{QStringLiteral("group 0 10001 1001,1002,1003 1")});
  // Busy with a request, the group does not open.
  m_list.Records().MarkBusy(id);
  // The group is marked by its row id, and a busy group is turned away before the host hears of
  // it.
  EXPECT_FALSE(m_list.OpenChat(id, false));
  EXPECT_TRUE(host.TakeCalls().isEmpty());
}

// Files dropped on a public group go to the group's conversation, once, with its members; not
// for a group the user is no longer in, a group number below the groups' range, a group with
// nobody else, or while the user is offline.
TEST_F(PublicGroupListTest, FilesDroppedOnAGroupGoToTheGroupOnce) {
  RecordingGroupPaneHost host;
  m_list.SetHost(&host);
  struct Case {
    const char* name;
    std::uint32_t sid;
    // Passed on in stored order: "1002,1001" arrives as it stands, without sorting.
    const char* members;
    // Away (1) is enough to send files; offline (0) is not.
    int ownState;
    const char* call;  // nullptr: nothing goes
  };
  const Case cases[] = {
      {"member", 10001, "1001,1002,1003", 2, "files 10001 1001,1002,1003 /tmp/a.txt;/tmp/docs/"},
      {"away member", 10002, "1002,1001", 1, "files 10002 1002,1001 /tmp/a.txt;/tmp/docs/"},
      {"not a member", 10003, "1002,1003", 2, nullptr},
      {"below the groups' range", 9999, "1001,1002", 2, nullptr},
      {"nobody else", 10004, "1001", 2, nullptr},
      {"offline", 10005, "1001,1002", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows of earlier cases stay in the table, so each case has a group number of its own.
    const std::int32_t id = Insert(c.sid, QString::fromLatin1(c.members));
    m_store.OwnRecord().m_nState = c.ownState;
    // No Build comes before this, so the drop has to work for a group that the test has not loaded
    // into the list.
    m_list.SendFiles(id, {QStringLiteral("/tmp/a.txt")}, {QStringLiteral("/tmp/docs")});
    // An exact comparison: a second call for the same drop would fail, and a case with nullptr
    // expects no call at all.
    EXPECT_EQ(host.TakeCalls(),
              c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList{});
  }
}

// The invitation picker is opened under the group's key; a change of the group closes the
// group's pickers of kind 2, quitting and dismissing every picker of the group; pickers of
// other groups stay open.
TEST_F(PublicGroupListTest, ChangesOfAGroupCloseItsMemberPickers) {
  GeneratedSkin skin;
  // Stays in the table for the whole test, which is why the deletes below name group 10001.
  Insert(10002, QStringLiteral("1001,1002"));
  struct Case {
    const char* what;
    std::function<bool(CPublicGroupList&, std::int32_t)> operation;
    bool inviteOpen, dataOpen;  // group 10001's pickers of kinds 1 and 2 afterwards
  };
  const Case cases[] = {
      {"modify",
       [](CPublicGroupList& l, std::int32_t id) {
         return l.ModifyGroup(id, 0, QStringLiteral("新名字"), {});
       },
       true, false},
      {"quit", [](CPublicGroupList& l, std::int32_t id) { return l.QuitGroup(id); }, false, false},
      {"dismiss", [](CPublicGroupList& l, std::int32_t id) { return l.DismissGroup(id, false); },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExecuteSqlOnFile(QStringLiteral("DELETE FROM publicgroup WHERE sid=10001"),
                     UserFolders::MainDbPath());
    const std::int32_t id = Insert(10001, QStringLiteral("1001,1002,1003"));
    m_list.Build();
    CExDialog invite, data, otherGroup;
    for (CExDialog* dialog : {&invite, &data, &otherGroup})
      dialog->Create();
    // A picker is registered under a group number and a kind together, so the first two differ in
    // kind and the third in its group.
    RegisterMemberPicker(&invite, {10001, kInvitationPicker});
    RegisterMemberPicker(&data, {10001, kGroupDataPicker});
    RegisterMemberPicker(&otherGroup, {10002, kInvitationPicker});
    ASSERT_TRUE(c.operation(m_list, id));
    // A changed name leaves the invitation picker open, as the case expects true for it; quitting
    // and dismissing close it.
    EXPECT_EQ(invite.isVisible(), c.inviteOpen);
    EXPECT_EQ(data.isVisible(), c.dataOpen);
    EXPECT_TRUE(otherGroup.isVisible());
    TakeRequests();
    // The dialogs belong to this round and are destroyed at its end, so their registrations are
    // dropped before the next round makes new ones.
    for (const std::uint32_t group : {10001u, 10002u})
      ForgetGroupPickerWindow(group, nullptr);
  }

  // The invitation picker is asked for under the group's number and the invitation kind.
  ExecuteSqlOnFile(QStringLiteral("DELETE FROM publicgroup WHERE sid=10001"),
                   UserFolders::MainDbPath());
  const std::int32_t id = Insert(10001, QStringLiteral("1001,1002,1003"));
  m_list.Build();
  // 1004 is not a member yet, so the invitation has somebody to go to and succeeds.
  m_dialogs.picks.push_back(std::vector<std::int32_t>{1004});
  ASSERT_TRUE(m_list.InviteMembers(id));
  ASSERT_EQ(m_dialogs.pickedFor.size(), 1u);
  // The key is the group number 10001, not the row id that InviteMembers was called with.
  EXPECT_EQ(m_dialogs.pickedFor[0].groupNumber, 10001u);
  EXPECT_EQ(m_dialogs.pickedFor[0].kind, kInvitationPicker);
  TakeRequests();
}
