/*
 * Checks how contact groups are compared, created, loaded and bound to conversations, against real
 * database files. Groups live in the user's database and are reached through static calls, so the
 * tests read rows back to see the effect of a call. Changes meant for the server land in the
 * global SendQueue, whose size shows how many were queued. That queue outlives a test, so the
 * fixture empties it before and after.
 */
#include <gtest/gtest.h>

#include "ConnectionValues.h"
#include "ContactGroupStore.h"
#include "ContactsTestSupport.h"
#include "UserFolders.h"

namespace {

class ContactGroups : public ContactsFixture {
 protected:
  ContactGroups() { SendQueue.Clear(); }
  ~ContactGroups() override { SendQueue.Clear(); }
  // Writes rows directly, past the store and its send queue. A failed assertion here ends this
  // helper, not the calling test.
  void ExecUser(const QString& sql, const std::vector<SqlValue>& params = {}) {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::UserDbPath()), 0);
    ASSERT_EQ(db.Execute(sql, params), 0);
  }
};

}  // namespace

TEST(MemberTexts, SameMembersInAnyOrderAndForm) {
  struct Case {
    QString a;
    QString b;
    bool same;
  };
  // Order and outer commas do not matter, but repeats count: 1,1,2 and 1,2,2 have the same length
  // and the same distinct ids and still differ. An empty text equals a lone comma, as neither
  // holds an id.
  const Case cases[] = {{u"3,1,2"_qs, u"1,2,3"_qs, true},
                        {u"1,2"_qs, u"1,2,2"_qs, false},
                        {{}, u","_qs, true},
                        {u",1001,1002,"_qs, u"1002,1001"_qs, true},
                        {u"1,1,2"_qs, u"1,2,2"_qs, false},
                        {u"12"_qs, u"1,2"_qs, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ContactGroupStore::IsSameMemberList(c.a, c.b), c.same)
        << c.a.toStdString() << " / " << c.b.toStdString();
  }
}

// Two groups of the same name made in the same second get keys of their own: the server's
// answers and deletions find rows by key.
TEST_F(ContactGroups, NewGroupsGetKeysOfTheirOwn) {
  // An empty name is refused and queues nothing, which the queue size of 2 below confirms.
  EXPECT_EQ(ContactGroupStore::Create({}, 1000), -1);
  const std::int32_t first = ContactGroupStore::Create(u"Project 'X'"_qs, 1000);
  const std::int32_t second = ContactGroupStore::Create(u"Project 'X'"_qs, 1000);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, first);
  EXPECT_EQ(SendQueue.Size(), 2u);  // each reported to the server
  ContactGroupRecord a, b;
  ASSERT_TRUE(ContactGroupStore::GetById(first, a));
  ASSERT_TRUE(ContactGroupStore::GetById(second, b));
  EXPECT_EQ(a.pc_id, 1000u);
  // The key starts from the time passed in; 1000 is taken by the first group, so the second moves
  // on to 1001.
  EXPECT_EQ(b.pc_id, 1001u);
  EXPECT_EQ(a.orderid, 1u);
  EXPECT_EQ(b.orderid, 2u);
  ContactGroupRecord found;
  ASSERT_TRUE(ContactGroupStore::FindByName(u"Project 'X'"_qs, found));
  EXPECT_EQ(found.id, first);
  EXPECT_FALSE(ContactGroupStore::FindByName(u"Nobody"_qs, found));
}

TEST_F(ContactGroups, UnbindingAndLoadingByKey) {
  std::map<std::uint32_t, ContactGroupRecord> none;
  EXPECT_FALSE(ContactGroupStore::LoadAll(none));
  // Rows 5 and 6 share the key 70 and the conversation 99, so loading has to choose between them
  // and unbinding has to reach both.
  ExecUser(
      u"INSERT INTO customgroup (sid,pc_id,name,member,orderid,chatid,create_time,update_time) "
      u"VALUES (5,70,'a',',1,2,',1,99,0,10),(6,70,'b','3',2,99,0,10),(7,71,'c','',3,0,0,10)"_qs);
  EXPECT_EQ(ContactGroupStore::ClearChat(12345), 0);
  EXPECT_EQ(SendQueue.Size(), 0u);
  // The result is the number of rows unbound; the two rows make one queue entry.
  EXPECT_EQ(ContactGroupStore::ClearChat(99), 2);
  EXPECT_EQ(SendQueue.Size(), 1u);
  std::map<std::uint32_t, ContactGroupRecord> groups;
  ASSERT_TRUE(ContactGroupStore::LoadAll(groups));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups.at(70).name, u"b"_qs);  // the larger order of the two rows of one key
  EXPECT_EQ(groups.at(70).chatid, 0u);
  EXPECT_EQ(groups.at(71).sid, 7u);
}

// Two groups bound to conversations in the same second get two conversations.
TEST_F(ContactGroups, BoundConversationsAreNeverShared) {
  const std::int32_t a = ContactGroupStore::Create(u"A"_qs, 1000);
  const std::int32_t b = ContactGroupStore::Create(u"B"_qs, 1000);
  Exec(
      u"INSERT INTO recentgroup (createid,chatid,name,member,updatetime) "
      u"VALUES (1001,5000,'','1002',0)"_qs);
  // Creating the two groups queued entries of its own, which would spoil the count below.
  SendQueue.Clear();
  EXPECT_EQ(ContactGroupStore::BindNewChat(a, 1001, 5000), 5001u);  // 5000 is a conversation
  // 5000 is taken by the stored conversation and 5001 by group A, so the search ends at 5002.
  EXPECT_EQ(ContactGroupStore::BindNewChat(b, 1001, 5000), 5002u);
  EXPECT_EQ(SendQueue.Size(), 2u);
  ContactGroupRecord group;
  ASSERT_TRUE(ContactGroupStore::GetById(b, group));
  EXPECT_EQ(group.chatid, 5002u);
}
