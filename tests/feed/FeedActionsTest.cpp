// The feed's data-changing window messages as the main window takes them: the deletes are
// asked first, the page records reach the controller, and the unread marks build the tabs'
// captions.

#include <gtest/gtest.h>

#include "CommandNumbers.h"
#include "FeedActions.h"
#include "FeedAnswers.h"
#include "FeedController.h"
#include "FeedFakes.h"
#include "FeedMessages.h"
#include "PostedPayload.h"
#include "SignedInAccount.h"

namespace {

// A test sends a window message through Deliver and then looks at what reached the queue, the
// notifier, the database or the lists filled by the callbacks. The question box and the tabs are
// replaced by lambdas over fixture members, so m_answer and m_unread can be set before a message
// goes out.
class FeedActionsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_account.Ready()); }

  // A message that Deliver does not accept fails the test, so a message id without a handler
  // cannot pass for one that did nothing.
  void Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    ASSERT_TRUE(m_routes.Deliver(message, wParam, lParam));
  }
  template <typename T>
  void DeliverRecord(UINT message, WPARAM wParam, T record) {
    // The record travels as the address of this local payload, so the handler has to take it
    // before Deliver returns; after that the address is no longer valid.
    PostedPayload payload(std::make_unique<T>(std::move(record)));
    Deliver(message, wParam, reinterpret_cast<LPARAM>(&payload));
  }
  static std::int64_t Query(const QString& sql) {
    return SignedInAccount::QueryInt(UserFolders::FeedDbPath(), sql, {});
  }

  // Members are built from top to bottom and destroyed in reverse. The account comes first because
  // the controller works on its database, and m_actions comes last because it is given the
  // controller, the routes and lambdas that touch the members above it.
  SignedInAccount m_account;
  FakeQueue m_queue;
  RecordingNotifier m_notifier;
  FeedController m_controller{m_queue, m_notifier, 1001, u"demo.pelquardo"_s,
                              [] { return std::int64_t{1'700'000'000}; }};
  MessageRoutes m_routes;
  // What the question callback returns: in the cases below 1 confirms and 2 declines.
  int m_answer = 1;
  QStringList m_asked;
  int m_detailHidden = 0;
  // Unread counts by tab, 0 for home and 1 for the related tab. FeedActions reaches them through
  // the two callbacks, so a test can change a count between messages.
  std::array<int, 2> m_unread{};
  QStringList m_captions;
  FeedActions m_actions{m_controller,
                        {[this](const QString& text, int owner) {
                           // Text and owner go into one string, so a single comparison checks both
                           // the wording and the window the question was asked over.
                           m_asked << u"%1 over %2"_s.arg(text).arg(owner);
                           return m_answer;
                         },
                         [] {
                           // The one person who can be mentioned: "@Bob" in a text resolves to
                           // contact 7.
                           return std::vector<MentionCandidate>{{7, u"Bob"_s}};
                         },
                         [this] { ++m_detailHidden; },
                         [this](int view) { return m_unread[view]; },
                         [this](int view, int count, const QString& caption) {
                           m_unread[view] = count;
                           m_captions << u"%1 %2"_s.arg(view).arg(caption);
                         },
                         {}},
                        m_routes};
};

TEST_F(FeedActionsTest, DeletesAreAskedOverTheirWindowAndQueuedOnlyOnConfirmation) {
  struct Case {
    UINT message;
    WPARAM code;
    int answer;
    QString asked;
    std::vector<std::int32_t> deletes;
    std::vector<std::pair<std::uint16_t, std::int32_t>> ops;
    int hidden;
  };
  const QString item = u"您确定要删除该条动态吗？"_s;
  const QString comment = u"您确定要删除该条评论吗？"_s;
  // An item delete lands in deletes, while a comment delete lands in ops as a command with the
  // sid. The detail window is hidden in one case, the confirmed delete of the item it shows; a
  // declined delete or a deleted comment leaves it open.
  const std::vector<Case> cases = {
      {kMsgFeedDelete, 0, 1, item + u" over 0"_s, {44}, {}, 0},
      {kMsgFeedDelete, 0, 2, item + u" over 0"_s, {}, {}, 0},
      {kMsgFeedComments, kFeedActionDeleteFromDetail, 1, item + u" over 1"_s, {44}, {}, 1},
      {kMsgFeedComments, kFeedActionDeleteFromDetail, 2, item + u" over 1"_s, {}, {}, 0},
      {kMsgFeedComments,
       kFeedActionDeleteComment,
       1,
       comment + u" over 1"_s,
       {},
       {{CMDG_FEED_REMOVE_COMMENT, 44}},
       0},
      {kMsgFeedComments, kFeedActionDeleteComment, 2, comment + u" over 1"_s, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.toStdString() + " answered " + std::to_string(c.answer));
    // The cases share one fixture, so the records of the previous case are emptied before the next
    // message.
    m_queue.deletes.clear();
    m_queue.ops.clear();
    m_asked.clear();
    m_detailHidden = 0;
    m_answer = c.answer;
    Deliver(c.message, c.code, 44);
    EXPECT_EQ(m_asked, QStringList{c.asked});
    EXPECT_EQ(m_queue.deletes, c.deletes);
    EXPECT_EQ(m_queue.ops, c.ops);
    EXPECT_EQ(m_detailHidden, c.hidden);
  }
  // Nothing is stored for a delete before its answer.
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment"_s), 0);
}

TEST_F(FeedActionsTest, LikesUnlikesCommentsAndForwardsFromThePagesReachTheController) {
  Deliver(kMsgFeedLike, 0, 70);
  // A like is a comment row of type 1, so withdrawing it sends the same remove command as deleting
  // a comment, with the like's own sid 950.
  Deliver(kMsgFeedComments, kFeedActionUnlike, 950);
  EXPECT_EQ(m_queue.ops, (std::vector<std::pair<std::uint16_t, std::int32_t>>{
                             {CMDG_FEED_LIKE, 70}, {CMDG_FEED_REMOVE_COMMENT, 950}}));
  // The row is there although no answer has come: the like is stored when it is asked for.
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment where dongtai_sid=70 and type=1"_s), 1);

  FeedCommentRequest reply;
  reply.feedSid = 60;
  reply.reply_id = 1002;
  reply.reply_comment_id = 81;
  reply.content = u"谢谢 @Bob 的 意见"_s;
  DeliverRecord(kMsgFeedComments, kFeedActionReply, reply);
  ASSERT_EQ(m_queue.comments.size(), 1u);
  // The mention is cut out of the text; the blanks stay where they were typed.
  EXPECT_EQ(m_queue.comments[0].content, u"谢谢  的 意见"_s);
  EXPECT_EQ(m_queue.comments[0].reply_comment_id, 81);
  ASSERT_EQ(m_queue.comments[0].mentions.size(), 1u);
  EXPECT_EQ(m_queue.comments[0].mentions[0].contactid, 7);

  FeedPost forward;
  forward.content = u"看看 @Bob"_s;
  forward.source_contactid = 1002;
  forward.source_sid = 40;
  // The page asks for department 3 only, yet the queued post below has recv_type 0: a forward does
  // not keep the receivers that came with it.
  forward.recv_type = 1;
  forward.receivers = {3};
  DeliverRecord(kMsgFeedComments, kFeedActionForward, forward);
  ASSERT_EQ(m_queue.posts.size(), 1u);
  EXPECT_EQ(m_queue.posts[0].source_sid, 40);
  EXPECT_EQ(m_queue.posts[0].recv_type, 0);
  EXPECT_EQ(m_queue.posts[0].noPosition, 1u);
  EXPECT_EQ(m_queue.posts[0].mentions.size(), 1u);

  // A page action that came without its record changes nothing.
  Deliver(kMsgFeedComments, kFeedActionComment, 0);
  // With lParam 0 there is no payload to read, so the counts stay at the one comment and one post
  // queued above.
  Deliver(kMsgFeedComments, kFeedActionForward, 0);
  EXPECT_EQ(m_queue.comments.size(), 1u);
  EXPECT_EQ(m_queue.posts.size(), 1u);
}

TEST_F(FeedActionsTest, AnEmptyCommentIsRefusedWithANoticeAndStoresNothing) {
  FeedCommentRequest empty;
  // The content stays at its empty default, which is what triggers the refusal.
  empty.feedSid = 60;
  DeliverRecord(kMsgFeedComments, kFeedActionComment, empty);
  EXPECT_EQ(m_notifier.calls, QStringList{u"评论内容不能为空！"_s});
  EXPECT_TRUE(m_queue.comments.empty());
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment"_s), 0);
}

// The two tabs have different limits. Home shows numbers up to 20 and then "(new)"; the related
// tab shows them up to 99 and then "(99+)". A count of 0 gives the bare name without brackets.
TEST(FeedUnreadCaption, TheCountIsShownUpToItsLimitAndThenAsAWord) {
  struct Case {
    int view;
    int count;
    QString caption;
  };
  for (const Case& c : std::vector<Case>{{0, 0, u"首页"_s},
                                         {0, 1, u"首页(1)"_s},
                                         {0, 20, u"首页(20)"_s},
                                         {0, 21, u"首页(new)"_s},
                                         {1, 0, u"与我相关"_s},
                                         {1, 99, u"与我相关(99)"_s},
                                         {1, 100, u"与我相关(99+)"_s}})
    EXPECT_EQ(FeedUnreadCaption(c.view, c.count), c.caption) << c.view << " " << c.count;
}

TEST_F(FeedActionsTest, UnreadMarksCountPerTabFromTheCountTheTabsKeep) {
  // Kind 5 counts for the home tab and kind 6 for the related one. The 21 home marks take the
  // count one past the home limit.
  for (int i = 0; i < 21; ++i)
    Deliver(kMsgFeedUnread, 5, 0);
  Deliver(kMsgFeedUnread, 6, 0);
  // Other kinds are no unread mark.
  Deliver(kMsgFeedUnread, 4, 0);
  EXPECT_EQ(m_unread[0], 21);
  EXPECT_EQ(m_unread[1], 1);
  // One caption per counted mark, 21 + 1 = 22; the mark of kind 4 added none.
  ASSERT_EQ(m_captions.size(), 22);
  // Captions are indexed from 0, so entry 19 belongs to the 20th mark and entry 20 to the 21st,
  // where the number gives way to the word.
  EXPECT_EQ(m_captions[19], u"0 首页(20)"_s);
  EXPECT_EQ(m_captions[20], u"0 首页(new)"_s);
  EXPECT_EQ(m_captions[21], u"1 与我相关(1)"_s);
  // The tabs cleared the home count when it was opened: counting starts again from there.
  m_unread[0] = 0;
  // The result is 1 and not 22 because the count is read back through the callback for each mark.
  // A counter kept inside FeedActions would fail here.
  Deliver(kMsgFeedUnread, 5, 0);
  EXPECT_EQ(m_unread[0], 1);
  EXPECT_EQ(m_captions.last(), u"0 首页(1)"_s);
}

}  // namespace
