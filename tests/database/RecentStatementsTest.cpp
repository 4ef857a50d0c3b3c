/*
 * Seeds the account's tables with raw SQL or with the save functions, then reads them back to pin
 * down which row is found, replaced or cut. StatementFixture supplies the database and the Exec,
 * QueryInt and QueryText helpers. Some functions are handed MainDb() and others take no
 * connection, yet both must see the same rows. The received message ids also live in memory:
 * LoadReceivedSids fills that set from the table, AddToReceivedSet adds to it and
 * ForgetReceivedSids empties it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "RecentStatements.h"
#include "StatementFixture.h"

namespace {

using RecentStatementsTest = StatementFixture;

TEST_F(RecentStatementsTest, RecentContactsAndGroupsRoundTrip) {
  // Each text replaces the one before, so every read must return the latest.
  for (const QString& text : SampleTexts()) {
    EXPECT_EQ(SaveRecentContacts(MainDb(), text), 0);
    QString read;
    EXPECT_TRUE(GetRecentContacts(MainDb(), read));
    EXPECT_EQ(read, text);
  }
  Exec(u"INSERT INTO multilog(id,create_id,chat_id,partner) VALUES(5,7,123,'1,2')"_qs);
  Exec(u"INSERT INTO multilog(id,create_id,chat_id,partner) VALUES(6,0,9001,'3')"_qs);
  Exec(u"INSERT INTO recentgroup(createid,chatid,member) VALUES(7,123,'1,2,3')"_qs);
  std::int32_t creator = 0;
  std::int32_t chatId = 0;
  QString members;
  // Conversation 5 lists partners '1,2', but the recentgroup row with the same creator and chat id
  // is preferred and gives '1,2,3'.
  EXPECT_TRUE(GetMultiChatMembers(MainDb(), 5, creator, chatId, members));
  EXPECT_EQ(creator, 7);
  EXPECT_EQ(chatId, 123);
  EXPECT_EQ(members, u"1,2,3"_qs);
  // No recentgroup row matches conversation 6. The call returns false and still fills in the
  // members, so false does not mean that the output is empty.
  EXPECT_FALSE(GetMultiChatMembers(MainDb(), 6, creator, chatId, members));
  EXPECT_EQ(members, u"3"_qs);  // the conversation's own partners stay
  EXPECT_EQ(GetRecentGroupMembers(MainDb(), 7, 123), u"1,2,3"_qs);
  EXPECT_EQ(GetRecentGroupMembers(MainDb(), 7, 124), QString());
  // The table assigns this id, so it is asked for and not assumed.
  const std::int32_t rowId =
      static_cast<std::int32_t>(QueryInt(u"select id from recentgroup where chatid=123"_qs));
  // Cleared so that values left by the calls above cannot satisfy the check.
  creator = chatId = 0;
  EXPECT_TRUE(GetRecentGroupById(MainDb(), rowId, creator, chatId, members));
  EXPECT_EQ(chatId, 123);
  EXPECT_EQ(GetMultiLogIdByChatId(9001), 6);
  EXPECT_EQ(GetMultiLogChatId(6), 9001);
  EXPECT_EQ(GetMultiLogChatId(5), 0);  // not a public group
}

TEST_F(RecentStatementsTest, DataLineKindsShareOneRecentRow) {
  // Types 7 and 9 share one row even though their second arguments differ, so the later save
  // overwrites the type, text and title of the first.
  SaveRecentChat(7, 1, 0, 0, 100, u"a"_qs, u"t"_qs);
  SaveRecentChat(9, 2, 0, 0, 200, u"it's 数据"_qs, u"新标题"_qs);
  EXPECT_EQ(QueryInt(u"select count(*) from recent_chat"_qs), 1);
  EXPECT_EQ(QueryInt(u"select type from recent_chat"_qs), 9);
  EXPECT_EQ(QueryText(u"select content from recent_chat"_qs), u"it's 数据"_qs);
  // For type 1 the ids do tell rows apart: the same ids twice make one row, next to the shared
  // one.
  SaveRecentChat(1, 2, 0, 0, 300, u"b"_qs, u"t"_qs);
  SaveRecentChat(1, 2, 0, 0, 400, u"c"_qs, u"t"_qs);
  EXPECT_EQ(QueryInt(u"select count(*) from recent_chat"_qs), 2);
  DeleteRecentChat(1, 2, 0, 0);
  EXPECT_EQ(QueryInt(u"select count(*) from recent_chat"_qs), 1);
}

TEST_F(RecentStatementsTest, RecentListIsCutAfterAnInsertOnly) {
  // Inserted directly, so that the list can grow to 160 rows without being cut. Each row's
  // last_time equals its from_id.
  for (int i = 1; i <= 160; ++i)
    Exec(
        u"INSERT INTO recent_chat(type,from_id,createid,chatid,title,content,last_time) "
        u"VALUES(1,?,0,0,'','',?)"_qs,
        {i, i});
  SaveRecentChat(1, 160, 0, 0, 1000, u"x"_qs, u"y"_qs);  // update: nothing deleted
  EXPECT_EQ(QueryInt(u"select count(*) from recent_chat"_qs), 160);
  SaveRecentChat(1, 999, 0, 0, 2000, u"x"_qs, u"y"_qs);
  // The insert makes 161 rows and the cut then removes the ten oldest, times 1 to 10, so 11 is the
  // smallest left.
  EXPECT_EQ(QueryInt(u"select count(*) from recent_chat"_qs), 151);
  EXPECT_EQ(QueryInt(u"select min(last_time) from recent_chat"_qs), 11);
}

TEST_F(RecentStatementsTest, AConversationsRowIsUpdatedInPlaceTheOldestFirst) {
  // The lookup must compare the id in the form in which it was stored; otherwise the save would
  // miss the row and add a fifth.
  const std::uint32_t high = 0xFFFFFFF0u;  // an id above 2^31
  // The first two rows belong to the same conversation, and the newer one is inserted first, so
  // insertion order and age disagree.
  const struct {
    std::int32_t type;
    std::uint32_t from;
    std::int32_t time;
    const char16_t* content;
  } rows[] = {{0, 7, 90, u"newer"}, {0, 7, 50, u"older"}, {1, 7, 60, u"group"},
              {0, high, 70, u"high"}};
  for (const auto& row : rows)
    Exec(
        u"INSERT INTO recent_chat(type,from_id,createid,chatid,title,content,last_time) "
        u"VALUES(?,?,0,0,'',?,?)"_qs,
        {row.type, row.from, row.content, row.time});
  // Updates the row from time 50, the oldest by last_time, and leaves the one from time 90 alone.
  SaveRecentChat(0, 7, 0, 0, 100, u"新"_qs, u"t"_qs);
  SaveRecentChat(0, high, 0, 0, 200, u"高"_qs, u"t"_qs);
  EXPECT_EQ(QueryInt(u"select count(*) from recent_chat"_qs), 4);
  EXPECT_EQ(QueryText(u"select content from recent_chat where last_time=100"_qs), u"新"_qs);
  EXPECT_EQ(QueryInt(u"select count(*) from recent_chat where content='newer' and "
                     u"last_time=90"_qs),
            1);
  // The same from_id under type 1 is a different conversation.
  EXPECT_EQ(QueryInt(u"select count(*) from recent_chat where content='group'"_qs), 1);
  EXPECT_EQ(QueryText(u"select content from recent_chat where last_time=200"_qs), u"高"_qs);
}

TEST_F(RecentStatementsTest, ReceivedSidsUseAllSixtyFourBits) {
  // The low 32 bits of this id are 5, so code that cut it to 32 bits would take it for 5.
  const std::int64_t high = (std::int64_t{1} << 32) + 5;
  Exec(u"INSERT INTO message_sid_recv(sid,type,update_time) VALUES(?,0,1)"_qs, {high});
  EXPECT_TRUE(IsMessageSidReceived(high));
  EXPECT_FALSE(IsMessageSidReceived(5));
  // Ids 1001 to 1250 with rising times; the 200 newest are 1051 to 1250.
  for (int i = 1; i <= 250; ++i)
    Exec(u"INSERT INTO message_sid_recv(sid,type,update_time) VALUES(?,1,?)"_qs, {1000 + i, i});
  LoadReceivedSids(MainDb());
  EXPECT_TRUE(IsSidInReceivedSet(0, high));
  EXPECT_FALSE(IsSidInReceivedSet(0, 5));
  EXPECT_TRUE(IsSidInReceivedSet(1, 1250));
  EXPECT_TRUE(IsSidInReceivedSet(1, 1051));
  EXPECT_FALSE(IsSidInReceivedSet(1, 1050));  // beyond the 200 newest
  // Looks at type 1 only, or the far larger type 0 id would be the answer.
  EXPECT_EQ(GetMaxReceivedGroupSid(MainDb()), 1250);
  AddToReceivedSet(0, 77);
  EXPECT_TRUE(IsSidInReceivedSet(0, 77));
}

// The ids of the messages received in a session: each stays in memory while its row may still
// wait to be written, then goes once the set holds more than the 200 newest, so that the set no
// longer grows with every message of a long session (it kept every one).
TEST_F(RecentStatementsTest, TheReceivedIdsOfASessionStayInMemoryAWhileThenGo) {
  // The set is held in memory and not in the test's database, so ids from elsewhere must be
  // dropped before counting.
  ForgetReceivedSids();
  // The time is passed in, so minutes can go by without waiting.
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < 1000; ++i)
    AddToReceivedSet(1, 5000 + i, start + std::chrono::milliseconds(i));
  // Within two minutes every one is there.
  AddToReceivedSet(1, 7000, start + std::chrono::seconds(100));
  // The set now holds 1001 ids, far above 200, but the oldest is only 100 seconds old.
  EXPECT_TRUE(IsSidInReceivedSet(1, 5000));
  EXPECT_TRUE(IsSidInReceivedSet(1, 5999));
  // Later the oldest go, down to the newest 200.
  AddToReceivedSet(1, 7001, start + std::chrono::seconds(200));
  // The first thousand are now more than two minutes old. The newest 200 are 7001, 7000 and the
  // 198 ids from 5802 to 5999, so 5801 is the last to go.
  EXPECT_FALSE(IsSidInReceivedSet(1, 5000));
  EXPECT_FALSE(IsSidInReceivedSet(1, 5801));
  EXPECT_TRUE(IsSidInReceivedSet(1, 5802));
  EXPECT_TRUE(IsSidInReceivedSet(1, 7000));
  EXPECT_TRUE(IsSidInReceivedSet(1, 7001));
  // The other set keeps what it is given.
  for (int i = 0; i < 300; ++i)
    AddToReceivedSet(0, 9000 + i, start);
  // An hour later and with 301 ids, the type 0 set still has its first one: the cut applies to
  // type 1.
  AddToReceivedSet(0, 9999, start + std::chrono::hours(1));
  EXPECT_TRUE(IsSidInReceivedSet(0, 9000));
  // Leaves nothing behind for tests that run later in the same process.
  ForgetReceivedSids();
}

// The first request of a session names the newest received id of a database without the point,
// and from then on the point stays there, whatever ids are stored behind it; a database with
// the point keeps it.
TEST_F(RecentStatementsTest, TheFirstRequestOfASessionFixesThePointItNames) {
  Exec(u"INSERT INTO message_sid_recv(sid,type,update_time) VALUES(40,1,1)"_qs);
  EXPECT_EQ(FixMissedMessagesPoint(MainDb()), 40);
  // A later message moves the newest received id to 90, while the point stays at 40.
  Exec(u"INSERT INTO message_sid_recv(sid,type,update_time) VALUES(90,1,2)"_qs);
  EXPECT_EQ(GetMaxReceivedGroupSid(MainDb()), 90);
  EXPECT_EQ(GetMissedMessagesSince(MainDb()), 40);
  EXPECT_EQ(FixMissedMessagesPoint(MainDb()), 40);
  // The point is itself a row of this table, kept under type 2, and the second call adds no other.
  EXPECT_EQ(QueryInt(u"select count(*) from message_sid_recv where type=2"_qs), 1);
}

TEST_F(RecentStatementsTest, SinceTimesAndCounts) {
  EXPECT_EQ(GetTableMaxUpdateTime(MainDb(), SyncTable::PrivateReply), 0u);
  // This time is above 2147483647, so it comes back right only if it is read as unsigned.
  Exec(u"INSERT INTO public_reply(sid,update_time) VALUES(1,4000000000)"_qs);
  Exec(u"INSERT INTO public_file(fileid,update_time) VALUES(1,12)"_qs);
  EXPECT_EQ(GetTableMaxUpdateTime(MainDb(), SyncTable::PublicReply), 4000000000u);
  EXPECT_EQ(GetTableMaxUpdateTime(MainDb(), SyncTable::PublicFile), 12u);
  EXPECT_FALSE(CountVisitors());
  Exec(u"INSERT INTO visitor(id,type) VALUES(1,1)"_qs);
  EXPECT_TRUE(CountVisitors());
  // The newest time is taken over both kinds, 0 and 1.
  InsertNoHint(0, 1, 30);
  InsertNoHint(1, 2, 40);
  EXPECT_EQ(GetNoHintMaxUpdateTime(), 40u);
  std::vector<std::uint32_t> ids;
  LoadNoHintLists(2, ids);  // refused
  EXPECT_TRUE(ids.empty());
}

TEST_F(RecentStatementsTest, ShownDepartmentsAndRights) {
  EXPECT_EQ(GetShowDepartment(), 0u);
  // The second save replaces the first list, and its trailing comma adds no department.
  SaveShowDepartment(u"1,2"_qs, 50);
  SaveShowDepartment(u"3,5,"_qs, 100);
  EXPECT_EQ(QueryInt(u"select count(*) from show_department"_qs), 1);
  // Puts a stale entry into the shared map. GetShowDepartment must rebuild the map from the table,
  // not add to it, so 99 is gone afterwards.
  ShowDepartmentMap()[99] = 1;
  EXPECT_EQ(GetShowDepartment(), 100u);
  EXPECT_EQ(ShowDepartmentMap(), (std::map<std::int32_t, std::uint32_t>{{3, 100}, {5, 100}}));

  ContactPrivileges rights;
  rights.vote = 1;
  rights.affiche_send = 1;
  rights.update_time = 9;
  EXPECT_GT(SaveContactPrivileges(rights), 0);
  // The whole record is saved again over the single row, so the vote right set earlier is still
  // there when read.
  rights.affiche_delete = 1;
  EXPECT_GT(SaveContactPrivileges(rights), 0);
  EXPECT_EQ(QueryInt(u"select count(*) from contactpriv"_qs), 1);
  ContactPrivileges read;
  GetContactPrivileges(read);
  EXPECT_EQ(read.vote, 1);
  EXPECT_EQ(read.affiche_delete, 1);
  EXPECT_EQ(read.update_time, 9);
}

}  // namespace
