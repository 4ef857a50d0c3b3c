// The friend-group commands: the requests they queue, the pending operations they keep for the
// answers, and when they send nothing.

#include <gtest/gtest.h>

#include <functional>

#include "ContactSettings.h"
#include "ContactStore.h"
#include "ContactViewsTestSupport.h"
#include "GroupListTestSupport.h"
#include "QueuedRequests.h"
#include "RecordingPaneDialogs.h"
#include "SignedInAccount.h"
#include "UserFolders.h"
#include "contactviews/panes/FriendGroupCommands.h"

namespace {

// The group table and the account's own record are filled here so that each test starts with two
// stored groups and a user whose state permits sending. SendQueue is shared by the whole process,
// so it is emptied on both sides of a test.
class FriendGroupCommandsTest : public ::testing::Test {
 protected:
  FriendGroupCommandsTest() {
    SendQueue.Clear();
    m_store.OwnRecord().m_nId = 1001;
    m_store.OwnRecord().m_nState = 2;
    // The doubled quote is SQL's escape, so the stored name is "Bob's friends". The second row has
    // pc_id 0, a group without a client-made id, and it holds the highest orderid, 5.
    ExecuteSqlOnFile(QStringLiteral("INSERT INTO grouping(sid,pc_id,name,orderid,update_time) "
                                    "VALUES(31,4242,'Bob''s friends',3,9),(32,0,'Zero',5,9)"),
                     UserFolders::MainDbPath());
  }
  ~FriendGroupCommandsTest() override { SendQueue.Clear(); }

  // A group travels as a contact record with its server id in m_nReserved2. The local id 9001
  // differs from every sid used, so a mix-up of the two shows in the pending operation.
  static ContactInfo GroupRecord(std::int32_t sid, const QString& name) {
    ContactInfo info;
    info.m_nId = 9001;
    info.m_strAccount = QStringLiteral("friendgroup");
    info.m_strName = name;
    info.m_nReserved2 = sid;
    return info;
  }

  SignedInAccount m_account;
  CContactStore m_store;
  RecordingPaneDialogs m_dialogs;
  // Declared last because it is built from the store and the dialogs, which must already exist.
  CFriendGroupCommands m_commands{m_store, m_dialogs};
};

}  // namespace

TEST_F(FriendGroupCommandsTest, RequestsAreKeptForTheirAnswers) {
  // A name of a stored group with a client-made id takes that id, any other the time.
  const std::uint32_t same = m_commands.AddFriendGroup(QStringLiteral("Bob's friends"), 7000);
  // The row "Zero" is found, but its pc_id of 0 does not count as an id, so the given time 7001 is
  // used. Its order is 6, one above the highest stored orderid.
  const std::uint32_t zero = m_commands.AddFriendGroup(QStringLiteral("Zero"), 7001);
  EXPECT_EQ(m_store.PendingFriendGroups().at(same).pcId, 4242);
  EXPECT_EQ(m_store.PendingFriendGroups().at(zero).pcId, 7001);
  EXPECT_EQ(m_store.PendingFriendGroups().at(zero).orderId, 6);
  EXPECT_EQ(TakeQueuedCommands(),
            (std::vector<std::uint16_t>{CMDG_FRIEND_GROUP_ADD, CMDG_FRIEND_GROUP_ADD}));

  m_dialogs.names = {QStringLiteral("Renamed")};
  const std::uint32_t renamed =
      m_commands.RenameFriendGroup(GroupRecord(31, QStringLiteral("Bob's friends")));
  // A return of 0 means nothing was sent, and at(0) would then throw, so the test stops here
  // first.
  ASSERT_NE(renamed, 0u);
  EXPECT_EQ(m_store.PendingFriendGroups().at(renamed).serverId, 31);
  EXPECT_EQ(m_store.PendingFriendGroups().at(renamed).localId, 9001);
  EXPECT_EQ(m_store.PendingFriendGroups().at(renamed).name, QStringLiteral("Renamed"));
  const auto update = TakeQueuedPackets();
  ASSERT_EQ(update.size(), 1u);
  EXPECT_EQ(LoadU16BE(update[0].data() + 2), CMDG_FRIEND_GROUP_UPDATE);

  const std::uint32_t deleted =
      m_commands.DeleteFriendGroup(GroupRecord(32, QStringLiteral("Zero")));
  ASSERT_NE(deleted, 0u);
  // No answer was scripted, and the dialog double then lets the deletion go on. It records the
  // question as title, bar, text.
  EXPECT_EQ(
      m_dialogs.TakeShown().last(),
      QStringLiteral("删除分组|选定的自定义分组将被删除，组内联系人将会移至系统默认分组“我的联系"
                     "人”。\r\n\r\n您确定要删除“Zero”分组吗？"));
  EXPECT_EQ(m_store.PendingFriendGroups().at(deleted).serverId, 32);
  EXPECT_EQ(TakeQueuedCommands(), std::vector<std::uint16_t>{CMDG_FRIEND_GROUP_DELETE});
}

// Each case lacks just one condition for sending, so a refusal can be traced to that condition.
TEST_F(FriendGroupCommandsTest, NothingIsSentWithoutAGroupOrAName) {
  struct Case {
    const char* what;
    // The user's state during the command: 0 is offline, 2 is the state in which the other test's
    // requests go out.
    std::int32_t ownState;
    std::deque<std::optional<QString>> names;
    std::deque<int> answers;
    std::function<std::uint32_t(CFriendGroupCommands&)> command;
  };
  const Case cases[] = {
      {"a new group while offline",
       0,
       {QStringLiteral("x")},
       {},
       [](CFriendGroupCommands& c) { return c.NewFriendGroup(); }},
      {"a new group without a name",
       2,
       {QString()},
       {},
       [](CFriendGroupCommands& c) { return c.NewFriendGroup(); }},
      {"renamed to its name",
       2,
       {QStringLiteral("Zero")},
       {},
       [](CFriendGroupCommands& c) {
         return c.RenameFriendGroup(GroupRecord(32, QStringLiteral("Zero")));
       }},
      {"renaming a group the table does not hold",
       2,
       {QStringLiteral("New")},
       {},
       [](CFriendGroupCommands& c) {
         // The new name is fine, but the fixture stores only sids 31 and 32, so the lookup of 40
         // fails.
         return c.RenameFriendGroup(GroupRecord(40, QStringLiteral("Gone")));
       }},
      {"deleting cancelled",
       2,
       {},
       {2},
       [](CFriendGroupCommands& c) {
         return c.DeleteFriendGroup(GroupRecord(32, QStringLiteral("Zero")));
       }},
      {"deleting while offline",
       0,
       {},
       {1},
       [](CFriendGroupCommands& c) {
         // Answer 1 confirms, where the case above cancels with 2, so only the offline state stops
         // this one.
         return c.DeleteFriendGroup(GroupRecord(32, QStringLiteral("Zero")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so the state and both scripts are set anew each time.
    m_store.OwnRecord().m_nState = c.ownState;
    m_dialogs.names = c.names;
    m_dialogs.answers = c.answers;
    EXPECT_EQ(c.command(m_commands), 0u);
    EXPECT_TRUE(TakeQueuedCommands().empty());
    // A pending entry left without a request would wait for an answer that cannot come.
    EXPECT_TRUE(m_store.PendingFriendGroups().empty());
  }
}

TEST_F(FriendGroupCommandsTest, TableReadsFindNamesWithQuotes) {
  FriendGroupRow row;
  ASSERT_TRUE(CFriendGroupCommands::FindByName(QStringLiteral("Bob's friends"), row));
  EXPECT_EQ(row.sid, 31);
  EXPECT_EQ(row.pc_id, 4242);
  ASSERT_TRUE(CFriendGroupCommands::GetBySid(32, row));
  EXPECT_EQ(row.name, QStringLiteral("Zero"));
  // An unknown sid is reported by the return value, so callers must check it before using the row.
  EXPECT_FALSE(CFriendGroupCommands::GetBySid(99, row));
  std::vector<FriendGroupRow> rows;
  ASSERT_TRUE(CFriendGroupCommands::LoadAll(rows));
  EXPECT_EQ(rows.size(), 2u);
}
