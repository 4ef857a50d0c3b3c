/*
 * Runs the saving, adding, removing and deleting of multi-person conversations against a store and
 * reads the recentgroup rows back with SQL. The fixture signs in 1001 and knows Bob as 1002. The
 * steps of the test build on each other's rows, so their order matters.
 */
#include <gtest/gtest.h>

#include "ContactsTestSupport.h"
#include "RecentGroupStore.h"

namespace {

class RecentGroups : public ContactsFixture {
 protected:
  void SetUp() override {
    AddContact({.id = 1001, .nickname = u"Me"_qs});
    AddContact({.id = 1002, .nickname = u"Bob"_qs});
    ASSERT_TRUE(m_store.Rebuild());
    ASSERT_TRUE(m_store.LoadOwnContact(1001));
  }
  QString Members(std::int32_t createId, std::int32_t chatId) {
    return QueryText(u"SELECT member FROM recentgroup WHERE createid=? AND chatid=?"_qs,
                     {createId, chatId});
  }
};

}  // namespace

TEST_F(RecentGroups, MembersOnceAndNeverTheSignedInUserAdded) {
  // The repeated 1002 is stored once, in first-seen order. Its creator is a known contact, so the
  // default name wins over the fallback.
  ASSERT_TRUE(RecentGroupStore::Save(m_store, {1002, 1003, 1002}, 1002, 500, u"fallback"_qs));
  EXPECT_EQ(Members(1002, 500), u"1002,1003"_qs);
  EXPECT_EQ(QueryText(u"SELECT name FROM recentgroup WHERE chatid=500"_qs),
            RecentGroupStore::DefaultName(u"Bob"_qs, 500));
  // 4242 is no contact, so the passed name is used.
  ASSERT_TRUE(RecentGroupStore::Save(m_store, {1004}, 4242, 501, u"Stranger's talk"_qs));
  EXPECT_EQ(QueryText(u"SELECT name FROM recentgroup WHERE chatid=501"_qs), u"Stranger's talk"_qs);

  // Outer commas, the present 1003, the signed-in 1001 and the second 1005 are all dropped, which
  // leaves one 1005 to append.
  ASSERT_TRUE(RecentGroupStore::AddMembers(m_store, 1002, 500, u",1003,1001,1005,1005,"_qs));
  EXPECT_EQ(Members(1002, 500), u"1002,1003,1005"_qs);
  EXPECT_FALSE(RecentGroupStore::AddMembers(m_store, 1002, 999, u"1005"_qs));  // no such row

  ASSERT_TRUE(RecentGroupStore::RemoveMember(m_store, 1002, 500, 1003));
  EXPECT_EQ(Members(1002, 500), u"1002,1005"_qs);
  EXPECT_FALSE(RecentGroupStore::RemoveMember(m_store, 1002, 500, 100));  // no such member
  // 10 is not inside 1002.
  ASSERT_TRUE(RecentGroupStore::Save(m_store, {1002, 10}, 1002, 502, {}));
  ASSERT_TRUE(RecentGroupStore::RemoveMember(m_store, 1002, 502, 10));
  EXPECT_EQ(Members(1002, 502), u"1002"_qs);
  // The signed-in user leaving ends the conversation.
  ASSERT_TRUE(RecentGroupStore::RemoveMember(m_store, 1002, 500, 1001));
  // 1001 was not in the stored list, yet its removal succeeds and deletes the row, unlike that of
  // 100.
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM recentgroup WHERE chatid=500"_qs), 0);
  RecentGroupStore::Delete(m_store, 4242, 501);
  // Chats 500 and 501 are gone, so 502 remains.
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM recentgroup"_qs), 1);
}
