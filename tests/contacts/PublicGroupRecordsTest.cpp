/*
 * Checks how public group records answer for levels, membership, busy state and invitation names.
 * Each test fills its own CPublicGroupRecords from Group(), which gives every group the same
 * master and admins, so the tests share no state. Time comes from a clock variable the test moves
 * by hand.
 */
#include <gtest/gtest.h>

#include "PublicGroupRecords.h"

namespace {

PublicGroupInfo Group(std::int32_t id, std::uint32_t sid, const char* members) {
  PublicGroupInfo group;
  group.id = id;
  group.sid = sid;
  group.master = 1001;
  group.admin = QStringLiteral("1002,1003");
  group.member = QString::fromLatin1(members);
  group.name = QStringLiteral("Group %1").arg(id);
  return group;
}

}  // namespace

TEST(PublicGroupRecords, LevelsAndMembership) {
  CPublicGroupRecords records;
  records.Add(Group(1, 10001, "1001,1002,1003,1004"));
  records.Add(Group(2, 10002, "1001,11004"));
  struct Case {
    std::int32_t id;
    std::int32_t level;
  };
  // The member list is empty, so levels come from master and admin alone. 100 gets 3, as it must
  // not match the start of 1001 or 1002.
  const PublicGroupInfo group = Group(1, 10001, "");
  for (const Case& c : {Case{1001, 1}, Case{1002, 2}, Case{1003, 2}, Case{1004, 3}, Case{100, 3}})
    EXPECT_EQ(CPublicGroupRecords::MemberLevel(group, c.id), c.level) << c.id;
  EXPECT_TRUE(records.IsMember(10001, 1004));
  EXPECT_FALSE(records.IsMember(10002, 1004));  // not inside 11004
  EXPECT_FALSE(records.IsMember(10003, 1001));  // no such group stored
  PublicGroupInfo found;
  ASSERT_TRUE(records.GetRecordBySid(10002, found));
  EXPECT_EQ(found.id, 2);
}

// A request whose answer never comes keeps its group busy only until the time-out; a group
// without members is idle like any other.
TEST(PublicGroupRecords, BusyUntilAnsweredOrTimedOut) {
  // The clock lambda captures this by reference, so raising it advances the time the records see.
  std::int64_t now = 1000;
  CPublicGroupRecords records;
  records.SetClock([&] { return now; });
  records.Add(Group(1, 10001, ""));
  EXPECT_TRUE(records.IsIdle(1));
  EXPECT_FALSE(records.IsIdle(7));  // unknown
  records.MarkBusy(1);
  EXPECT_FALSE(records.IsIdle(1));
  now += CPublicGroupRecords::kBusyTimeoutSeconds - 1;
  EXPECT_FALSE(records.IsIdle(1));
  // The limit itself counts as timed out: busy at kBusyTimeoutSeconds - 1, idle at exactly
  // kBusyTimeoutSeconds.
  now += 1;
  EXPECT_TRUE(records.IsIdle(1));
  records.MarkBusy(1);
  records.MarkIdle(1);
  EXPECT_TRUE(records.IsIdle(1));
  records.MarkBusy(1);
  records.MarkAllIdle();
  EXPECT_TRUE(records.IsIdle(1));
  // The group is idle here, so the false that follows comes from its removal.
  records.Remove(1);
  EXPECT_FALSE(records.IsIdle(1));
  records.SetInvitationName(10005, QStringLiteral("Invited"));
  QString name;
  EXPECT_TRUE(records.GetInvitationName(10005, name));
  EXPECT_EQ(name, QStringLiteral("Invited"));
  EXPECT_FALSE(records.GetInvitationName(10006, name));
}
