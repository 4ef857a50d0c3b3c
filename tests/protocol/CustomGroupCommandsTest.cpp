// The contact-group answers applied to customgroup in user.db.

#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "CustomGroupCommands.h"
#include "CustomGroupRequests.h"
#include "GroupCopies.h"
#include "PostQueue.h"
#include "RecordingWindow.h"
#include "Sqlite.h"
#include "UserDatabaseFolder.h"
#include "UserFolders.h"

namespace {

// Feeds hand-built server packets to the contact-group handlers and checks what they leave in the
// customgroup table, the send queue and the main window. An update_time of 0 marks a local change
// the server has not confirmed, and a confirming answer replaces it with the server's time.
// Answers find their groups through the two pending maps, which hold a transaction number under
// the group's pc_id. The queue and the maps outlive a single test, so SetUp empties them first.
class CustomGroupCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.Ready());
    LoginKey = 0;
    SendQueue.Clear();
    PendingCustomGroupAdds().clear();
    PendingCustomGroupUpdates().clear();
  }
  void TearDown() override { SendQueue.Clear(); }

  // Passing 0 as updateTime makes the row an unconfirmed local change. A failed ASSERT here leaves
  // only this helper, so the calling test still runs on.
  void Insert(std::uint32_t sid, std::uint32_t key, const QString& name, std::uint32_t updateTime) {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::UserDbPath()), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO customgroup(sid,pc_id,name,member,orderid,"
                                        "create_time,update_time) VALUES(?,?,?,'',1,1,?)"),
                         {sid, key, name, updateTime}),
              0);
  }
  // Sorting by pc_id keeps the expected lists independent of insertion order. In each row the
  // pc_id comes before the sid, as in "100|11|...".
  QStringList Rows() {
    return QueryRows(UserFolders::UserDbPath(),
                     QStringLiteral("select pc_id,sid,name,member,update_time from customgroup "
                                    "order by pc_id"),
                     5);
  }

  UserDatabaseFolder m_folder;
  ScopedMainWindow m_main;
};

// An entry of list 105.
void Entry(BodyBytes& body, std::uint32_t sid, std::uint32_t key, std::uint16_t state,
           std::uint32_t time, const char* name = nullptr, const char* member = "") {
  body.U32(sid).U32(key).U16(state).U32(time);
  // Only state 0 carries the two further numbers and the zero-terminated name and member texts.
  // Any other state ends after the time, at 14 bytes, so a reader must check the state before
  // reading on.
  if (state == 0)
    body.U32(3).U32(0).Bytes(QByteArray(name)).Zeros(1).Bytes(QByteArray(member)).Zeros(1);
}

}  // namespace

TEST_F(CustomGroupCommandsTest, AListInsertsUpdatesAndDeletesButKeepsUnconfirmedLocalChanges) {
  Insert(11, 100, QStringLiteral("old"), 50);          // confirmed: updated
  Insert(12, 200, QStringLiteral("gone"), 50);         // deleted by the list
  Insert(13, 300, QStringLiteral("renamed here"), 0);  // unconfirmed: kept as it is
  Insert(0, 400, QStringLiteral("made offline"), 0);   // unconfirmed, unknown to the list: kept
  BodyBytes body;
  body.U32(5);
  Entry(body, 11, 100, 0, 60, "new name", "1002,1003");
  Entry(body, 12, 200, 1, 61);
  // The entry's time 62 is later than the row's 0, yet the row must win: applying the entry would
  // lose the local rename before the server has it.
  Entry(body, 13, 300, 0, 62, "server's name");
  Entry(body, 14, 500, 0, 63, "it's new", "1005");
  Entry(body, 15, 600, 0, 64, "");  // no name: neither inserted nor updated
  OnCustomGroupList(MessageOf(CMDG_CUSTOM_GROUPS, body));
  EXPECT_EQ(Rows(), (QStringList{QStringLiteral("100|11|new name|1002,1003|60"),
                                 QStringLiteral("300|13|renamed here||0"),
                                 QStringLiteral("400|0|made offline||0"),
                                 QStringLiteral("500|14|it's new|1005|63")}));
  const auto notice = m_main.window().WaitFor(kMsgServerNotice, kNoticeCustomGroups);
  ASSERT_TRUE(notice);
}

TEST_F(CustomGroupCommandsTest, ATruncatedListChangesNothing) {
  Insert(11, 100, QStringLiteral("kept"), 50);
  BodyBytes body;
  body.U32(2);
  Entry(body, 12, 200, 1, 61);
  // The name has its closing zero but the member text "1002" runs into the end of the message
  // without one.
  body.U32(13).U32(300).U16(0).U32(62).U32(1).U32(0).Bytes("name").Zeros(1).Bytes("1002");
  const QStringList before = Rows();
  OnCustomGroupList(MessageOf(CMDG_CUSTOM_GROUPS, body));
  BodyBytes counted;
  counted.U32(3);
  Entry(counted, 12, 200, 1, 61);  // two entries announced and missing
  OnCustomGroupList(MessageOf(CMDG_CUSTOM_GROUPS, counted));
  PacketCopy shortCopy;
  // Ten bytes end before offset 12, where the fields of the packets in these tests begin.
  shortCopy.bytes.assign(10, 0);
  OnCustomGroupList(shortCopy);
  EXPECT_EQ(Rows(), before);
}

TEST_F(CustomGroupCommandsTest, AnAdditionAnswerConfirmsOnlyWithStateZero) {
  Insert(0, 400, QStringLiteral("new"), 0);
  // Keyed by pc_id 400, with 77 as the transaction number that the answers below repeat at offset
  // 12.
  PendingCustomGroupAdds()[400] = {77, false};
  OnCustomGroupAddAck(PacketOf(CMDG_CUSTOM_GROUP_ADD_ANSWER, 32,
                               {{12, 77}, {16, 400}, {20, 31}, {28, 90}}, {{24, 1}}));
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("400|0|new||0")});
  EXPECT_FALSE(PendingCustomGroupAdds()[400].confirmed);
  // Same packet with state 0 at offset 24: the row takes sid 31 from offset 20 and time 90 from
  // offset 28. The pending entry stays in the map, marked confirmed.
  OnCustomGroupAddAck(PacketOf(CMDG_CUSTOM_GROUP_ADD_ANSWER, 32,
                               {{12, 77}, {16, 400}, {20, 31}, {28, 90}}, {{24, 0}}));
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("400|31|new||90")});
  EXPECT_TRUE(PendingCustomGroupAdds()[400].confirmed);
}

TEST_F(CustomGroupCommandsTest, AChangeAnswerConfirmsTheGroupsOfItsTransactionOnly) {
  Insert(11, 100, QStringLiteral("a"), 0);
  Insert(12, 200, QStringLiteral("b"), 0);
  Insert(13, 300, QStringLiteral("c"), 0);
  // One transaction can cover several groups: 5 stands for both 100 and 200, while 300 waits for
  // 6.
  PendingCustomGroupUpdates() = {{100, 5}, {200, 5}, {300, 6}};
  OnCustomGroupUpdateAck(PacketOf(CMDG_CUSTOM_GROUP_UPDATE_ANSWER, 24,
                                  {{12, 9}, {16, 0}, {20, 70}}));  // nobody's number
  OnCustomGroupUpdateAck(
      PacketOf(CMDG_CUSTOM_GROUP_UPDATE_ANSWER, 24, {{12, 5}, {16, 2}, {20, 70}}));  // refused
  // Neither an unknown transaction number nor a nonzero result at offset 16 may stamp a time, so
  // all three rows remain unconfirmed.
  EXPECT_EQ(QueryRows(UserFolders::UserDbPath(),
                      QStringLiteral("select count(*) from customgroup where update_time=0"), 1),
            QStringList{QStringLiteral("3")});
  OnCustomGroupUpdateAck(
      PacketOf(CMDG_CUSTOM_GROUP_UPDATE_ANSWER, 24, {{12, 5}, {16, 0}, {20, 70}}));
  EXPECT_EQ(Rows(), (QStringList{QStringLiteral("100|11|a||70"), QStringLiteral("200|12|b||70"),
                                 QStringLiteral("300|13|c||0")}));
}

TEST_F(CustomGroupCommandsTest, SyncNoticesAskForTheirListAndKindFourIsIgnored) {
  OnSyncNotice(PacketOf(CMDG_SYNC_NOTICE, 20, {}, {{12, 1}}));
  // TakeAll empties the queue, so the size check further down sees only what the later notices
  // add.
  auto packets = SendQueue.TakeAll();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(LoadU16BE(packets[0].data() + 2), 104);
  EXPECT_EQ(LoadU32BE(packets[0].data() + 12), 0u);

  OnSyncNotice(PacketOf(CMDG_SYNC_NOTICE, 20, {}, {{12, 4}}));
  OnSyncNotice(PacketOf(CMDG_SYNC_NOTICE, 20, {}, {{12, 2}}));
  EXPECT_EQ(SendQueue.Size(), 0u);
  OnSyncNotice(PacketOf(CMDG_SYNC_NOTICE, 20, {{16, 0x01020304}}, {{12, 3}}));
  const auto relayed = m_main.window().WaitFor(kMsgFriendPacket, 165);
  ASSERT_TRUE(relayed);
  ASSERT_EQ(relayed->bytes.size(), 20u);
  // Only the kind 3 notice carries this number at offset 16, which shows that it is the one
  // relayed.
  EXPECT_EQ(LoadU32BE(relayed->bytes.data() + 16), 0x01020304u);
  EXPECT_FALSE(m_main.window().Find(kMsgSyncResult));
}

TEST_F(CustomGroupCommandsTest, SignInSendsEveryUnconfirmedGroupThenAsksADayBack) {
  Insert(0, 400, QStringLiteral("made offline"), 0);
  Insert(13, 300, QStringLiteral("renamed offline"), 0);
  Insert(12, 200, QStringLiteral("confirmed"), 200000);
  RequestCustomGroupsAtSignIn();
  auto packets = SendQueue.TakeAll();
  ASSERT_EQ(packets.size(), 3u);
  // A group with sid 0 is still unknown to the server and goes out as an addition, 98; one that
  // has a sid goes out as a change, 100.
  EXPECT_EQ(LoadU16BE(packets[0].data() + 2), 98);
  EXPECT_EQ(LoadU32BE(packets[0].data() + 16 + 4), 400u);
  EXPECT_EQ(LoadU16BE(packets[1].data() + 2), 100);
  EXPECT_EQ(LoadU32BE(packets[1].data() + 16 + 4), 1u);
  EXPECT_EQ(LoadU32BE(packets[1].data() + 16 + 8), 300u);
  EXPECT_EQ(LoadU16BE(packets[2].data() + 2), 104);
  // The newest update_time in the table is 200000, so the list is requested from 200000 - 86400 =
  // 113600.
  EXPECT_EQ(LoadU32BE(packets[2].data() + 12), 200000u - 86400u);
  // Both groups must be pending once sent, or their answers could not be matched to them.
  EXPECT_TRUE(PendingCustomGroupAdds().contains(400));
  EXPECT_TRUE(PendingCustomGroupUpdates().contains(300));
}

TEST_F(CustomGroupCommandsTest, WithoutGroupsTheListIsAskedFromTheStart) {
  EXPECT_EQ(GetCustomGroupMaxTime(), 0u);
  RequestCustomGroupsAtSignIn();
  auto packets = SendQueue.TakeAll();
  ASSERT_EQ(packets.size(), 1u);
  // With no groups the day is not subtracted: 0 - 86400 would wrap to 4294880896 in unsigned
  // arithmetic and ask for a time far ahead.
  EXPECT_EQ(LoadU32BE(packets[0].data() + 12), 0u);
}
