// The contact-group pane as data over a signed-in account's user.db: the groups and members it
// shows, and its commands: what they write to customgroup, what they tell the server and when
// they refuse.

#include <gtest/gtest.h>

#include "ContactSettings.h"
#include "ContactStore.h"
#include "ContactViewsTestSupport.h"
#include "GroupListTestSupport.h"
#include "QueuedRequests.h"
#include "RecordingPaneDialogs.h"
#include "SignedInAccount.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "contactviews/panes/ContactGroupList.h"

namespace {

constexpr std::int32_t kOwn = 1001;

// Runs the list against a real user.db, with a scripted set of dialogs in place of windows. Me and
// Carol have state 2, Dave has 1 and Bob is offline with 0; id 1099, used in some member texts, is
// not in the store.
class ContactGroupListTest : public ::testing::Test {
 protected:
  ContactGroupListTest() {
    OwnUserId = kOwn;
    // OwnUserId and SendQueue are globals that outlive a test, so they are set up here and reset
    // in the destructor; a command left in the queue would show up in the next test's checks.
    SendQueue.Clear();
    m_store.OwnRecord() = Person(kOwn, QStringLiteral("Me"), 2);
    m_store.PutCached(Person(1002, QStringLiteral("Bob"), 0));
    m_store.PutCached(Person(1003, QStringLiteral("Carol"), 2));
    m_store.PutCached(Person(1004, QStringLiteral("Dave"), 1));
  }
  ~ContactGroupListTest() override {
    SendQueue.Clear();
    OwnUserId = 0;
  }

  // Writes a group straight into the table and returns its row id. A sid of 0 stands for a group
  // the server has not confirmed. update_time starts at 9, so a write by the list shows as a
  // change to 0.
  std::int32_t Insert(const QString& name, const QString& member, std::uint32_t sid,
                      std::uint32_t order, std::uint32_t chatId = 0) {
    CSqlite db;
    EXPECT_EQ(db.Open(UserFolders::UserDbPath()), 0);
    EXPECT_EQ(db.Execute(QStringLiteral("INSERT INTO customgroup(sid,pc_id,name,member,orderid,"
                                        "chatid,create_time,update_time) VALUES(?,?,?,?,?,?,1,9)"),
                         {sid, 700 + order, name, member, order, chatId}),
              0);
    return static_cast<std::int32_t>(db.GetLastInsertId());
  }
  // "name|member|chatid|update_time" of the group, or empty when there is none.
  QString Row(std::int32_t id) {
    // Reads through a connection of its own, so the checks see what is stored and not what the
    // list holds in memory.
    CSqlite db;
    if (db.Open(UserFolders::UserDbPath()) != 0 ||
        db.ExecuteQuery(
            QStringLiteral("select name,member,chatid,update_time from customgroup where id=?"),
            {id}) != 0 ||
        db.NextRow() != 0) {
      return {};
    }
    // Both texts go into one arg call, so a marker such as %2 inside a group name is not replaced
    // by the member text.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(db.GetTextAt(0), db.GetTextAt(1))
        .arg(db.GetInt64At(2))
        .arg(db.GetInt64At(3));
  }

  SignedInAccount m_account;
  CContactStore m_store;
  RecordingPaneDialogs m_dialogs;
  // Declared last because it is built from the store and the dialogs, which must exist before it
  // and go after it.
  CContactGroupList m_list{m_store, m_dialogs};
};

}  // namespace

TEST_F(ContactGroupListTest, GroupsInTheirOrderWithKnownMembersOnlineFirst) {
  // Second is inserted before First but has the higher orderid, so the expected order comes from
  // orderid and not from the row ids.
  const std::int32_t second =
      Insert(QStringLiteral("Second"), QStringLiteral("1002,1099,1003"), 0, 2);
  const std::int32_t first = Insert(QStringLiteral("First"), QStringLiteral("1004,1002"), 0, 1);
  const std::int32_t empty = Insert(QStringLiteral("Empty"), {}, 0, 3);
  m_list.Build();
  ASSERT_EQ(m_list.Groups().size(), 3u);
  EXPECT_EQ(m_list.Groups()[0].group.m_nId, first);
  EXPECT_EQ(m_list.Groups()[1].group.m_nId, second);
  EXPECT_EQ(m_list.Groups()[2].group.m_nId, empty);
  // Carol is stored last but is online, so she comes before Bob.
  EXPECT_EQ(MemberIds(m_list.FindGroup(second)),
            (std::vector<std::int32_t>{1003, 1002}));  // 1099 unknown
  EXPECT_EQ(MemberIds(m_list.FindGroup(first)), (std::vector<std::int32_t>{1004, 1002}));
  // Bob comes online: he moves into the online block of both groups.
  m_list.UpdateContactStatus(Person(1002, QStringLiteral("Bob"), 2));
  EXPECT_EQ(MemberIds(m_list.FindGroup(second)), (std::vector<std::int32_t>{1003, 1002}));
  // Bob, now with state 2, passes Dave, who has state 1. In the other group he stays behind Carol,
  // whose state is also 2.
  EXPECT_EQ(MemberIds(m_list.FindGroup(first)), (std::vector<std::int32_t>{1002, 1004}));
}

TEST_F(ContactGroupListTest, CommandsWriteTheTableTheListAndTellTheServer) {
  // The two groups differ in sid: changes to this one, with 55, are queued as updates, while
  // changes to the local one, with 0, are queued as an add.
  const std::int32_t confirmed =
      Insert(QStringLiteral("Team"), QStringLiteral("1002,1003,1099"), 55, 1, 777);
  const std::int32_t local = Insert(QStringLiteral("Local"), QStringLiteral("1003"), 0, 2, 888);
  m_list.Build();

  // Removing a member: the remaining shown members, each once; the conversation unbound.
  ASSERT_TRUE(m_list.RemoveMember(confirmed, 1002));
  EXPECT_EQ(m_dialogs.TakeShown(),
            QStringList{QStringLiteral("提示|您确定要把联系人“Bob”从“Team”分组中删除吗？")});
  // Only shown members are written back, so the unknown 1099 goes along with Bob: "1002,1003,1099"
  // becomes "1003". The chat id falls from 777 to 0 and update_time from 9 to 0.
  EXPECT_EQ(Row(confirmed), QStringLiteral("Team|1003|0|0"));
  EXPECT_EQ(MemberIds(m_list.FindGroup(confirmed)), std::vector<std::int32_t>{1003});
  // Taking the commands empties the queue, so each such check covers just the steps since the one
  // before.
  EXPECT_EQ(TakeQueuedCommands(), std::vector<std::uint16_t>{CMDG_CUSTOM_GROUP_UPDATE});
  // Removing the last member stores an empty member text.
  ASSERT_TRUE(m_list.RemoveMember(local, 1003));
  EXPECT_EQ(Row(local), QStringLiteral("Local||0|0"));
  EXPECT_EQ(TakeQueuedCommands(), std::vector<std::uint16_t>{CMDG_CUSTOM_GROUP_ADD});

  // Renaming: a quote is kept; the same or an empty name writes nothing.
  m_dialogs.names = {QStringLiteral("Team"), QString(), QStringLiteral("Bob's")};
  EXPECT_FALSE(m_list.Rename(confirmed));
  EXPECT_FALSE(m_list.Rename(confirmed));
  EXPECT_TRUE(TakeQueuedCommands().empty());
  ASSERT_TRUE(m_list.Rename(confirmed));
  EXPECT_EQ(Row(confirmed), QStringLiteral("Bob's|1003|0|0"));
  EXPECT_EQ(m_list.FindGroup(confirmed)->group.m_strName, QStringLiteral("Bob's"));
  EXPECT_EQ(TakeQueuedCommands(), std::vector<std::uint16_t>{CMDG_CUSTOM_GROUP_UPDATE});

  // Adding: 200 people are refused, 199 stored (the picker starts from the shown members).
  std::vector<std::int32_t> many;
  for (std::int32_t i = 0; i < 200; ++i)
    many.push_back(2000 + i);
  m_dialogs.TakeShown();
  // The first pick has the 200 ids 2000 to 2199; the second drops the last and has 199, the
  // largest number accepted.
  m_dialogs.picks = {many, std::vector<std::int32_t>(many.begin(), many.end() - 1)};
  EXPECT_FALSE(m_list.AddMembers(confirmed));
  EXPECT_EQ(m_dialogs.TakeShown(), (QStringList{QStringLiteral("pick 1|1003"),
                                                QStringLiteral("提示|联系组人数不能超过199人！")}));
  EXPECT_EQ(Row(confirmed), QStringLiteral("Bob's|1003|0|0"));
  ASSERT_TRUE(m_list.AddMembers(confirmed));
  // The row begins with the first pick and not with the earlier 1003. The picked ids are stored
  // although the contact store does not know them.
  EXPECT_TRUE(Row(confirmed).startsWith(QStringLiteral("Bob's|2000,2001,")));
  EXPECT_EQ(TakeQueuedCommands(), std::vector<std::uint16_t>{CMDG_CUSTOM_GROUP_UPDATE});

  // Deleting: cancelled, then offline (asked first), then done.
  m_dialogs.answers = {2};
  EXPECT_FALSE(m_list.Delete(local));
  m_store.OwnRecord().m_nState = 0;
  m_dialogs.TakeShown();
  EXPECT_FALSE(m_list.Delete(local));
  EXPECT_EQ(m_dialogs.TakeShown(),
            (QStringList{QStringLiteral("提示|您确定要删除“Local”这个联系组吗？"),
                         QStringLiteral("提示|您还未登录！")}));
  EXPECT_FALSE(Row(local).isEmpty());
  EXPECT_TRUE(TakeQueuedCommands().empty());
  m_store.OwnRecord().m_nState = 2;
  ASSERT_TRUE(m_list.Delete(local));
  EXPECT_TRUE(Row(local).isEmpty());
  EXPECT_EQ(m_list.FindGroup(local), nullptr);
  // The deletion is queued even for a group inserted with sid 0.
  EXPECT_EQ(TakeQueuedCommands(), std::vector<std::uint16_t>{CMDG_CUSTOM_GROUP_DELETE});
}

TEST_F(ContactGroupListTest, ConfirmingThePickerUnchangedKeepsOnlyAConfirmedGroupsConversation) {
  const std::int32_t confirmed =
      Insert(QStringLiteral("A"), QStringLiteral("1003,1002"), 55, 1, 777);
  const std::int32_t local = Insert(QStringLiteral("B"), QStringLiteral("1003,1002"), 0, 2, 888);
  m_list.Build();
  // Both picks hold the same two people as the stored text, only in another order. The confirmed
  // group therefore keeps conversation 777, while the local one loses 888; both rows are rewritten
  // in the picked order with update_time 0.
  m_dialogs.picks = {std::vector<std::int32_t>{1002, 1003}, std::vector<std::int32_t>{1002, 1003}};
  ASSERT_TRUE(m_list.AddMembers(confirmed));
  ASSERT_TRUE(m_list.AddMembers(local));
  EXPECT_EQ(Row(confirmed), QStringLiteral("A|1002,1003|777|0"));
  EXPECT_EQ(Row(local), QStringLiteral("B|1002,1003|0|0"));
}

TEST_F(ContactGroupListTest, NewGroupsAskForANameAndNeedTheUserOnline) {
  m_dialogs.names = {QStringLiteral("新组")};
  // NewGroup returns the id of the new row, or -1 when it refuses.
  const std::int32_t id = m_list.NewGroup(1700000000);
  ASSERT_GT(id, 0);
  EXPECT_EQ(m_dialogs.TakeShown(), QStringList{QStringLiteral("name 1|")});
  EXPECT_EQ(Row(id), QStringLiteral("新组||0|0"));
  ASSERT_EQ(m_list.Groups().size(), 1u);
  EXPECT_EQ(TakeQueuedCommands(), std::vector<std::uint16_t>{CMDG_CUSTOM_GROUP_ADD});
  m_store.OwnRecord().m_nState = 0;
  EXPECT_EQ(m_list.NewGroup(1700000001), -1);
  // The notice is all that shows: offline, the refusal comes before any name is asked for.
  EXPECT_EQ(m_dialogs.TakeShown(), QStringList{QStringLiteral("提示|您还未登录！")});
  EXPECT_EQ(m_list.Groups().size(), 1u);
}
