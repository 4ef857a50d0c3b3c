/*
 * Runs the feed controller against a recording queue and notifier and the feed database of a test
 * account. An own post, comment or like is first stored as a row with sid -1 and state 1, and its
 * request gets a transaction id from the queue. The answer brings that id back; the controller
 * finds the waiting row by it and either gives it the server's sid and state 0 or removes it. The
 * ids run 100, 101 and so on over all kinds of request within a test, so adding a queued request
 * to a test shifts the ids its later answers must use.
 */
#include <gtest/gtest.h>

#include "CommandNumbers.h"
#include "FeedController.h"
#include "FeedFakes.h"
#include "FeedStore.h"
#include "SchemaUpgrade.h"
#include "SignedInAccount.h"
#include "Sqlite.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::int32_t kOwnId = 1001;
// The controller's clock is fixed to this value, so a stored issue_time can be compared exactly.
constexpr std::int64_t kNow = 1'700'000'000;

// Each test gets its own account, queue and controller, so transaction ids start at 100 again and
// the tables start empty.
class FeedControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_account.Ready()); }

  // Reads the database by its path instead of through FeedDatabase(), so a test sees what was
  // really written and not what is still open in a transaction.
  static std::int64_t Query(const QString& sql, std::initializer_list<SqlValue> params = {}) {
    return SignedInAccount::QueryInt(UserFolders::FeedDbPath(), sql, params);
  }
  static QString QueryText(const QString& sql) {
    return SignedInAccount::QueryText(UserFolders::FeedDbPath(), sql);
  }
  // A source sid other than 0 makes the post a forward and also sets the source's contact; a plain
  // post keeps both at 0.
  static FeedPost Post(const QString& content, std::int32_t sourceSid = 0) {
    FeedPost post;
    post.content = content;
    post.source_sid = sourceSid;
    post.source_contactid = sourceSid != 0 ? 2002 : 0;
    return post;
  }
  // The reply fields stay at their defaults; a test that needs a reply sets them afterwards.
  static FeedCommentRequest Comment(std::int32_t item, const QString& content) {
    FeedCommentRequest request;
    request.feedSid = item;
    request.content = content;
    return request;
  }

  SignedInAccount m_account;
  FakeQueue m_queue;
  RecordingNotifier m_notifier;
  FeedController m_controller{m_queue, m_notifier, kOwnId, u"demo.pelquardo"_s,
                              [] { return kNow; }};
};

TEST_F(FeedControllerTest, ASecondPostBeforeTheFirstAnswerKeepsBothAndEachAnswerSettlesItsOwn) {
  FeedPost first = Post(u"first"_s);
  // Each pair is the position in the text and the contact id; they are stored as "3,7;" and "9,9;"
  // one after the other.
  first.mentions = {{3, 7}, {9, 9}};
  ASSERT_TRUE(m_controller.StoreOwnFeed(first));
  ASSERT_TRUE(m_controller.StoreOwnFeed(Post(u"second"_s)));
  // Both waiting rows have sid -1, so the sid cannot tell them apart. The transaction id has to.
  EXPECT_EQ(Query(u"select count(*) from dongtai where sid=-1 and state=1"_s), 2);
  // The mentions are stored as the at_id text every reader parses.
  EXPECT_EQ(QueryText(u"select at_id from dongtai where content='first'"_s), u"3,7;9,9;"_s);

  // The arguments are the transaction id, the result, where 0 is success, and the sid the server
  // gave.
  m_controller.OnFeedPublished(100, 0, 500);
  EXPECT_EQ(Query(u"select sid from dongtai where content='first'"_s), 500);
  EXPECT_EQ(Query(u"select state from dongtai where content='first'"_s), 0);
  EXPECT_EQ(Query(u"select issue_time from dongtai where content='first'"_s), kNow);
  // The second row must still wait; an update of all rows with sid -1 would have given it 500 too.
  EXPECT_EQ(Query(u"select sid from dongtai where content='second'"_s), -1);
  m_controller.OnFeedPublished(101, 0, 501);
  EXPECT_EQ(Query(u"select sid from dongtai where content='second'"_s), 501);
  EXPECT_EQ(m_notifier.calls,
            (QStringList{u"published"_s, u"list changed"_s, u"published"_s, u"list changed"_s}));
  // An answer that was handled already, or was never asked for, changes nothing.
  m_controller.OnFeedPublished(100, 0, 777);
  m_controller.OnFeedPublished(555, 0, 777);
  EXPECT_EQ(Query(u"select count(*) from dongtai where sid=777"_s), 0);
  EXPECT_TRUE(m_controller.PendingFeedAnswers().empty());
}

TEST_F(FeedControllerTest, AForwardAnsweredThatTheForwardedItemWasDeletedLeavesNoRow) {
  ASSERT_TRUE(m_controller.StoreOwnFeed(Post(u"look"_s, 40)));
  ASSERT_TRUE(m_controller.StoreOwnFeed(Post(u"look again"_s, 41)));
  EXPECT_EQ(Query(u"select source_sid from dongtai where content='look'"_s), 40);
  // Result 4 removes the waiting forward and tells the notifier nothing, not even that the list
  // changed.
  m_controller.OnFeedPublished(100, 4, 0);
  EXPECT_EQ(Query(u"select count(*) from dongtai where content='look'"_s), 0);
  EXPECT_TRUE(m_notifier.calls.isEmpty());
  m_controller.OnFeedPublished(101, 0, 88);
  EXPECT_EQ(Query(u"select sid from dongtai where content='look again'"_s), 88);
  // A confirmed forward is reported with the sid of the forwarded item, 41, and not with its own
  // new sid 88. A post without a source is reported as published instead.
  EXPECT_EQ(m_notifier.calls, (QStringList{u"forwarded 41"_s, u"list changed"_s}));
}

TEST_F(FeedControllerTest, CommentAnswersSettleOnlyTheAnsweredComment) {
  const std::vector<MentionCandidate> people = {{7, u"Bob"_s}};
  ASSERT_TRUE(m_controller.CommentFromPage(Comment(60, u"hi @Bob thanks"_s), 1, people));
  ASSERT_TRUE(m_controller.CommentFromPage(Comment(60, u"second"_s), 1, people));
  ASSERT_TRUE(m_controller.CommentFromPage(Comment(61, u"third"_s), 1, people));
  ASSERT_EQ(m_queue.comments.size(), 3u);
  // Cutting "@Bob" out of "hi @Bob thanks" leaves the blank before it and the blank after it, so
  // two stand together.
  EXPECT_EQ(m_queue.comments[0].content, u"hi  thanks"_s);
  ASSERT_EQ(m_queue.comments[0].mentions.size(), 1u);
  // Position 3 is where the mention stood, after the two letters and the blank of "hi ".
  EXPECT_EQ(m_queue.comments[0].mentions[0].position, 3);
  EXPECT_EQ(QueryText(u"select at_id from dongtai_comment where content='hi  thanks'"_s),
            u"3,7;"_s);

  // The arguments are result, new sid, transaction id and time. The return value is the sid of the
  // commented item, 60, which tells the caller whose comments changed.
  EXPECT_EQ(m_controller.OnCommentAnswer(0, 900, 100, 1234), 60);
  EXPECT_EQ(Query(u"select sid from dongtai_comment where content='hi  thanks'"_s), 900);
  EXPECT_EQ(Query(u"select comment_time from dongtai_comment where sid=900"_s), 1234);
  // The other comments still wait for their answers.
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment where sid=-1"_s), 2);

  // A refusal removes the waiting comment but still returns its item, so the caller can refresh
  // the page that showed it.
  EXPECT_EQ(m_controller.OnCommentAnswer(2, 0, 101, 0), 60);
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment where content='second'"_s), 0);
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment where content='third'"_s), 1);
  // For an id nobody waits for the return value is 0, which stands for no item.
  EXPECT_EQ(m_controller.OnCommentAnswer(0, 901, 555, 0), 0);  // no such request
}

TEST_F(FeedControllerTest, AnEmptyCommentIsRefusedAndAReplyKeepsWhomItAnswers) {
  EXPECT_FALSE(m_controller.CommentFromPage(Comment(60, {}), 1, {}));
  EXPECT_EQ(m_notifier.calls, QStringList{u"评论内容不能为空！"_s});
  EXPECT_TRUE(m_queue.comments.empty());
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment"_s), 0);

  FeedCommentRequest reply = Comment(60, u"yes"_s);
  reply.reply_id = 2002;
  reply.reply_comment_id = 77;
  // The second argument is the kind of page action: 2 is a reply and keeps reply_id and
  // reply_comment_id. The same record sent as kind 1 below is stored with reply_id 0.
  ASSERT_TRUE(m_controller.CommentFromPage(reply, 2, {}));
  EXPECT_EQ(Query(u"select reply_comment_id from dongtai_comment where reply_id=2002"_s), 77);
  // A plain comment answers nobody, whatever the page sent.
  ASSERT_TRUE(m_controller.CommentFromPage(reply, 1, {}));
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment where reply_id=0"_s), 1);
}

TEST_F(FeedControllerTest, LikeAndUnlikeAreStoredAndConfirmedByTheirAnswers) {
  m_controller.StoreOwnLike(70);
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment where type=1 and sid=-1 and state=1"_s),
            1);
  // A second like of the same item makes no second row.
  m_controller.StoreOwnLike(70);
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment where type=1"_s), 1);
  // The second like is still queued although it made no row, so it has its own answer, 101, to
  // come.
  ASSERT_EQ(m_queue.ops.size(), 2u);
  EXPECT_EQ(m_queue.ops[0], std::make_pair(std::uint16_t(CMDG_FEED_LIKE), 70));

  // The arguments are result, answer command, transaction id, like sid and time. The command is
  // needed because likes and removals are answered through the same method.
  m_controller.OnLikeAnswer(0, CMDG_FEED_LIKE_ANSWER, 100, 950, 4321);
  EXPECT_EQ(Query(u"select state from dongtai_comment where sid=950"_s), 0);
  EXPECT_EQ(Query(u"select comment_time from dongtai_comment where sid=950"_s), 4321);
  // The second like's refusal keeps the like that is confirmed now.
  m_controller.OnLikeAnswer(2, CMDG_FEED_LIKE_ANSWER, 101, 0, 0);
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment where sid=950 and state=0"_s), 1);

  m_controller.RequestUnlike(950);
  EXPECT_EQ(m_queue.ops.back(), std::make_pair(std::uint16_t(CMDG_FEED_REMOVE_COMMENT), 950));
  m_controller.OnLikeAnswer(0, CMDG_FEED_REMOVE_COMMENT_ANSWER, 102, 950, 0);
  // The withdrawn like stays in the table with state 1. A waiting like has state 1 as well; its
  // sid of -1 is what sets it apart.
  EXPECT_EQ(Query(u"select state from dongtai_comment where sid=950"_s), 1);
  // The refused second like appears in neither list nor table: there was no row of its own left to
  // remove and nothing to report.
  EXPECT_EQ(m_notifier.calls, (QStringList{u"liked 950 of 70"_s, u"unliked 70"_s}));
  EXPECT_TRUE(m_controller.PendingLikeAnswers().empty());
}

TEST_F(FeedControllerTest, ARefusedLikeRemovesItsOwnRowAndADeletedCommentIsMarked) {
  m_controller.StoreOwnLike(71);
  // The row was still unconfirmed, so the refusal removes it, unlike the confirmed like in the
  // test above.
  m_controller.OnLikeAnswer(2, CMDG_FEED_LIKE_ANSWER, 100, 0, 0);
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment"_s), 0);

  ASSERT_TRUE(m_controller.StoreOwnComment(Comment(71, u"gone soon"_s)));
  m_controller.OnCommentAnswer(0, 960, 101, 5);
  m_controller.RequestCommentDelete(960);
  EXPECT_TRUE(m_controller.PendingLikeAnswers().empty());  // a delete waits for nothing
  // Since nothing is pending for the delete, the row is found by the sid 960 in the answer and not
  // by the transaction id 102.
  m_controller.OnLikeAnswer(0, CMDG_FEED_REMOVE_COMMENT_ANSWER, 102, 960, 0);
  EXPECT_EQ(Query(u"select state from dongtai_comment where sid=960"_s), 1);
  // Neither the refused like nor the confirmed comment is reported to the notifier; the removed
  // comment is.
  EXPECT_EQ(m_notifier.calls, QStringList{u"removed 960"_s});
}

TEST_F(FeedControllerTest, AFailedStatementQueuesNothingAndLeavesNoTransactionOpen) {
  {
    std::lock_guard lock(FeedDatabaseMutex());
    // With this trigger in place an insert into dongtai_comment aborts, which makes a write fail
    // without damaging the database.
    ASSERT_EQ(
        FeedDatabase().Execute(u"CREATE TRIGGER refuse BEFORE INSERT ON dongtai_comment BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END"_s),
        0);
  }
  m_controller.StoreOwnLike(72);
  EXPECT_FALSE(m_controller.StoreOwnComment(Comment(72, u"x"_s)));
  // The store comes before the queue: a request sent without its row would get an answer that has
  // no row to settle.
  EXPECT_TRUE(m_queue.ops.empty());
  EXPECT_TRUE(m_queue.comments.empty());
  {
    std::lock_guard lock(FeedDatabaseMutex());
    // A transaction left open by the failed insert would keep later changes from being committed.
    EXPECT_FALSE(FeedDatabase().InTransaction());
    ASSERT_EQ(FeedDatabase().Execute(u"DROP TRIGGER refuse"_s), 0);
  }
  // Later changes are written for good: another connection sees them.
  m_controller.StoreOwnLike(72);
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment where dongtai_sid=72"_s), 1);
  CloseFeedDatabase();
  // With the database closed the post is refused in the same way: false is returned and nothing is
  // queued.
  EXPECT_FALSE(m_controller.StoreOwnFeed(Post(u"closed"_s)));
  EXPECT_TRUE(m_queue.posts.empty());
}

TEST_F(FeedControllerTest, ADeleteIsQueuedAndItsAnswerMarksTheItem) {
  // The row is saved directly, already with its sid, so the test needs no publish answer before
  // the delete.
  SaveFeed({[] {
    FeedItem item;
    item.sid = 80;
    item.contactid = kOwnId;
    return item;
  }()});
  m_controller.RequestFeedDelete(80);
  EXPECT_EQ(m_queue.deletes, std::vector<std::int32_t>{80});
  // The answer sets state to 1 and keeps the row; a deleted item is hidden by its state and not by
  // its absence.
  m_controller.MarkFeedDeleted(80);
  EXPECT_EQ(Query(u"select state from dongtai where sid=80"_s), 1);
}

TEST_F(FeedControllerTest, AForwardFromAPageGoesToEverybodyWithoutAPlaceAndItsMentionsCut) {
  FeedPost post = Post(u"see @Bob now"_s, 40);
  // The place and the receivers are filled in on purpose, so the checks below prove that they are
  // dropped and were not simply empty.
  post.noPosition = 0;
  post.longitude = u"1.5"_s;
  post.latitude = u"2.5"_s;
  post.recv_type = 1;
  post.receivers = {3, 4};
  ASSERT_TRUE(m_controller.ForwardFromPage(post, {{7, u"Bob"_s}}));
  ASSERT_EQ(m_queue.posts.size(), 1u);
  const FeedPost& sent = m_queue.posts.front();
  EXPECT_EQ(sent.content, u"see  now"_s);
  EXPECT_EQ(sent.noPosition, 1u);
  EXPECT_TRUE(sent.longitude.isEmpty());
  EXPECT_EQ(sent.recv_type, 0);
  EXPECT_TRUE(sent.receivers.empty());
  // "see " takes four characters, so the mention of contact 7 is stored at position 4.
  EXPECT_EQ(QueryText(u"select at_id from dongtai where source_sid=40"_s), u"4,7;"_s);
  EXPECT_EQ(QueryText(u"select position from dongtai where source_sid=40"_s), QString());
  EXPECT_EQ(QueryText(u"select recv_department from dongtai where source_sid=40"_s), QString());
  ASSERT_EQ(m_controller.PendingFeedAnswers().size(), 1u);
  // The second half of the pending entry is the source sid. It is kept because the answer carries
  // only the new sid, while the notifier is told which item was forwarded.
  EXPECT_EQ(m_controller.PendingFeedAnswers().begin()->second.second, 40);
}

// The counterpart of the forward above: StoreOwnFeed keeps the place and the receivers as they
// were given.
TEST_F(FeedControllerTest, AnOwnPostKeepsItsPlaceAndItsDepartments) {
  FeedPost post = Post(u"here"_s);
  post.noPosition = 0;
  post.longitude = u"116.4"_s;
  post.latitude = u"39.9"_s;
  post.positionText = u"Beijing"_s;
  post.recv_type = 1;
  post.receivers = {3, 4};
  ASSERT_TRUE(m_controller.StoreOwnFeed(post));
  // Longitude comes first and latitude second, joined by a comma.
  EXPECT_EQ(QueryText(u"select position from dongtai where content='here'"_s), u"116.4,39.9"_s);
  EXPECT_EQ(QueryText(u"select position_text from dongtai where content='here'"_s), u"Beijing"_s);
  EXPECT_EQ(QueryText(u"select recv_department from dongtai where content='here'"_s), u"3,4"_s);
  EXPECT_EQ(QueryText(u"select domain from dongtai where content='here'"_s), u"demo.pelquardo"_s);
  EXPECT_EQ(Query(u"select contactid from dongtai where content='here'"_s), kOwnId);
}

}  // namespace
