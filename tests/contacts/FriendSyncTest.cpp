/*
 * Checks how server messages about friend groups, friends and the organisation configuration end
 * up in the local tables. The tests seed rows with SQL, hand a built message to CFriendSync or
 * COrgConfig, then compare the returned outcome with what the tables hold. Group answers depend on
 * an entry placed in the store's PendingFriendGroups beforehand, because the answer refers to it
 * by number. The configuration tests also cover the values held in memory, which can differ from
 * the stored row.
 */
#include <gtest/gtest.h>

#include "ConnectionMessages.h"
#include "ContactsTestSupport.h"
#include "FriendSync.h"
#include "OrgConfig.h"
#include "SettingsRoutines.h"

namespace {

// Builds a zero-filled packet of the given size and writes each value big-endian at its offset:
// 300 at offset 28 becomes the bytes 0, 0, 1, 44. The size must cover the last byte written. A
// u16At of 0 means no 16-bit value is written, so fields that are not named read as zero.
std::unique_ptr<PacketCopy> Answer(
    std::initializer_list<std::pair<std::size_t, std::uint32_t>> u32s, std::size_t size,
    std::size_t u16At = 0, std::uint16_t u16 = 0) {
  auto copy = std::make_unique<PacketCopy>();
  copy->bytes.assign(size, 0);
  for (const auto& [offset, value] : u32s) {
    for (int i = 0; i < 4; ++i)
      copy->bytes[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
  if (u16At != 0) {
    copy->bytes[u16At] = static_cast<std::uint8_t>(u16 >> 8);
    copy->bytes[u16At + 1] = static_cast<std::uint8_t>(u16);
  }
  return copy;
}

// Builds one entry of the server's group list. Deletion is marked by a flag in the reserved field,
// so a deleted group still arrives as a record with its server id.
std::unique_ptr<FriendGroupRecord> Listed(std::uint32_t sid, const QString& name,
                                          std::uint32_t order, std::uint32_t time,
                                          bool deleted = false) {
  auto record = std::make_unique<FriendGroupRecord>();
  record->groupId = sid;
  record->name = name;
  record->orderId = order;
  record->updateTime = time;
  record->reserved = deleted ? kFriendGroupDeletedFlag : 0;
  return record;
}

class FriendSync : public ContactsFixture {
 protected:
  FriendSync() : m_sync(m_store) {}
  CFriendSync m_sync;
};

}  // namespace

// Group 10 keeps its pc_id 5 through the rename, and the apostrophe in the new name must survive
// the SQL. Group 12 shares its name with group 11 but has another server id, so it becomes a new
// row. Its pc_id is 7, one above the 5 and 6 in use when it arrives, as group 11 is deleted only
// afterwards.
TEST_F(FriendSync, GroupListMatchesByServerIdAndDropsDeletedGroups) {
  Exec(
      u"INSERT INTO grouping (id,sid,pc_id,name,orderid,update_time) VALUES "
      u"(1,10,5,'Family',1,100),(2,11,6,'Work',2,100)"_qs);
  AddContact({.id = 1002, .nickname = u"Bob"_qs});
  Exec(u"UPDATE contact SET groupingsid=11 WHERE id=1002"_qs);

  EXPECT_TRUE(m_sync.OnGroupListed(Listed(10, u"Family's"_qs, 3, 200)).applied);  // renamed
  EXPECT_TRUE(m_sync.OnGroupListed(Listed(12, u"Work"_qs, 4, 201)).applied);      // same name, new
  EXPECT_TRUE(m_sync.OnGroupListed(Listed(11, {}, 0, 202, true)).applied);        // deleted

  struct Row {
    std::uint32_t sid;
    std::int64_t pcId;
    QString name;
    std::int64_t order;
    std::int64_t time;
  };
  const Row rows[] = {{10, 5, u"Family's"_qs, 3, 200}, {12, 7, u"Work"_qs, 4, 201}};
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM grouping"_qs), 2);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sid);
    EXPECT_EQ(QueryInt(u"SELECT pc_id FROM grouping WHERE sid=?"_qs, {row.sid}), row.pcId);
    EXPECT_EQ(QueryText(u"SELECT name FROM grouping WHERE sid=?"_qs, {row.sid}), row.name);
    EXPECT_EQ(QueryInt(u"SELECT orderid FROM grouping WHERE sid=?"_qs, {row.sid}), row.order);
    EXPECT_EQ(QueryInt(u"SELECT update_time FROM grouping WHERE sid=?"_qs, {row.sid}), row.time);
  }
  // Deleting group 11 must not leave Bob pointing at it, so his groupingsid falls back to 0.
  EXPECT_EQ(QueryInt(u"SELECT groupingsid FROM contact WHERE id=1002"_qs), 0);
}

// Offset 12 of each answer holds the key of the pending entry. What the answer lacks comes from
// that entry: the name and pc_id when adding, the server id when renaming or deleting.
TEST_F(FriendSync, AnswersToGroupRequests) {
  m_store.PendingFriendGroups()[41] = {.pcId = 9, .name = u"New"_qs};
  // Here 41 finds the pending entry, 30 becomes the sid and 300 the update_time.
  EXPECT_TRUE(m_sync.OnGroupAdded(Answer({{12, 41}, {16, 30}, {24, 5}, {28, 300}}, 32)).applied);
  EXPECT_EQ(QueryText(u"SELECT name FROM grouping WHERE sid=30"_qs), u"New"_qs);
  EXPECT_EQ(QueryInt(u"SELECT pc_id FROM grouping WHERE sid=30"_qs), 9);
  EXPECT_EQ(QueryInt(u"SELECT update_time FROM grouping WHERE sid=30"_qs), 300);
  // Refused or unknown answers change nothing.
  EXPECT_FALSE(m_sync.OnGroupAdded(Answer({{12, 41}, {16, 31}}, 32, 20, 1)).applied);
  // No entry was pending under 99, so the answer is rejected even though its 16-bit field is zero.
  EXPECT_FALSE(m_sync.OnGroupAdded(Answer({{12, 99}, {16, 32}}, 32)).applied);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM grouping"_qs), 1);

  // A confirmed rename stores the server's time, not the unconfirmed 0.
  m_store.PendingFriendGroups()[42] = {.serverId = 30, .name = u"Renamed"_qs};
  EXPECT_TRUE(m_sync.OnGroupRenamed(Answer({{12, 42}, {20, 400}}, 24)).applied);
  EXPECT_EQ(QueryText(u"SELECT name FROM grouping WHERE sid=30"_qs), u"Renamed"_qs);
  EXPECT_EQ(QueryInt(u"SELECT update_time FROM grouping WHERE sid=30"_qs), 400);
  // The 16-bit field sits at offset 16 in this answer, not at 20 as in the add answer, and a value
  // other than zero means refused.
  EXPECT_FALSE(m_sync.OnGroupRenamed(Answer({{12, 42}}, 24, 16, 3)).applied);

  m_store.PendingFriendGroups()[43] = {.serverId = 30};
  EXPECT_TRUE(m_sync.OnGroupDeleted(Answer({{12, 43}}, 24)).applied);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM grouping"_qs), 0);
}

// A friend's state is 1 while on the list and 0 once removed; the row itself stays. The seeded row
// for 1002 starts at state 0, so the sync must bring it back instead of inserting a second one,
// which gives two rows in total with 1003.
TEST_F(FriendSync, FriendsAreUpdatedNotInsertedTwiceAndRemovedOnes) {
  Exec(u"INSERT INTO friend (id,friendid,domain,state,update_time) VALUES (1,1002,'',0,5)"_qs);
  auto friends = std::make_unique<FriendSyncList>(FriendSyncList{{1002, 10, 0}, {1003, 11, 0}});
  const CFriendSync::Outcome added = m_sync.OnFriends(std::move(friends));
  EXPECT_TRUE(added.applied);
  EXPECT_TRUE(added.refreshFriends);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM friend"_qs), 2);
  EXPECT_EQ(QueryInt(u"SELECT state FROM friend WHERE friendid=1002"_qs), 1);
  EXPECT_EQ(QueryInt(u"SELECT update_time FROM friend WHERE friendid=1002"_qs), 10);
  // The same friends again: nothing new to show.
  EXPECT_FALSE(m_sync.OnFriends(std::make_unique<FriendSyncList>(FriendSyncList{{1002, 12, 0}}))
                   .refreshFriends);

  const CFriendSync::Outcome one =
      m_sync.OnFriendsRemoved(std::make_unique<FriendSyncList>(FriendSyncList{{1003, 20, 0}}));
  EXPECT_TRUE(one.refreshFriends);
  EXPECT_EQ(QueryInt(u"SELECT state FROM friend WHERE friendid=1003"_qs), 0);
  // At this point 1002 is still at state 1 while 1003 is already at 0, so the list mixes a real
  // removal with a repeated one.
  const CFriendSync::Outcome several = m_sync.OnFriendsRemoved(
      std::make_unique<FriendSyncList>(FriendSyncList{{1002, 21, 0}, {1003, 22, 0}}));
  EXPECT_TRUE(several.refreshFriends);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM friend WHERE state=0"_qs), 2);
}

// The trigger lets 1003 in and refuses 1004. In SQLite, RAISE(ABORT) undoes only the failing
// statement, so 1003 would remain unless OnFriends rolls back the whole list. The order matters:
// with 1004 first, the test could pass without any rollback.
TEST_F(FriendSync, AFailingFriendRollsTheListBack) {
  Exec(
      u"CREATE TRIGGER refuse BEFORE INSERT ON friend WHEN NEW.friendid=1004 "
      u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_qs);
  EXPECT_FALSE(
      m_sync.OnFriends(std::make_unique<FriendSyncList>(FriendSyncList{{1003, 1, 0}, {1004, 1, 0}}))
          .applied);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM friend"_qs), 0);
}

class OrganisationConfig : public ContactsFixture {
 protected:
  void SetUp() override {
    // The row must exist before Load runs. Its org_type of 5 differs from the 2 that the test
    // expects to be held.
    Exec(
        u"INSERT INTO org_conf (product_type,org_type,priv_q,is_circle,update_time) "
        u"VALUES (1,5,7,1,100)"_qs);
    m_config.Load();
  }
  // CurrentOrgConfig is shared beyond the fixture, so it is put back to a default record for the
  // tests that follow.
  void TearDown() override { CurrentOrgConfig() = OrgConfigRecord(); }
  static OrgConfigRecord Record(std::uint32_t product, std::uint32_t orgType, std::uint32_t circle,
                                std::uint32_t time) {
    OrgConfigRecord record;
    record.productType = product;
    record.orgType = orgType;
    record.isCircle = circle;
    record.updateTime = time;
    return record;
  }
  COrgConfig m_config;
};

// The steps build on one another: each Apply is compared with what the previous one left held or
// stored, so their order and rising times matter.
TEST_F(OrganisationConfig, ChangesAndTheModeSwitch) {
  EXPECT_EQ(m_config.Held().orgType, 2u);  // whatever the table holds
  EXPECT_EQ(m_config.Held().isCircle, 1u);
  EXPECT_EQ(m_config.Held().updateTime, 100u);
  // The values are the main window's: its tab row shows the colleague circle from them, and
  // the connection takes the same configuration sent again for no change.
  OrgConfigRecord repeated;
  // The orgType is not set, so the comparison uses the record's default and not the stored 5.
  repeated.productType = 1;
  repeated.privQ = 7;
  repeated.isCircle = 1;
  repeated.updateTime = 100;
  EXPECT_EQ(CurrentOrgConfig(), repeated);

  // The same time: the table is left alone even if a value differs.
  COrgConfig::Outcome same = m_config.Apply(Record(3, 2, 1, 100));
  // The product moves from 1 to 3 in memory only, as the row still says 1. The next call brings 3
  // again and therefore reports no product change.
  EXPECT_TRUE(same.productChanged);
  EXPECT_FALSE(same.circleChanged);
  EXPECT_EQ(QueryInt(u"SELECT product_type FROM org_conf WHERE id=1"_qs), 1);

  COrgConfig::Outcome circleOff = m_config.Apply(Record(3, 2, 0, 101));
  EXPECT_TRUE(circleOff.circleChanged);
  EXPECT_FALSE(circleOff.productChanged);
  EXPECT_EQ(QueryInt(u"SELECT is_circle FROM org_conf WHERE id=1"_qs), 0);
  EXPECT_EQ(QueryInt(u"SELECT update_time FROM org_conf WHERE id=1"_qs), 101);

  // A switched mode asks once; the values stay held until the restart.
  COrgConfig::Outcome first = m_config.Apply(Record(3, 1, 0, 102));
  EXPECT_TRUE(first.goOffline);
  EXPECT_TRUE(first.askRestart);
  EXPECT_FALSE(first.quit);
  EXPECT_EQ(m_config.Held().orgType, 2u);
  // The first message with the switched mode is not stored, so the row keeps time 101. The second
  // one, with time 103, writes both the mode and the time and asks to quit.
  EXPECT_EQ(QueryInt(u"SELECT update_time FROM org_conf WHERE id=1"_qs), 101);
  COrgConfig::Outcome second = m_config.Apply(Record(3, 1, 0, 103));
  EXPECT_FALSE(second.askRestart);
  EXPECT_TRUE(second.quit);
  EXPECT_EQ(QueryInt(u"SELECT org_type FROM org_conf WHERE id=1"_qs), 1);
  EXPECT_EQ(QueryInt(u"SELECT update_time FROM org_conf WHERE id=1"_qs), 103);
}
