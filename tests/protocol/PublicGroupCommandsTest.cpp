// The public-group answers and notices applied to publicgroup, and what they ask of the
// windows (recorded by a fake registered at the process-wide boundary).

#include <gtest/gtest.h>

#include <QStringList>

#include <map>

#include "ByteOrder.h"
#include "CommandDispatch.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "ContactDirectory.h"
#include "ContactStatements.h"
#include "GroupChatWindowCalls.h"
#include "GroupCopies.h"
#include "GroupMainWindowCalls.h"
#include "GroupSearchDialogCalls.h"
#include "GroupVerifyCommands.h"
#include "GroupVerifyListCalls.h"
#include "InboundPacket.h"
#include "KeptMessages.h"
#include "PublicGroupCommands.h"
#include "PublicGroupPaneCalls.h"
#include "ReceivedMessage.h"
#include "RecordingWindow.h"
#include "Sqlite.h"
#include "UserDatabaseFolder.h"
#include "UserFolders.h"

namespace {

// Stands in for every group window: records each call as a text; the pane holds the records
// stored in it. Registered for the test's lifetime.
class RecordingGroupWindows : public PublicGroupPaneCalls,
                              public GroupChatWindowCalls,
                              public GroupMainWindowCalls,
                              public GroupSearchDialogCalls,
                              public GroupVerifyListCalls {
 public:
  // As a member of the fixture, the fake is registered before SetUp runs and unregistered when the
  // fixture is destroyed, after TearDown. The null registration in the destructor keeps the
  // process-wide pointers from outliving the object.
  RecordingGroupWindows() { Register(this); }
  ~RecordingGroupWindows() override { Register(nullptr); }
  // Each of the five bases has a static Register of its own, so the calls must be qualified. The
  // pointer converts to the matching base each time, and null stays null, which lets the
  // destructor share this routine.
  static void Register(RecordingGroupWindows* windows) {
    PublicGroupPaneCalls::Register(windows);
    GroupChatWindowCalls::Register(windows);
    GroupMainWindowCalls::Register(windows);
    GroupSearchDialogCalls::Register(windows);
    GroupVerifyListCalls::Register(windows);
  }

  bool superAdmin = false;
  // The id that PendingSearch reports. Empty means that no search is waiting for an answer.
  std::optional<std::uint32_t> search;
  // Keyed by the local row id that InsertPublicGroup returns, not by the server's sid. A group
  // created offline has sid 0 until the server answers, so the sid could not serve as the key.
  std::map<std::int32_t, PublicGroupInfo> records;
  std::vector<std::int32_t> idle;  // groups whose answer arrived, in order
  QStringList calls;
  std::vector<GroupApplyInfo> results;
  GroupVerifyFields verify;
  // The handlers pass 0 for a live invitation and 1 for a stored one, so -1 shows that none has
  // arrived.
  int verifyStored = -1;

  bool HasPaneItem(std::int32_t id) override { return records.contains(id); }
  // Only the call is noted. The record itself goes away through ForgetPaneRecord, so a test can
  // check the two effects separately.
  void RemovePaneItem(std::int32_t id) override { calls << QStringLiteral("remove %1").arg(id); }
  void RelabelPaneItem(std::int32_t id, const QString& name) override {
    calls << QStringLiteral("relabel %1 %2").arg(id).arg(name);
  }
  // For an unknown id the caller's record is left as it was and the result is false.
  bool GetPaneRecord(std::int32_t id, PublicGroupInfo& record) override {
    if (!records.contains(id)) return false;
    record = records[id];
    return true;
  }
  void StorePaneRecord(std::int32_t id, const PublicGroupInfo& record) override {
    records[id] = record;
  }
  void ForgetPaneRecord(std::int32_t id) override { records.erase(id); }
  void MarkGroupIdle(std::int32_t id) override { idle.push_back(id); }
  // The texts for the list and chat window calls carry the sid, while those of the pane items and
  // the created prompt carry the local row id. Expected strings in the tests must use the matching
  // one.
  void AddPublicGroupToList(const PublicGroupInfo& g) override {
    calls << QStringLiteral("add %1").arg(g.sid);
  }
  void AddPublicGroupMembersToList(const PublicGroupInfo& g) override {
    calls << QStringLiteral("members %1 %2").arg(g.sid).arg(g.member);
  }
  void ShowGroupNotice(const QString& text) override { calls << QStringLiteral("notice ") + text; }
  void ShowGroupCreatedPrompt(std::int32_t id) override {
    calls << QStringLiteral("created %1").arg(id);
  }
  void CloseForGroupGone(std::uint32_t sid) override {
    calls << QStringLiteral("close %1").arg(sid);
  }
  void OnGroupRenamed(std::uint32_t sid, const QString& name) override {
    calls << QStringLiteral("renamed %1 %2").arg(sid).arg(name);
  }
  void SetGroupAdminButton(std::uint32_t sid) override {
    calls << QStringLiteral("button %1").arg(sid);
  }
  bool IsSuperAdmin() override { return superAdmin; }
  // The id is written only when a search is set, so the caller has to look at the result before
  // using it.
  bool PendingSearch(std::uint32_t& id) override {
    if (search) id = *search;
    return search.has_value();
  }
  void AppendSearchResult(const GroupApplyInfo& info) override { results.push_back(info); }
  void SearchAnswered() override { calls << QStringLiteral("answered"); }
  void OnGroupInvitation(const GroupVerifyFields& f, int stored, std::uint32_t) override {
    verify = f;
    verifyStored = stored;
  }
  void HandleCheckResult(std::uint16_t result, std::uint32_t id, std::uint16_t answer) override {
    calls << QStringLiteral("check %1 %2 %3").arg(result).arg(id).arg(answer);
  }
};

// Knows one contact by name.
class KnownContacts : public ContactDirectory {
 public:
  // Any other id leaves the contact info untouched, which is how a handler meets a member whose
  // name is not known.
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    if (id != 1003) return;
    info.m_nId = id;
    info.m_strName = QStringLiteral("Carol");
  }
};

// Each test calls a handler directly with a built packet, then compares the publicgroup rows, the
// calls noted by the fake windows and the tips posted to the main window. OwnUserId is 1001
// throughout, so a member list with or without 1001 decides whether the user belongs to a group.
class PublicGroupCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes googletest skip the test body, so no handler runs without its
    // database folder.
    ASSERT_TRUE(m_folder.Ready());
    OwnUserId = 1001;
    LoginKey = 0;
    SendQueue.Clear();
    m_main.window().AcceptRecord(kMsgReceivedMessage);
    // The message hands over its packet through the LPARAM. The bytes are copied into the recorded
    // message while it is handled, so the test can still read them afterwards.
    m_main.window().Accept(kMsgGroupPacketQuiet, [](RecordedMessage& r, WPARAM, LPARAM l) {
      r.bytes = kMsgGroupPacketQuiet.Take(l)->bytes;
    });
  }
  void TearDown() override {
    SendQueue.Clear();
    OwnUserId = 0;
  }

  // Writes a group straight to the database and returns its local row id. The name follows from
  // the sid, so sid 20 gives "G20" and a group not yet known to the server, with sid 0, gives
  // "G0". The order is the number by which a create answer finds its group.
  std::int32_t Insert(std::uint32_t sid, const QString& member, std::uint32_t updateTime,
                      std::uint32_t order = 0, const QString& admin = {}) {
    PublicGroupInfo group;
    group.sid = sid;
    group.name = QStringLiteral("G%1").arg(sid);
    group.master = 1001;
    group.admin = admin;
    group.member = member;
    group.orderid = order;
    group.update_time = updateTime;
    group.is_del = 1;
    return InsertPublicGroup(group);
  }
  // One text per row with the seven columns joined by "|". Ordering by the local id gives
  // insertion order, so an updated row keeps its place and a newly stored one comes last.
  QStringList Rows() {
    return QueryRows(UserFolders::MainDbPath(),
                     QStringLiteral("select sid,name,master,admin,member,update_time,is_del from "
                                    "publicgroup order by id"),
                     7);
  }
  // Tips reach the window as posted messages, so Settle has to run first. Without it a missing tip
  // could simply be one that has not arrived yet.
  QStringList Tips() {
    QStringList tips;
    for (const auto& m : m_main.window().Messages())
      if (m.message == kMsgShowTip) tips << m.text;
    return tips;
  }
  // Lets the posted messages arrive.
  void Settle() { EXPECT_TRUE(DrainPostQueue()); }

  UserDatabaseFolder m_folder;
  ScopedMainWindow m_main;
  RecordingGroupWindows m_windows;
};

// One full entry of list 132.
void Entry(BodyBytes& body, std::uint32_t sid, std::uint16_t state, std::uint32_t time,
           const QByteArray& name, std::vector<std::uint32_t> members) {
  // States 2 and 3 use the short form, which ends after sid, state and time: 4 + 2 + 4 = 10 bytes.
  // In the full form the name is preceded by its byte length and the member ids by their count.
  body.U32(sid).U16(state).U32(time);
  if (state == 2 || state == 3) return;
  body.U32(static_cast<std::uint32_t>(name.size())).Bytes(name).U32(0).U16(1).U16(0).U32(1001);
  body.U32(0).U32(static_cast<std::uint32_t>(members.size())).U32s(members);
}

}  // namespace

// An entry counts only if its time is greater than the stored one: 150 against 100 is applied to
// group 21, while 100 against 100 leaves group 20 alone although the member list differs. Expected
// rows start with the three inserted beforehand, followed by the new ones in list order.
TEST_F(PublicGroupCommandsTest, TheGroupListAppliesNewerEntriesOnly) {
  Insert(20, QStringLiteral("1001,1002"), 100);
  Insert(21, QStringLiteral("1001"), 100);
  Insert(22, QStringLiteral("1001,1003"), 100);
  BodyBytes body;
  body.U32(6);
  Entry(body, 10, 1, 50, "joined", {1001, 1002});  // new, with the own id: inserted and shown
  Entry(body, 11, 2, 50, "", {});                  // dismissed and unknown: nothing
  Entry(body, 20, 1, 100, "same age", {1001});     // not newer: nothing
  Entry(body, 21, 2, 150, "", {});                 // newer, dismissed: short form
  Entry(body, 22, 1, 160, "G22", {1003});          // the own id was taken out
  Entry(body, 23, 1, 10, "other", {1005});         // new without the own id: stored only
  OnPublicGroupSync(MessageOf(CMDG_PUBLIC_GROUPS, body));
  EXPECT_EQ(Rows(), (QStringList{QStringLiteral("20|G20|1001||1001,1002|100|1"),
                                 QStringLiteral("21|G21|1001||1001|150|2"),
                                 QStringLiteral("22|G22|1001||1003|160|1"),
                                 QStringLiteral("10|joined|1001||1001,1002|50|1"),
                                 QStringLiteral("23|other|1001||1005|10|1")}));
  Settle();
  // Group 23 gives no tip, since the own id is not in it. Group 21 was dismissed and group 22 lost
  // the own id, yet both are announced with the same wording.
  EXPECT_EQ(Tips(), (QStringList{QStringLiteral("成功加入 joined！"),
                                 QStringLiteral("您已被管理员移出群：G21！"),
                                 QStringLiteral("您已被管理员移出群：G22！")}));
  EXPECT_TRUE(m_windows.calls.contains(QStringLiteral("add 10")));
  EXPECT_TRUE(m_windows.calls.contains(QStringLiteral("close 22")));
}

// The list is written in one transaction, but a row the database refuses is logged and the
// others are still stored; the refused group is not put into the pane, which would hold a
// group without a row.
TEST_F(PublicGroupCommandsTest, ARefusedRowOfTheGroupListLeavesTheOthersStored) {
  // Group 21 exists already, so its entry takes the update path, which the INSERT trigger does not
  // touch. Groups 10 and 12 stand before and after the refused one, to show that the writing goes
  // on past it.
  Insert(21, QStringLiteral("1001"), 100);
  {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    // The trigger is part of the database schema, so it also holds for the connection the handler
    // uses. In SQLite, RAISE(ABORT) undoes the failing statement alone and leaves the surrounding
    // transaction open, which is what allows the later rows to be stored.
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON publicgroup WHEN "
                                        "NEW.sid=11 BEGIN SELECT RAISE(ABORT, 'refused'); END")),
              0);
  }
  BodyBytes body;
  body.U32(4);
  Entry(body, 10, 1, 50, "first", {1001});
  Entry(body, 11, 1, 50, "refused", {1001});
  Entry(body, 21, 1, 150, "renamed", {1001});
  Entry(body, 12, 1, 50, "last", {1001});
  OnPublicGroupSync(MessageOf(CMDG_PUBLIC_GROUPS, body));
  EXPECT_EQ(Rows(), (QStringList{QStringLiteral("21|renamed|1001||1001|150|1"),
                                 QStringLiteral("10|first|1001||1001|50|1"),
                                 QStringLiteral("12|last|1001||1001|50|1")}));
  Settle();
  EXPECT_EQ(Tips(), (QStringList{QStringLiteral("成功加入 first！"),
                                 QStringLiteral("您已加入群：renamed！"),
                                 QStringLiteral("成功加入 last！")}));
  // Filtering by "add " leaves out the other window calls. The stored groups appear in list order,
  // and 11 is absent because its row was refused.
  EXPECT_EQ(
      m_windows.calls.filter(QStringLiteral("add ")),
      (QStringList{QStringLiteral("add 10"), QStringLiteral("add 21"), QStringLiteral("add 12")}));
}

TEST_F(PublicGroupCommandsTest, ATruncatedGroupListChangesNothing) {
  BodyBytes body;
  body.U32(3);
  Entry(body, 10, 1, 50, "a", {1001});
  body.U32(11).U16(1).U32(50).U32(10).Bytes("short");  // the name runs past the body
  OnPublicGroupSync(MessageOf(CMDG_PUBLIC_GROUPS, body));
  // Group 10 was complete and would have been valid alone, but it has no row either: one
  // unreadable entry drops the whole list before anything is written.
  EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(PublicGroupCommandsTest, ACreateAnswerGivesTheServerIdOrLogsTheLoss) {
  // The group as it stands before the server knows it: sid 0 and time 0, with order number 4242 as
  // the only link to the coming answer.
  const std::int32_t id = Insert(0, QStringLiteral("1001"), 0, 4242);
  // PacketOf takes pairs of offset and value, first the 32-bit fields and then the 16-bit ones.
  // Offset 12 holds the order number, 16 the new sid and 24 the server's time, so the row turns
  // from 0 and 0 into 10001 and 500. Its name stays "G0".
  OnCreateGroupAck(PacketOf(CMDG_GROUP_CREATE_ANSWER, 28, {{12, 4242}, {16, 10001}, {24, 500}}));
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("10001|G0|1001||1001|500|1")});
  EXPECT_EQ(m_windows.records.at(id).sid, 10001u);
  EXPECT_EQ(m_windows.calls, QStringList{QStringLiteral("created %1").arg(id)});
  // An answer that finds no local group opens no prompt.
  m_windows.calls.clear();
  OnCreateGroupAck(PacketOf(CMDG_GROUP_CREATE_ANSWER, 28, {{12, 9999}, {16, 10002}, {24, 500}}));
  EXPECT_TRUE(m_windows.calls.isEmpty());
  // A refusal takes the group out of the pane and says why.
  OnCreateGroupAck(PacketOf(CMDG_GROUP_CREATE_ANSWER, 28, {{12, 4242}, {16, 0}}, {{20, 1}}));
  // The refusal carries sid 0 and still finds the group, because the row keeps order number 4242
  // after the earlier success.
  EXPECT_TRUE(m_windows.calls.contains(QStringLiteral("notice 创建群失败，权限不足")));
  EXPECT_FALSE(m_windows.records.contains(id));
}

// The order of steps matters: the backup is taken from the unedited row before the edit is saved.
// The first refusal uses that backup up, so the second one finds nothing to restore, and the
// edited row is still there for the success at the end.
TEST_F(PublicGroupCommandsTest, ARefusedEditTakesTheGroupBackToItsStateBeforeTheEdit) {
  const std::int32_t id = Insert(30, QStringLiteral("1001,1002"), 300);
  PublicGroupInfo before;
  ASSERT_TRUE(GetPublicGroupById(id, before));
  RememberGroupBeforeEdit(before);
  PublicGroupInfo edited = before;
  edited.name = QStringLiteral("edited");
  // Time 0 marks the edit as not yet confirmed by the server. The refusal brings back 300 from the
  // backup, and the acceptance replaces the 0 with 333.
  edited.update_time = 0;
  SavePublicGroupRecord(edited, false);
  PublicGroupPaneCalls::Register(nullptr);  // the pane is closed: the backup still restores the row
  OnModifyGroupAck(PacketOf(CMDG_GROUP_MODIFY_ANSWER, 28, {{12, 1}, {16, 30}}, {{20, 1}}));
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("30|G30|1001||1001,1002|300|1")});

  // Without a backup and without the pane the refusal changes nothing.
  SavePublicGroupRecord(edited, false);
  OnModifyGroupAck(PacketOf(CMDG_GROUP_MODIFY_ANSWER, 28, {{12, 1}, {16, 30}}, {{20, 2}}));
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("30|edited|1001||1001,1002|0|1")});
  // Success stores the server's time.
  OnModifyGroupAck(PacketOf(CMDG_GROUP_MODIFY_ANSWER, 28, {{12, 1}, {16, 30}, {24, 333}}));
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("30|edited|1001||1001,1002|333|1")});
}

TEST_F(PublicGroupCommandsTest, AdministrationAnswersPromptAsTheirCommandSays) {
  Insert(40, QStringLiteral("1001"), 300);
  // This answer holds its group at offset 20 and its result at 24, whereas the dismissal has the
  // group at 16. The result field is not set and therefore reads 0, which means success, and the
  // tip appears although group 999 has no row.
  OnInviteAck(PacketOf(CMDG_GROUP_INVITE_ANSWER, 32,
                       {{12, 1}, {20, 999}, {28, 5}}));  // unknown group, result 0
  OnDismissGroupAck(PacketOf(CMDG_GROUP_DISMISS_ANSWER, 28, {{12, 1}, {16, 40}, {24, 301}}));
  Settle();
  EXPECT_EQ(Tips(),
            (QStringList{QStringLiteral("成功发送邀请！"), QStringLiteral("成功解散群：G40！")}));
}

// One group goes through all the notices in turn. Each step starts from the row the previous one
// left and carries a later time, from 110 up to 170, so moving or removing a step changes the
// expected rows after it.
TEST_F(PublicGroupCommandsTest, NoticesChangeTheRowAndTheWindows) {
  const std::int32_t id = Insert(50, QStringLiteral("1001,1002"), 100, 0, QStringLiteral("1002"));
  // An empty record is enough to make HasPaneItem answer true for this group.
  m_windows.records[id] = {};
  // 138: name and synopsis changed.
  PacketCopy info = PacketOf(CMDG_GROUP_CHANGED, 852, {{12, 50}, {16, 110}}, {{20, 2}});
  PutText(info, 22, "新名字");
  PutText(info, 83, "syn");
  OnGroupInfoChanged(info);
  // Synopsis and validation type are not among the columns of Rows, so they are read with a query
  // of their own.
  EXPECT_EQ(QueryRows(UserFolders::MainDbPath(),
                      QStringLiteral("select name,synopsis,validate_type from publicgroup"), 3),
            QStringList{QStringLiteral("新名字|syn|2")});
  EXPECT_TRUE(m_windows.calls.contains(QStringLiteral("renamed 50 新名字")));

  // 144: members joined (one already in), with the system message of the names known.
  KnownContacts contacts;
  // The contacts object is local to this test, so it is registered just for the one call that
  // needs names. It is unregistered before the assertions that could leave the test early, so no
  // pointer to it remains.
  ContactDirectory::Register(&contacts);
  BodyBytes joined;
  joined.U32(120).U32(0).U32(0).U32(50).U32(2).U32(1002).U32(1003);
  OnGroupMemberJoined(MessageOf(CMDG_GROUP_MEMBERS_ADDED, joined));
  ContactDirectory::Register(nullptr);
  // 1002 was in the list already and is not added twice; 1003 is appended at the end, and the time
  // becomes 120.
  EXPECT_EQ(Rows()[0], QStringLiteral("50|新名字|1001|1002|1001,1002,1003|120|1"));
  const auto system = m_main.window().WaitFor(kMsgReceivedMessage);
  ASSERT_TRUE(system);
  const auto message = std::any_cast<ReceivedMessage>(system->payload);
  EXPECT_EQ(message.kind, 2);
  EXPECT_EQ(message.sender, QStringLiteral("加入群系统消息"));
  EXPECT_EQ(message.receivers, QStringLiteral("50"));
  EXPECT_TRUE(message.content.endsWith(QStringLiteral(" Carol 加入了群")))
      << message.content.toStdString();
  BodyBytes nobody;
  nobody.U32(130).U32(0).U32(0).U32(50).U32(0);
  OnGroupMemberJoined(MessageOf(CMDG_GROUP_MEMBERS_ADDED, nobody));
  BodyBytes cut;
  cut.U32(130).U32(0).U32(0).U32(50).U32(3).U32(1004);
  OnGroupMemberJoined(MessageOf(CMDG_GROUP_MEMBERS_ADDED, cut));
  // Both bodies carry time 130, yet the row still shows 120. Neither a count of 0 nor a count of 3
  // with one id sent is applied, not even in part, so 1004 does not appear.
  EXPECT_EQ(Rows()[0], QStringLiteral("50|新名字|1001|1002|1001,1002,1003|120|1"));

  // 150: an administrator made one again changes nothing; level 3 takes him out.
  m_windows.calls.clear();
  OnGroupAdminChanged(
      PacketOf(CMDG_GROUP_LEVEL_CHANGED, 32, {{16, 50}, {20, 1002}, {28, 140}}, {{24, 2}}));
  EXPECT_TRUE(m_windows.calls.isEmpty());
  OnGroupAdminChanged(
      PacketOf(CMDG_GROUP_LEVEL_CHANGED, 32, {{16, 50}, {20, 1001}, {28, 141}}, {{24, 2}}));
  // Level 2 appends 1001 to the administrators. Level 1, in the next step, changes the master
  // column from 1001 to 1003 and leaves the administrators as they are.
  EXPECT_EQ(Rows()[0], QStringLiteral("50|新名字|1001|1002,1001|1001,1002,1003|141|1"));
  EXPECT_TRUE(m_windows.calls.contains(QStringLiteral("button 50")));
  OnGroupAdminChanged(
      PacketOf(CMDG_GROUP_LEVEL_CHANGED, 32, {{16, 50}, {20, 1003}, {28, 142}}, {{24, 1}}));
  EXPECT_EQ(Rows()[0], QStringLiteral("50|新名字|1003|1002,1001|1001,1002,1003|142|1"));

  // 147: others taken out, then the own id.
  BodyBytes removed;
  removed.U32(150).U32(50).U32(1).U32(1002);
  OnGroupMembersChanged(MessageOf(CMDG_GROUP_MEMBERS_REMOVED, removed));
  // Removing 1002 takes the id out of the members and the administrators alike, so nobody stays
  // administrator of a group without being in it.
  EXPECT_EQ(Rows()[0], QStringLiteral("50|新名字|1003|1001|1001,1003|150|1"));
  BodyBytes self;
  self.U32(160).U32(50).U32(1).U32(1001);
  OnGroupMembersChanged(MessageOf(CMDG_GROUP_MEMBERS_REMOVED, self));
  // When the own id is taken out, the row is kept and is_del stays 1. It turns to 2 only with the
  // dismissal that follows.
  EXPECT_EQ(Rows()[0], QStringLiteral("50|新名字|1003||1003|160|1"));
  EXPECT_TRUE(m_windows.calls.contains(QStringLiteral("close 50")));

  // 141: dismissed.
  OnGroupDismissed(PacketOf(CMDG_GROUP_DISMISSED, 20, {{12, 50}, {16, 170}}));
  EXPECT_EQ(Rows()[0], QStringLiteral("50|新名字|1003||1003|170|2"));
  Settle();
  // The comparison covers the whole sequence: only the removal of the own id gave a tip, and the
  // later dismissal added none.
  EXPECT_EQ(Tips(), QStringList{QStringLiteral("您已被管理员移出群：新名字！")});
}

TEST_F(PublicGroupCommandsTest, BecomingASuperAdministratorAsksForEveryGroup) {
  BodyBytes admins;
  // The body holds the time, the number of ids and the ids. Since 1001 is among them, the handler
  // queues command 131, read below from offset 2 of the packet.
  admins.U32(5).U32(2).U32(1005).U32(1001);
  OnSuperAdminChanged(MessageOf(CMDG_GROUP_ADMINS, admins));
  auto packets = SendQueue.TakeAll();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(LoadU16BE(packets[0].data() + 2), 131);
  EXPECT_EQ(QueryRows(UserFolders::MainDbPath(),
                      QStringLiteral("select admin,update_time from publicgroup_admin"), 2),
            QStringList{QStringLiteral("1005,1001|5")});
  // The fake's flag does not follow the stored list. Setting it by hand makes the user a super
  // administrator up to now, so that the empty list means a loss.
  m_windows.superAdmin = true;
  BodyBytes none;
  none.U32(6).U32(0);
  OnSuperAdminChanged(MessageOf(CMDG_GROUP_ADMINS, none));
  Settle();
  EXPECT_EQ(Tips(), QStringList{QStringLiteral("您已不再是超级管理员！")});
  EXPECT_EQ(SendQueue.Size(), 0u);
}

// A list whose count runs past the body, or a body cut inside its header, is dropped whole:
// the stored list stays and no request for every group goes out.
TEST_F(PublicGroupCommandsTest, ASuperAdministratorListCutShortChangesNothing) {
  // The stored list has time 5 and both cut bodies have time 9, so they cannot be passed over as
  // old; only their length can be the reason.
  BodyBytes stored;
  stored.U32(5).U32(1).U32(1005);
  OnSuperAdminChanged(MessageOf(CMDG_GROUP_ADMINS, stored));
  const QStringList before =
      QueryRows(UserFolders::MainDbPath(),
                QStringLiteral("select admin,update_time from publicgroup_admin"), 2);
  ASSERT_EQ(before, QStringList{QStringLiteral("1005|5")});
  BodyBytes overCounted, headerOnly;
  // The own id is among the two ids sent. Reading them in spite of the wrong count would queue the
  // request for every group, which the check of the queue would reveal.
  overCounted.U32(9).U32(3).U32(1001).U32(1005);  // three ids announced, two sent
  headerOnly.U32(9).U16(0);
  for (const BodyBytes* body : {&overCounted, &headerOnly}) {
    OnSuperAdminChanged(MessageOf(CMDG_GROUP_ADMINS, *body));
    EXPECT_EQ(QueryRows(UserFolders::MainDbPath(),
                        QStringLiteral("select admin,update_time from publicgroup_admin"), 2),
              before);
    EXPECT_EQ(SendQueue.Size(), 0u);
  }
}

TEST_F(PublicGroupCommandsTest, SearchResultsReachOnlyTheirSearch) {
  BodyBytes body;
  body.U32(88).U32(2);
  // An entry is the sid, the name with its length, the synopsis with its length, a 16-bit field,
  // the owner's id and the owner's name with its length. A length of 0 is followed directly by the
  // next field.
  body.U32(10001).U32(2).Bytes("g1").U32(0).U16(1).U32(1001).U32(5).Bytes("Alice");
  body.U32(10002).U32(2).Bytes("g2").U32(3).Bytes("syn").U16(0).U32(1002).U32(0);
  // The answer belongs to search 88. While 87 is pending, it is dropped without a result and
  // without the "answered" call.
  m_windows.search = 87;
  OnFindGroupResult(MessageOf(CMDG_GROUP_FIND_ANSWER, body));
  EXPECT_TRUE(m_windows.results.empty());
  m_windows.search = 88;
  OnFindGroupResult(MessageOf(CMDG_GROUP_FIND_ANSWER, body));
  ASSERT_EQ(m_windows.results.size(), 2u);
  EXPECT_EQ(m_windows.results[0].ownerName, QStringLiteral("Alice"));
  EXPECT_EQ(m_windows.results[1].synopsis, QStringLiteral("syn"));
  EXPECT_EQ(m_windows.calls, QStringList{QStringLiteral("answered")});
  // A cut entry ends the reading without the answer.
  m_windows.results.clear();
  m_windows.calls.clear();
  BodyBytes cut;
  cut.U32(88).U32(2).U32(10001).U32(2).Bytes("g1").U32(0).U16(1).U32(1001).U32(0).U32(10002);
  OnFindGroupResult(MessageOf(CMDG_GROUP_FIND_ANSWER, cut));
  // The second entry ends right after its sid. Unlike the group list, results are handed over as
  // they are read, so the complete first one is already in the dialog.
  EXPECT_EQ(m_windows.results.size(), 1u);
  EXPECT_TRUE(m_windows.calls.isEmpty());
}

TEST_F(PublicGroupCommandsTest, JoinAnswersPromptByTheirTables) {
  const struct {
    std::uint16_t command, answer, result;
    const char16_t* tip;  // null: no prompt
  } cases[] = {
      {234, 0, 0, nullptr},
      {234, 0, 6, u"已发送申请，请等待管理员验证。"},
      {234, 0, 5, u"加群申请失败,群的验证状态为拒绝加入。"},
      {234, 0, 9, u""},
      {236, 0, 3, u"其他管理员已经拒绝该请求。"},
      {236, 1, 3, nullptr},
      {236, 1, 0, u"您已拒绝该用户的加群申请。"},
      {236, 0, 1, u"成功，您已经是群的成员。"},
  };
  for (const auto& c : cases) {
    // Without clearing, a tip or call from the previous case would still be there and could
    // satisfy or spoil the next check.
    m_main.window().Clear();
    m_windows.calls.clear();
    // Answer 234 has just a result, at offset 24. Answer 236 has the administrator's answer there,
    // the result at 26 and the request id 77 at 16.
    const PacketCopy copy = c.command == CMDG_GROUP_JOIN_ANSWER
                                ? PacketOf(CMDG_GROUP_JOIN_ANSWER, 32, {}, {{24, c.result}})
                                : PacketOf(CMDG_GROUP_VERIFY_REPLY_ANSWER, 32, {{16, 77}},
                                           {{24, c.answer}, {26, c.result}});
    HandleGroupPacket(c.command, copy, 0);
    Settle();
    const QStringList tips = Tips();
    if (c.tip) {
      EXPECT_TRUE(tips.contains(QString::fromUtf16(c.tip))) << c.command << " " << c.result;
    } else {
      EXPECT_TRUE(tips.isEmpty()) << c.command << " " << c.result;
    }
    // The verify list hears of each 236 answer, even one without a prompt. Result 3 with answer 1
    // gives no tip but still records "check 3 77 1".
    if (c.command == CMDG_GROUP_VERIFY_REPLY_ANSWER) {
      EXPECT_EQ(m_windows.calls,
                QStringList{QStringLiteral("check %1 77 %2").arg(c.result).arg(c.answer)});
    }
  }
}

TEST_F(PublicGroupCommandsTest, AnInvitationReachesTheMainWindowLiveOrStored) {
  PacketCopy invitation =
      PacketOf(CMDG_GROUP_INVITATION, 1124, {{20, 5}, {24, 10001}, {28, 1001}, {32, 1002}});
  PutText(invitation, 36, "Bob");
  PutText(invitation, 293, "研发群");
  PutText(invitation, 354, "about");
  // Over the wire: the relay posts a copy of 1124 bytes with 3123.
  std::vector<std::uint8_t> wire = invitation.bytes;
  // The wire form begins with the total length and the command, both 16-bit and big-endian. They
  // are written here so that FromPacket accepts the bytes and the dispatcher sees command 237.
  StoreU16BE(wire.data(), 1124);
  StoreU16BE(wire.data() + 2, 237);
  auto packet = InboundPacket::FromPacket(wire.data(), wire.size());
  ASSERT_TRUE(packet);
  DispatchCommand(*packet, 1);
  const auto live = m_main.window().WaitFor(kMsgGroupPacket, 237);
  ASSERT_TRUE(live);
  ASSERT_EQ(live->bytes.size(), 1124u);
  // The test does by hand what follows the posted message: it passes the recorded bytes on to the
  // handler. The last argument, 0 here and 1 for the stored invitation below, arrives as
  // verifyStored.
  HandleGroupPacket(237, PacketCopy{live->bytes}, 0);
  EXPECT_EQ(m_windows.verify.operatorName, QStringLiteral("Bob"));
  EXPECT_EQ(m_windows.verify.groupName, QStringLiteral("研发群"));
  EXPECT_EQ(m_windows.verify.text, QStringLiteral("about"));
  EXPECT_EQ(m_windows.verify.requestId, 5u);
  EXPECT_EQ(m_windows.verify.groupSid, 10001u);
  EXPECT_EQ(m_windows.verify.partnerId, 1001u);
  EXPECT_EQ(m_windows.verify.operatorId, 1002u);
  EXPECT_EQ(m_windows.verifyStored, 0);
  // One's own missed invitation (210, type 17) goes with 3124 and the flag 1, recorded under
  // the 210's id; a short one reads zeros.
  const std::vector<std::uint8_t> shortInvitation(wire.begin(), wire.begin() + 100);
  DispatchCommand(MissedMessage(17, 0x91, 1650000000, true, shortInvitation), 1);
  const auto stored = m_main.window().WaitFor(kMsgGroupPacketQuiet, 237);
  const auto idRecord = m_main.window().Find(kMsgServerNotice, kNoticeMessageId);
  ASSERT_TRUE(idRecord);
  EXPECT_EQ(idRecord->value, 0x1000000091);
  ASSERT_TRUE(stored);
  // Only 100 bytes were sent, but the posted copy again has 1124. The operator's name at offset 36
  // lies within the part sent and survives, while the group name at 293 falls into the zeros and
  // reads as empty.
  ASSERT_EQ(stored->bytes.size(), 1124u);
  HandleGroupPacket(237, PacketCopy{stored->bytes}, 1);
  EXPECT_EQ(m_windows.verifyStored, 1);
  EXPECT_EQ(m_windows.verify.operatorName, QStringLiteral("Bob"));
  EXPECT_TRUE(m_windows.verify.groupName.isEmpty());
}

TEST_F(PublicGroupCommandsTest, EveryAnswerToARequestLetsTheGroupTakeRequestsAgain) {
  const std::int32_t id = Insert(60, QStringLiteral("1001,1002"), 300);
  struct Case {
    const char* what;
    // The four handlers share this signature, so one loop can run them all.
    void (*routine)(const PacketCopy&);
    PacketCopy answer;
  };
  const Case cases[] = {
      {"modify accepted", OnModifyGroupAck,
       PacketOf(CMDG_GROUP_MODIFY_ANSWER, 28, {{12, 1}, {16, 60}, {24, 301}})},
      {"level refused", OnSetMemberLevelAck,
       PacketOf(CMDG_GROUP_SET_LEVEL_ANSWER, 28, {{12, 1}, {16, 60}}, {{20, 1}})},
      {"removal refused", OnQuitOrKickAck,
       PacketOf(CMDG_GROUP_REMOVE_ANSWER, 28, {{12, 1}, {16, 60}}, {{20, 2}})},
      {"invitation refused", OnInviteAck,
       PacketOf(CMDG_GROUP_INVITE_ANSWER, 32, {{12, 1}, {20, 60}}, {{24, 2}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_windows.idle.clear();
    c.routine(c.answer);
    // The sid 60 in each answer must be turned into the local row id. Comparing the whole vector
    // also shows that the group is released exactly once per answer, whether the request was
    // accepted or refused.
    EXPECT_EQ(m_windows.idle, std::vector<std::int32_t>{id});
  }
}
