/*
 * Saves feed posts, comments, attachments, mentions and notifications through the store's
 * functions, then checks them with the store's own reads and with direct SQL on the file at
 * UserFolders::FeedDbPath(). The direct SQL matters because several reads hide rows whose state is
 * 1, so it shows what is really stored. Many checks count whole tables, so each test needs a store
 * that starts empty and the signed-in account that the fixture holds. Two tests also watch SQLite
 * itself: one counts commits and statements on the store's connection, the other reads query plans
 * on a connection of its own.
 */
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include "FeedStore.h"
#include "LikePattern.h"
#include "SchemaUpgrade.h"
#include "SignedInAccount.h"
#include "Sqlite.h"

namespace {

class FeedStoreTest : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp makes googletest skip the test body, so no test runs against an
  // account that is not ready.
  void SetUp() override { ASSERT_TRUE(m_account.Ready()); }

  static FeedItem Item(std::int32_t sid, std::int32_t contact, std::int32_t issueTime,
                       const QString& content = {}, std::int32_t state = 0) {
    FeedItem item;
    item.sid = sid;
    item.contactid = contact;
    item.issue_time = issueTime;
    item.content = content;
    item.state = state;
    return item;
  }
  // Likes and text comments share one table: type 1 is a like, type 0 a text comment. State 1
  // marks either as withdrawn.
  static FeedComment Comment(std::int32_t sid, std::int32_t feedSid, std::int32_t type,
                             std::int32_t contact, std::int32_t state = 0) {
    FeedComment comment;
    comment.sid = sid;
    comment.dongtai_sid = feedSid;
    comment.type = type;
    comment.contactid = contact;
    comment.state = state;
    return comment;
  }
  // Returns the single integer of any query, a state as well as a count, without the state filter
  // of the store's reads.
  static std::int64_t Count(const QString& sql, std::initializer_list<SqlValue> params = {}) {
    return SignedInAccount::QueryInt(UserFolders::FeedDbPath(), sql, params);
  }

  // googletest builds a new fixture object for each test, so this account lasts for one test only.
  SignedInAccount m_account;
};

TEST_F(FeedStoreTest, EmptyStoreGivesNothing) {
  std::vector<FeedItem> page;
  GetFeedPage(page, 0);
  EXPECT_TRUE(page.empty());
  // Starts at a value that is not the answer: the call must write 0 for an empty table, not leave
  // the variable alone.
  std::int32_t time = 99;
  GetFeedMaxIssueTime(time);
  EXPECT_EQ(time, 0);
  GetFeedMessageMaxTime(time);
  EXPECT_EQ(time, 0);
  // A post that is not found leaves the item as it was, so a caller can tell a miss only by what
  // it put there before.
  FeedItem item = Item(77, 0, 0);
  GetFeedBySid(item, 5);
  EXPECT_EQ(item.sid, 77);  // untouched
}

TEST_F(FeedStoreTest, SaveFeedChangesOnlyTheStateOfAKnownPostAndUpdateFeedOnlyKnownOnes) {
  // Quotes, a comment mark and a whole statement in the text show that content is stored as data
  // and never becomes part of the SQL.
  const QString text = u"it's a \"quote\" 中文 -- ; drop table dongtai;"_qs;
  SaveFeed({Item(10, 1001, 100, text)});
  // The same sid with another contact, time and text: only the state goes from 0 to 1, and the
  // first text stays.
  SaveFeed({Item(10, 1002, 200, u"other"_qs, 1)});
  EXPECT_EQ(Count(u"select count(*) from dongtai"_qs), 1);
  FeedItem stored;
  GetFeedBySid(stored, 10);
  EXPECT_EQ(stored.sid, 0);  // state 1 is not live
  EXPECT_EQ(Count(u"select state from dongtai where sid=10"_qs), 1);
  EXPECT_EQ(SignedInAccount::QueryText(UserFolders::FeedDbPath(),
                                       u"select content from dongtai where sid=10"_qs),
            text);

  // The new values carry state 0, so the update also makes post 10 live again; otherwise the read
  // below would find nothing. Sid 11 is not stored, and an update adds no row for it.
  FeedItem changed = Item(10, 5555, 300, u"new text"_qs);
  changed.position = u"1.5,2.5"_qs;
  UpdateFeed({changed, Item(11, 1001, 400, u"not stored"_qs)});
  GetFeedBySid(stored, 10);
  EXPECT_EQ(stored.content, u"new text"_qs);
  EXPECT_EQ(stored.position, u"1.5,2.5"_qs);
  EXPECT_EQ(stored.issue_time, 300);
  EXPECT_EQ(stored.contactid, 1001);  // never rewritten
  EXPECT_EQ(Count(u"select count(*) from dongtai"_qs), 1);
}

// A list answer is stored in one commit; an item whose insert fails leaves the others stored;
// a known item is written with one statement.
TEST_F(FeedStoreTest, SaveFeedCommitsAListOnceGoesOnAfterAFailedItemAndWritesAKnownOneAtOnce) {
  SaveFeed({Item(1, 1001, 100)});
  // A TEMP trigger and the hooks below belong to one connection, so they must be set on the one
  // SaveFeed writes through.
  CSqlite& db = FeedDatabase();
  // RAISE(ABORT) undoes only the failing insert and leaves the transaction open, so the other
  // items can still be committed.
  ASSERT_EQ(db.Execute(u"CREATE TEMP TRIGGER refuse_sid_3 BEFORE INSERT ON dongtai "
                       u"WHEN new.sid=3 BEGIN SELECT RAISE(ABORT, 'refused'); END"_qs),
            0);
  int commits = 0;
  // The hook must return 0, since any other value turns the commit into a rollback. It points at a
  // local variable, so it is removed right after the save.
  sqlite3_commit_hook(
      db.Handle(),
      [](void* count) {
        ++*static_cast<int*>(count);
        return 0;
      },
      &commits);
  SaveFeed({Item(1, 1001, 100, {}, 1), Item(2, 1001, 200), Item(3, 1001, 300), Item(4, 1001, 400)});
  sqlite3_commit_hook(db.Handle(), nullptr, nullptr);
  // Sid 1 is updated, 2 and 4 are inserted and 3 is refused. Written without a shared transaction,
  // the three successful writes would make three commits.
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(Count(u"select count(*) from dongtai where sid in (2, 4)"_qs), 2);
  // A known item again costs one statement: its state is written, nothing else is asked.
  int statements = 0;
  // Calls back as each statement starts to run. The trigger is still in place but fires on inserts
  // only, so it adds nothing to the count of updates.
  sqlite3_trace_v2(
      db.Handle(), SQLITE_TRACE_STMT,
      [](unsigned, void* count, void*, void*) {
        ++*static_cast<int*>(count);
        return 0;
      },
      &statements);
  SaveFeed({Item(2, 1001, 200, {}, 1), Item(4, 1001, 400, {}, 1)});
  sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
  // A lookup before each update would make this 6.
  EXPECT_EQ(statements, 4);  // begin, two updates, commit
  EXPECT_EQ(Count(u"select count(*) from dongtai where state=1"_qs), 3);
  EXPECT_EQ(db.Execute(u"DROP TRIGGER refuse_sid_3"_qs), 0);
  // Sids 1, 2 and 4 remain; the refused 3 was not tried again.
  EXPECT_EQ(Count(u"select count(*) from dongtai"_qs), 3);
  EXPECT_EQ(Count(u"select state from dongtai where sid=1"_qs), 1);
}

TEST_F(FeedStoreTest, PagesAreLiveNewestFirstAndTwentyLong) {
  std::vector<FeedItem> items;
  // Even sids belong to contact 1001 and odd ones to 1002, issue times rise with the sid, and only
  // 25 is deleted.
  for (int i = 1; i <= 25; ++i)
    items.push_back(Item(i, 1001 + i % 2, 1000 + i, {}, i == 25 ? 1 : 0));
  SaveFeed(items);
  std::vector<FeedItem> page;
  GetFeedPage(page, 0);
  ASSERT_EQ(page.size(), 20u);
  EXPECT_EQ(page.front().sid, 24);  // 25 is deleted
  EXPECT_EQ(page.back().sid, 5);
  page.clear();
  // Of the 24 live posts the first page took 24 down to 5, so skipping 20 leaves 4, 3, 2 and 1.
  GetFeedPage(page, 20);
  EXPECT_EQ(page.size(), 4u);
  std::int32_t newest = 0;
  GetFeedMaxIssueTime(newest);
  // The deleted post 25 counts here, 1000 + 25, although the pages leave it out.
  EXPECT_EQ(newest, 1025);

  std::vector<FeedCheckEntry> latest;
  GetLatestFeedSids(latest, 3);
  ASSERT_EQ(latest.size(), 3u);
  EXPECT_EQ(latest[0].sid, 24);
  std::vector<FeedCheckEntry> contact;
  GetContactFeedSids(contact, 2, 1001);  // the contact's newest live posts
  ASSERT_EQ(contact.size(), 2u);
  EXPECT_EQ(contact[0].sid, 24);
  EXPECT_EQ(contact[1].sid, 22);
}

TEST_F(FeedStoreTest, ContactSearchTakesTheTextLiterally) {
  // Each special text has a neighbour that matches only if % or _ acts as a wildcard: "500 off"
  // for "50% off", "axb" for "a_b". Post 6 repeats a text under another contact and must not turn
  // up.
  SaveFeed({Item(1, 7, 1, u"50% off"_qs), Item(2, 7, 2, u"500 off"_qs), Item(3, 7, 3, u"a_b"_qs),
            Item(4, 7, 4, u"axb"_qs), Item(5, 7, 5, u"it's \\ here"_qs),
            Item(6, 8, 6, u"50% off"_qs)});
  // The backslash is the escape character, so it is doubled itself, while the quote stays as it
  // is. Only the outer two % remain wildcards.
  EXPECT_EQ(LikeContainsPattern(u"'\\_%"_qs), u"%'\\\\\\_\\%%"_qs);
  // As a wildcard "0%" would also find post 2, and "_" every post with text. An empty search
  // filters nothing, and results come newest first.
  const struct {
    QString search;
    std::vector<std::int32_t> sids;
  } cases[] = {
      {u"0%"_qs, {1}},     {u"_"_qs, {3}},        {u"'s \\"_qs, {5}},
      {u"off"_qs, {2, 1}}, {{}, {5, 4, 3, 2, 1}}, {u"nothing"_qs, {}},
  };
  for (const auto& c : cases) {
    std::vector<FeedItem> page;
    GetContactFeedPage(7, 0, c.search, page);
    std::vector<std::int32_t> sids;
    for (const FeedItem& item : page)
      sids.push_back(item.sid);
    EXPECT_EQ(sids, c.sids) << c.search.toStdString();
  }
}

TEST_F(FeedStoreTest, ListsOfOnePostReplaceItsEarlierRowsOnly) {
  // Empty lists are accepted and write nothing.
  SaveFeedAttachments({});
  SaveFeedComments({});
  EXPECT_EQ(Count(u"select count(*) from dongtai_attach"_qs), 0);

  SaveFeedAttachments({{0, 1, 11, 100, 10, 20}, {0, 1, 12, 100, 10, 20}});
  SaveFeedAttachments({{0, 2, 21, 100, 10, 20}});
  SaveFeedAttachments({{0, 1, 13, 100, 10, 20}});
  std::vector<std::uint32_t> siblings;
  // Finds the post that file 13 belongs to and lists that post's files, 13 included. Files 11 and
  // 12 went when the later list for post 1 was saved.
  GetFeedSiblingFileIds(siblings, 13);
  EXPECT_EQ(siblings, std::vector<std::uint32_t>{13});
  // File 13 of post 1 and file 21 of post 2.
  EXPECT_EQ(Count(u"select count(*) from dongtai_attach"_qs), 2);

  SaveFeedMentions({{0, 1, 0, 3, 1002}, {0, 1, 1, 0, 1003}});
  SaveFeedMentions({{0, 1, 0, 4, 1004}});
  EXPECT_EQ(Count(u"select count(*) from dongtai_at where sid=1"_qs), 1);

  // The user's own comment that waits for its answer (sid -1) survives a refresh.
  SaveFeedComments({Comment(-1, 1, 0, 1001)});
  // One list may cover several posts; each post named in it has its earlier rows replaced.
  SaveFeedComments({Comment(50, 1, 0, 1002), Comment(51, 1, 1, 1003), Comment(60, 2, 0, 1002)});
  SaveFeedComments({Comment(52, 1, 1, 1004)});
  // Saving 52 removes 50 and 51 but not -1, which leaves two rows. Post 2 is not in that list, so
  // its comment 60 stays.
  EXPECT_EQ(Count(u"select count(*) from dongtai_comment where dongtai_sid=1"_qs), 2);
  EXPECT_EQ(Count(u"select count(*) from dongtai_comment where sid=-1"_qs), 1);
  EXPECT_EQ(Count(u"select count(*) from dongtai_comment where sid=60"_qs), 1);
}

TEST_F(FeedStoreTest, LikesAndCommentCounts) {
  SaveFeed({Item(1, 1001, 1), Item(2, 1002, 2)});
  FeedItem forward = Item(3, 1003, 3);
  forward.source_sid = 1;
  // Item() takes no source_sid, so a lambda called on the spot sets it for this second, deleted
  // forward.
  SaveFeed({forward, [] {
              FeedItem deletedForward = Item(4, 1003, 4, {}, 1);
              deletedForward.source_sid = 1;
              return deletedForward;
            }()});
  SaveFeedComments({Comment(10, 1, 1, 1001), Comment(11, 1, 1, 1002, 1), Comment(12, 1, 0, 1003),
                    Comment(13, 1, 0, 1004, 1)});
  // Starts at -5, which no check expects, so a call that writes nothing is noticed.
  std::int32_t likeSid = -5, count = -5;
  GetOwnLikeSid(likeSid, 1, 1001);
  EXPECT_EQ(likeSid, 10);
  // The like of 1002 is withdrawn, so the earlier answer 10 must be overwritten with 0.
  GetOwnLikeSid(likeSid, 1, 1002);  // unliked
  EXPECT_EQ(likeSid, 0);
  bool liked = false;
  HasOwnLike(liked, 1, 1001);
  EXPECT_TRUE(liked);
  HasOwnLike(liked, 2, 1001);
  EXPECT_FALSE(liked);
  CountLikes(count, 1);
  EXPECT_EQ(count, 1);
  // Counts forwards 3 and 4, the deleted one too, whereas GetFeedDetail below counts live ones and
  // gives 1.
  CountForwards(count, 1);
  EXPECT_EQ(count, 2);
  // Takes the sid of a comment row, here like 10, and not that of a post.
  CountCommentsOfThread(count, 10);
  EXPECT_EQ(count, 1);

  std::vector<FeedComment> comments;
  std::vector<FeedAttachment> pictures;
  std::int32_t forwards = -1, likes = -1;
  GetFeedDetail(comments, 1, pictures, forwards, likes);
  // Of the four rows of post 1 only 12 is both live and a text comment; likes come back as a
  // number, not in the list.
  ASSERT_EQ(comments.size(), 1u);
  EXPECT_EQ(comments[0].sid, 12);
  EXPECT_EQ(forwards, 1);
  EXPECT_EQ(likes, 1);
}

TEST_F(FeedStoreTest, NotificationsMergeByIdAndCountOnlyRealInserts) {
  auto notice = [](std::int32_t id, std::int32_t type, std::int32_t from, std::int32_t time,
                   std::int32_t state = 0) {
    return FeedMessage{id, 1, 2, from, type, time, state, 0};
  };
  // A like of the user himself is skipped; a withdrawn unknown id changes nothing.
  EXPECT_EQ(
      SaveFeedMessages(
          {notice(1, 3, 1001, 100), notice(2, 1, 1002, 110), notice(3, 1, 1002, 120, 1)}, 1001),
      1);
  // Only id 2 is stored. The second argument of SaveFeedMessages is the user's own id, which is
  // how notice 1 is known to be his own like.
  EXPECT_EQ(Count(u"select count(*) from dongtai_message"_qs), 1);
  // The same id again is rewritten, not counted; a new one is.
  EXPECT_EQ(SaveFeedMessages({notice(2, 5, 1003, 130), notice(4, 3, 1002, 140)}, 1001), 1);
  EXPECT_EQ(Count(u"select type from dongtai_message where id=2"_qs), 5);
  // Withdrawing a known id changes its state and keeps the row, and does not count as an insert.
  EXPECT_EQ(SaveFeedMessages({notice(4, 3, 1002, 140, 1)}, 1001), 0);
  EXPECT_EQ(Count(u"select state from dongtai_message where id=4"_qs), 1);

  MarkFeedMessagesRead(0);
  EXPECT_EQ(Count(u"select count(*) from dongtai_message where read_state=1"_qs), 0);
  // Id 2 was sent again with time 130 and is marked; id 4 at 140 is later and stays unread.
  MarkFeedMessagesRead(130);
  EXPECT_EQ(Count(u"select count(*) from dongtai_message where read_state=1"_qs), 1);
  std::vector<FeedMessage> page;
  GetFeedMessagePage(page, 20);
  // The withdrawn id 4 is still listed, and its time still counts as the newest below.
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].id, 4);
  std::int32_t newest = 0;
  GetFeedMessageMaxTime(newest);
  EXPECT_EQ(newest, 140);
}

// The reads that the list pages and the detail page make for every item they show find the
// item's rows through an index on the item's column, not by a pass over the whole table or
// over every confirmed comment (a page of 20 items over a store of thousands of comments made
// 60 such passes).
TEST_F(FeedStoreTest, EveryItemsCommentsLikesAndForwardsAreFoundThroughAnIndex) {
  // Indexes are part of the file's schema, so a separate connection plans with the same ones as
  // the store.
  CSqlite db;
  ASSERT_EQ(db.OpenOwnConnection(UserFolders::FeedDbPath()), 0);
  // Keep these texts in step with the statements the store runs, since the plan is made from the
  // text given here. The DELETE is the one that spares the waiting comment, sid -1.
  const struct {
    const char* sql;
    const char* search;  // what the plan must search by
  } cases[] = {
      {"select * from dongtai_comment where state=0 and type=0 and dongtai_sid=? and sid>=0",
       "(dongtai_sid=?)"},
      {"select count(id) from dongtai_comment where state=0 and type=1 and dongtai_sid=?",
       "(dongtai_sid=?)"},
      {"select id from dongtai_comment where state=0 and type=1 and dongtai_sid=? and contactid=?",
       "(dongtai_sid=?)"},
      {"select sid,state,contactid from dongtai_comment where type=1 and dongtai_sid=?",
       "(dongtai_sid=?)"},
      {"DELETE from dongtai_comment where dongtai_sid=? and sid<>-1", "(dongtai_sid=?)"},
      {"select count(id) from dongtai where source_sid=? and state=0", "(source_sid=?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // Binds one value for each question mark, so two for the statement that also names contactid.
    const std::vector<SqlValue> params(static_cast<std::size_t>(QLatin1String(c.sql).count(u'?')),
                                       SqlValue(1));
    // EXPLAIN QUERY PLAN describes a statement without running it, so the DELETE removes nothing.
    ASSERT_EQ(db.ExecuteQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(c.sql), params),
              0);
    QStringList plan;
    while (db.NextRow() == 0)
      plan << db.GetText(QStringLiteral("detail"));
    db.Finalize();
    // With an empty plan the loop below would pass without checking anything.
    ASSERT_FALSE(plan.isEmpty());
    // SQLite writes SCAN for a walk over a whole table or index, and SEARCH when it goes straight
    // to the matching part.
    for (const QString& step : plan)
      EXPECT_FALSE(step.startsWith(u"SCAN"_qs)) << step.toStdString();
    // An index on state or type would also give a SEARCH, yet still visit every confirmed row, so
    // the column itself is checked.
    EXPECT_TRUE(plan.join(u'\n').contains(QLatin1String(c.search)))
        << plan.join(u'\n').toStdString();
  }
}

}  // namespace
