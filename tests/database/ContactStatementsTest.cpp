/*
 * Checks the contact, grouping, friend, friend log, friend request and public group statements
 * against databases in the user folder that the fixture supplies. Tests fill tables through raw
 * SQL or the insert functions, then compare what the getters or direct counts return. Two pieces
 * of state live outside the tables: the organisation type in the ContactModelState singleton and
 * remembered times in setup.ini. Several getters depend on them, so the order of calls inside a
 * test is part of what it checks.
 */
#include <gtest/gtest.h>

#include "ContactModelState.h"
#include "ContactStatements.h"
#include "ProfileIni.h"
#include "StatementFixture.h"

namespace {

class ContactStatementsTest : public StatementFixture {
 protected:
  // The singleton outlives a test: orgType 2 left behind by the friend test would change what
  // IsFriend answers in later ones.
  void TearDown() override {
    ContactModelState::Instance().Reset();
    StatementFixture::TearDown();
  }
  QString Setup() const { return UserFolder() + u"/setup.ini"_qs; }
  // Type 1 rows count as departments for GetDepartmentName. Without a name argument a null QString
  // is bound.
  void AddContact(int id, int type, int updateTime, const QString& name = QString()) {
    Exec(u"INSERT INTO contact(id,type,update_time,name) VALUES(?,?,?,?)"_qs,
         {id, type, updateTime, name});
  }
};

// The getter compares the newest contact time with the one remembered in setup.ini. When they
// differ it stores the new one and returns it less 600 seconds: 5000 against the stored 4000 gives
// 4400. The second call finds 5000 already stored and returns it whole, so calling the getter has
// a side effect.
TEST_F(ContactStatementsTest, ContactSinceTimeOverlapsTenMinutesAfterAChange) {
  AddContact(1, 2, 5000);
  AddContact(2, 0, 300);
  ProfileIni::WriteString(Setup(), u"contact"_qs, u"offset_time1"_qs, u"4000"_qs);
  EXPECT_EQ(GetContactMaxUpdateTime(MainDb(), 1), 4400u);
  EXPECT_EQ(ProfileIni::GetString(Setup(), u"contact"_qs, u"offset_time1"_qs), u"5000"_qs);
  EXPECT_EQ(GetContactMaxUpdateTime(MainDb(), 1), 5000u);
  EXPECT_EQ(GetContactMaxUpdateTime(MainDb(), 2), 300u);  // 600 or less: as it is
  // Still 4400 although kind 1 has already settled at 5000: one kind's remembered time does not
  // use up the overlap of another.
  EXPECT_EQ(GetContactMaxUpdateTime(MainDb(), 0), 4400u);
}

// With no contact rows the result is 0 until setup.ini holds a deltime. Then the same overlap
// applies: 9000 - 600 = 8400 on the first call, and 9000 once that value has been seen.
TEST_F(ContactStatementsTest, RemovedSinceTimeFallsBackToDeltime) {
  EXPECT_EQ(GetContactMaxUpdateTime(MainDb(), 2), 0u);
  EXPECT_EQ(GetContactMaxUpdateTime(MainDb(), 1), 0u);
  ProfileIni::WriteString(Setup(), u"contact"_qs, u"deltime"_qs, u"9000"_qs);
  EXPECT_EQ(GetContactMaxUpdateTime(MainDb(), 2), 8400u);
  EXPECT_EQ(GetContactMaxUpdateTime(MainDb(), 2), 9000u);
}

TEST_F(ContactStatementsTest, MaxValuesAndEmptyTables) {
  EXPECT_EQ(GetGroupingMaxUpdateTime(MainDb()), 0u);
  EXPECT_EQ(GetGroupingMaxPcId(MainDb()), 0);
  EXPECT_EQ(GetGroupingIdByOrder(3), 0);
  // Both numbers are too large for a signed 32-bit integer: 1 << 40 needs 64 bits, and 4000000000
  // fits only an unsigned 32-bit value. A narrower read anywhere on the way would show up in the
  // maxima below.
  Exec(u"INSERT INTO grouping(sid,pc_id,name,orderid,update_time) VALUES(?,?,?,?,?)"_qs,
       {10, std::int64_t{1} << 40, u"甲"_qs, 3, 4000000000u});
  // Same name as the row above but a lower orderid, so the name map has to choose between sid 10
  // and sid 11.
  Exec(u"INSERT INTO grouping(sid,pc_id,name,orderid,update_time) VALUES(?,?,?,?,?)"_qs,
       {11, 5, u"甲"_qs, 1, 7});
  EXPECT_EQ(GetGroupingMaxUpdateTime(MainDb()), 4000000000u);
  EXPECT_EQ(GetGroupingMaxPcId(MainDb()), std::int64_t{1} << 40);
  EXPECT_EQ(GetGroupingMaxOrder(MainDb()), 3u);
  EXPECT_GT(GetGroupingIdByOrder(3), 0);
  std::map<QString, std::uint32_t> names;
  GetGroupingNames(names);
  EXPECT_EQ(names, (std::map<QString, std::uint32_t>{{u"甲"_qs, 11u}}));  // first by order
  EXPECT_EQ(GetCustomGroupMaxOrder(UserFolder() + u"/user.db"_qs), 0u);   // no table: 0
}

TEST_F(ContactStatementsTest, DepartmentNamesRoundTrip) {
  int id = 100;
  for (const QString& text : SampleTexts()) {
    AddContact(id, 1, 0, text);
    EXPECT_EQ(GetDepartmentName(id, MainDb()), text);
    ++id;
  }
  // The id is the next unused one after the loop. The row exists and has a name, so the empty
  // result comes from its type and not from a missing row.
  AddContact(id, 2, 0, u"person"_qs);
  EXPECT_EQ(GetDepartmentName(id, MainDb()), QString());
}

// Outside organisation type 2 IsFriend is true even with no friend row. In type 2 it needs a row
// whose state equals the second argument, so a missing row does not match state 0 either.
// ClearFriendState keeps the row and sets its state to 0, which is why the check for 0 then
// succeeds.
TEST_F(ContactStatementsTest, FriendsOnlyMatterInOrganisationTypeTwo) {
  EXPECT_TRUE(IsFriend(77, 1));
  ContactModelState::Instance().orgType = 2;
  EXPECT_FALSE(IsFriend(77, 0));
  EXPECT_GT(InsertFriend(77, u"a'b.com"_qs, 10), 0);
  EXPECT_TRUE(IsFriend(77, 1));
  ClearFriendState(77, 11);
  EXPECT_FALSE(IsFriend(77, 1));
  EXPECT_TRUE(IsFriend(77, 0));
  SetFriendState(77, 12);
  EXPECT_TRUE(IsFriend(77, 1));
  EXPECT_EQ(QueryText(u"select domain from friend where friendid=77"_qs), u"a'b.com"_qs);
  // The time passed with the last state change, 12, has replaced the 10 given at the insert.
  EXPECT_EQ(GetFriendMaxUpdateTime(MainDb()), 12u);
}

TEST_F(ContactStatementsTest, GroupingOfOneOrManyContacts) {
  for (int id = 1; id <= 30; ++id)
    AddContact(id, 2, 0);
  SetContactGrouping(1, 5, 99);
  EXPECT_EQ(QueryInt(u"select groupingsid from contact where id=1"_qs), 5);
  EXPECT_EQ(QueryInt(u"select grouping_update_time from contact where id=1"_qs), 99);
  std::vector<std::uint32_t> many;
  for (std::uint32_t id = 2; id <= 30; ++id)
    many.push_back(id);
  // The lists hold 0, 1 and 29 ids. Each contains the one before it, so the rows in grouping 8
  // always equal the size of the current list. The empty list must change no row at all, and
  // contact 1 stays in grouping 5 and is never counted.
  const std::vector<std::vector<std::uint32_t>> lists{{}, {2}, many};
  for (const auto& ids : lists) {
    SetContactsGrouping(ids, 8, 1234);
    EXPECT_EQ(QueryInt(u"select count(*) from contact where groupingsid=8"_qs),
              static_cast<std::int64_t>(ids.size()));
  }
}

TEST_F(ContactStatementsTest, FriendLogKeepsOneRowPerEvent) {
  for (const QString& text : SampleTexts()) {
    // Only the texts differ between rounds, so each call after the first has to overwrite the
    // existing row and still return an id that finds it.
    const std::int32_t id = InsertFriendLog(500, 31, 9, text, 1, 2, 3, 4, text, text, text);
    ASSERT_GT(id, 0);
    EXPECT_EQ(QueryText(u"select remark from friendlog where id=?"_qs, {id}), text);
    EXPECT_EQ(QueryText(u"select groupsynopsis from friendlog where id=?"_qs, {id}), text);
  }
  EXPECT_EQ(QueryInt(u"select count(*) from friendlog"_qs), 1);
  // Null texts and other group texts do not make a new event: the call lands on the same row, and
  // the returned id is good for the type change below.
  const std::int32_t id =
      InsertFriendLog(500, 31, 9, QString(), 1, 2, 3, 4, u"g"_qs, u"o"_qs, QString());
  EXPECT_EQ(QueryInt(u"select count(*) from friendlog"_qs), 1);
  EXPECT_TRUE(SetFriendLogType(id, 40));
  EXPECT_EQ(QueryInt(u"select type from friendlog where id=?"_qs, {id}), 40);
}

TEST_F(ContactStatementsTest, GroupVerifyLogsSkipOtherTypes) {
  // Types 31 and 50 are returned, 30 and 39 are left out. Each insert uses another first id, so
  // the four calls are four separate events.
  const int types[] = {30, 31, 39, 50};
  for (int i = 0; i < 4; ++i)
    InsertFriendLog(100 + i, types[i], 1, u"r"_qs, 0, 0, 0, 0, u"g"_qs, u"o"_qs, u"s"_qs);
  std::vector<VerifyMessage> pending;
  EXPECT_TRUE(GetGroupVerifyLogs(pending));
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].type, 50);  // newest first
  EXPECT_EQ(pending[1].type, 31);
  EXPECT_EQ(pending[1].groupname, u"g"_qs);
}

TEST_F(ContactStatementsTest, FriendRequestDeletesChooseTheirRows) {
  const QString path = UserFolder() + u"/friend_request.db"_qs;
  // Empties the table first, so that every case starts from the same three rows whatever the
  // previous delete removed.
  auto fill = [&] {
    ExecOn(path, u"DELETE FROM friend_request"_qs);
    InsertFriendRequest(1, 2, 3, u"it's 你好"_qs, 4);
    InsertFriendRequest(1, 2, 0, u"x"_qs, 5);
    InsertFriendRequest(6, 2, 0, u"y"_qs, 0);
  };
  // A zero argument places no condition on its column. {1, 2, 3, 4} removes just the first row and
  // leaves 2; {1, 2, 0, 0} removes both rows of peer 1 and leaves 1; all zeros clear the table;
  // peer 9 matches nothing and leaves 3.
  struct Case {
    int peer, type, gid, time;
    int left;
  } cases[] = {{1, 2, 3, 4, 2}, {1, 2, 0, 0, 1}, {0, 0, 0, 0, 0}, {9, 9, 0, 0, 3}};
  for (const Case& c : cases) {
    fill();
    DeleteFriendRequests(c.peer, c.type, c.gid, c.time);
    EXPECT_EQ(QueryInt(u"select count(*) from friend_request"_qs, {}, path), c.left)
        << c.peer << "," << c.gid;
  }
  fill();
  EXPECT_EQ(
      QueryInt(u"select count(*) from friend_request where remark=?"_qs, {u"it's 你好"_qs}, path),
      1);
}

TEST_F(ContactStatementsTest, PublicGroupNameSearchTakesWildcardsLiterally) {
  PublicGroupInfo group;
  group.sid = 30001;
  // Groups with this value are listed by a default filter; the dismissed group of the next test,
  // with 2, is not.
  group.is_del = 1;
  for (const QString& name : {u"50% off"_qs, u"500 off"_qs, u"a_b"_qs, u"axb"_qs, u"back\\slash"_qs}) {
    group.name = name;
    ASSERT_GT(InsertPublicGroup(group), 0);
    ++group.sid;
  }
  // As a LIKE wildcard, the % in "0%" would also bring in "500 off", and "_" would match every
  // name. Each must find only names that contain the character itself. The sids run from 30001 in
  // the order of the names, so 30003 is "a_b", while "3000_" and "%" occur in no sid.
  const struct {
    QString name;
    QString sid;
    std::vector<QString> found;
  } cases[] = {
      {u"0%"_qs, {}, {u"50% off"_qs}},
      {u"_"_qs, {}, {u"a_b"_qs}},
      {u"\\"_qs, {}, {u"back\\slash"_qs}},
      {u"off"_qs, {}, {u"50% off"_qs, u"500 off"_qs}},
      {{}, u"3000_"_qs, {}},
      {{}, u"%"_qs, {}},
      {{}, u"30003"_qs, {u"a_b"_qs}},
  };
  for (const auto& c : cases) {
    PublicGroupFilter filter;
    filter.nameContains = c.name;
    filter.sidContains = c.sid;
    std::vector<PublicGroupInfo> groups;
    GetPublicGroups(filter, groups);
    std::vector<QString> names;
    for (const PublicGroupInfo& found : groups)
      names.push_back(found.name);
    EXPECT_EQ(names, c.found) << c.name.toStdString() << " / " << c.sid.toStdString();
  }
}

TEST_F(ContactStatementsTest, PublicGroupsRoundTripAndFilters) {
  PublicGroupInfo group;
  group.sid = 10001;
  group.master = 7;
  group.admin = u"7,8"_qs;
  group.member = u"7,8,9"_qs;
  group.update_time = 55;
  group.is_del = 1;
  group.validate_type = 2;
  std::vector<std::int32_t> ids;
  // The sample at index i gets sid 10001 + i and master 7 + i, which the lookups and the master
  // filter below rely on.
  for (const QString& text : SampleTexts()) {
    group.name = text;
    group.synopsis = text;
    ids.push_back(InsertPublicGroup(group));
    ++group.sid;
    ++group.master;
  }
  group.sid = 0;  // not confirmed yet: never listed
  group.orderid = 4711;
  group.name = u"pending"_qs;
  const std::int32_t pending = InsertPublicGroup(group);
  group.sid = 20000;
  group.is_del = 2;  // dismissed
  group.name = u"gone"_qs;
  InsertPublicGroup(group);

  PublicGroupInfo read;
  ASSERT_TRUE(GetPublicGroupById(ids[1], read));
  EXPECT_EQ(read.id, ids[1]);
  EXPECT_EQ(read.name, SampleTexts()[1]);
  EXPECT_EQ(read.admin, u"7,8"_qs);
  EXPECT_EQ(read.validate_type, 2);
  ASSERT_TRUE(GetPublicGroupBySid(10004, read));
  EXPECT_EQ(read.id, ids[3]);
  EXPECT_EQ(read.synopsis, SampleTexts()[3]);
  ASSERT_TRUE(GetPublicGroupBySid(10005, read));
  // The last sample is long, so this shows that the text comes back without being cut.
  EXPECT_EQ(read.synopsis.size(), 10000);
  EXPECT_FALSE(GetPublicGroupById(99999, read));
  EXPECT_EQ(GetPublicGroupIdBySid(10002), ids[1]);
  EXPECT_EQ(GetPublicGroupIdBySid(55), 0);
  // The dismissed group was inserted with the same orderid, as the struct is reused, yet the
  // lookup must return the pending row.
  EXPECT_EQ(GetPublicGroupIdByOrder(4711), pending);

  auto count = [](const PublicGroupFilter& filter) {
    std::vector<PublicGroupInfo> groups;
    GetPublicGroups(filter, groups);
    return groups.size();
  };
  PublicGroupFilter all;
  all.all = true;
  PublicGroupFilter byName;
  byName.nameContains = u"Brien's"_qs;
  PublicGroupFilter injected;
  injected.nameContains = u"' or 1=1 or name like '"_qs;
  PublicGroupFilter bySid;
  bySid.sidContains = u"0003"_qs;
  PublicGroupFilter byMaster;
  byMaster.masterIn = {7, 8, 9};
  PublicGroupFilter oneSid;
  oneSid.sidIn = {10005};
  PublicGroupFilter combined = byMaster;
  combined.nameContains = u"中文"_qs;
  // Five groups are shown by default. The all flag adds the dismissed one, but not the pending one
  // with sid 0, which makes 6. Masters 7 to 9 match three groups, and adding the name condition
  // narrows them to one, so conditions are joined with AND. The text with quotes and "or 1=1" is
  // searched for as plain text and finds nothing.
  struct Case {
    const char* name;
    PublicGroupFilter filter;
    std::size_t expected;
  } cases[] = {{"shown", {}, 5},          {"all", all, 6},          {"name", byName, 1},
               {"injected", injected, 0}, {"sid", bySid, 1},        {"masters", byMaster, 3},
               {"one sid", oneSid, 1},    {"combined", combined, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(count(c.filter), c.expected) << c.name;

  std::vector<std::uint32_t> sids;
  GetShownPublicGroupSids(sids);
  EXPECT_EQ(sids.size(), 5u);
  EXPECT_EQ(GetPublicGroupMaxUpdateTime(), 55u);
}

TEST_F(ContactStatementsTest, PublicGroupAdminsReadTheFirstRow) {
  QString admins = u"unchanged"_qs;
  // The table is not part of the fixture's database, so the first call must fail and leave the
  // caller's string as it was; the test then creates the table itself.
  EXPECT_FALSE(GetPublicGroupAdmins(admins));  // no table yet
  EXPECT_EQ(admins, u"unchanged"_qs);
  Exec(
      u"CREATE TABLE publicgroup_admin(id integer PRIMARY KEY AUTOINCREMENT NOT NULL, admin "
      u"TEXT, domain TEXT, update_time INTEGER)"_qs);
  Exec(u"insert into publicgroup_admin (admin, update_time) values ('1,2', 77)"_qs);
  EXPECT_TRUE(GetPublicGroupAdmins(admins));
  EXPECT_EQ(admins, u"1,2"_qs);
  EXPECT_EQ(GetPublicGroupAdminMaxUpdateTime(), 77u);
}

}  // namespace
