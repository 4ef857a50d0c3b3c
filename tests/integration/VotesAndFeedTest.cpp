/*
 * Runs the client's vote and feed code against the test service and checks what reaches the
 * databases, the vote model and the votes window. Alice is the client under test, with a receive
 * thread of her own; Bob and Carol are raw sessions whose packets the tests build and read
 * directly. Requests go out through the Queue functions, and answers come back as window messages
 * whose handlers, set in the fixture, process them. The tests therefore wait for a notice or a
 * condition before they read a result. Vote deadlines are reached by setting the service's clock,
 * not by waiting.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "AppChannel.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "FeedAnswerCalls.h"
#include "FeedAnswers.h"
#include "FeedRequests.h"
#include "FeedStore.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "ServiceFixture.h"
#include "SkinTestSupport.h"
#include "TimeTexts.h"
#include "TransactionIds.h"
#include "VoteAnswers.h"
#include "VoteDlg.h"
#include "VoteHost.h"
#include "VoteList.h"
#include "VoteListDlg.h"
#include "VoteModel.h"
#include "VoteRequests.h"
#include "VoteShowDlg.h"
#include "VoteStatements.h"
#include "database/SignedInAccount.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;

// Reads a big-endian number at a byte offset into the packet. Offset 24 needs at least 28 bytes; a
// shorter packet gives 0xFFFFFFFF, which makes the comparison with the expected value fail instead
// of reading past the end.
std::uint32_t At(const InboundPacket& packet, std::size_t offset) {
  return packet.Size() >= offset + 4 ? LoadU32BE(packet.Data() + offset) : 0xFFFFFFFF;
}

// The main window's feed handlers that the test needs: they remember the server's sids.
class FeedMainWindowProbe : public FeedAnswerCalls {
 public:
  // A failed publish leaves the sid at 0, so a test that waits for a nonzero sid times out.
  void OnFeedPublished(std::uint32_t, std::uint32_t errcode, std::int32_t sid) override {
    if (errcode == 0) publishedSid = sid;
  }
  // The returned sid is that of the last published post, whichever post the comment was for; this
  // suffices while a test publishes one post.
  std::int32_t OnCommentAnswer(std::uint32_t errcode, std::int32_t commentSid, std::uint32_t,
                               std::int32_t) override {
    if (errcode == 0) commentSid_ = commentSid;
    return publishedSid;
  }

  // 0 means that no successful answer has come yet.
  std::int32_t publishedSid = 0;
  std::int32_t commentSid_ = 0;
};

// Signs nobody in by itself: it prepares the account, the message handlers and an unused receive
// thread, and each test calls SignIn on that thread. Both windows run the real answer handlers, so
// a packet takes the client's own way into the databases.
class VotesAndFeed : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    // Requests left over from an earlier test must not go out in this one's session.
    AppSendList.Clear();
    m_account = std::make_unique<SignedInAccount>(QString::fromLatin1(kDemoAccount), false);
    ASSERT_TRUE(m_account->Ready());
    // The panel and the main window run the answer handlers as their windows will.
    m_panel.Accept(kMsgVoteAnswer, [](RecordedMessage& record, WPARAM, LPARAM lParam) {
      // Take hands over the packet behind lParam; the unique_ptr frees it when the handler
      // returns, so nothing may keep a pointer to it.
      const std::unique_ptr<InboundPacket> answer = kMsgVoteAnswer.Take(lParam);
      HandleVoteAnswer(*answer);
      record.value = answer->Command();
    });
    // WaitForNotice compares the recorded value, so the handler has to store lParam there.
    m_panel.Accept(kMsgVoteNotice,
                   [](RecordedMessage& record, WPARAM, LPARAM lParam) { record.value = lParam; });
    // The handle is given out after both handlers are in place, so that an answer sent to the
    // panel finds them.
    SetAppCenterWindowHandle(m_panel.GetSafeHwnd());
    CRecordingWindow& main = m_main->window();
    main.Accept(kMsgFeedAnswer, [](RecordedMessage&, WPARAM, LPARAM lParam) {
      HandleFeedAnswer(*kMsgFeedAnswer.Take(lParam));
    });
    main.Accept(kMsgFeedInfoKeys, [](RecordedMessage&, WPARAM, LPARAM lParam) {
      const std::unique_ptr<std::vector<FeedInfoKey>> keys = kMsgFeedInfoKeys.Take(lParam);
      // With no keys there is nothing to ask for, and no query is queued.
      if (!keys->empty()) QueueFeedInfoQuery(*keys);
    });
    // These messages need no work here; they are accepted so that a test can wait for them.
    for (const UINT plain : {kMsgFeedQueryDone, kMsgFeedUnread})
      main.Accept(plain, [](RecordedMessage&, WPARAM, LPARAM) {});
    FeedAnswerCalls::Register(&m_feedWindows);
  }
  // The feed probe and the panel are withdrawn first, since both are members that die with the
  // fixture. The thread ends before the send list is cleared and the account goes, and the base
  // class comes last, the reverse of SetUp.
  void TearDown() override {
    FeedAnswerCalls::Register(nullptr);
    SetAppCenterWindowHandle({});
    m_thread.reset();
    AppSendList.Clear();
    m_account.reset();
    ServiceFixture::TearDown();
  }
  static std::int64_t Main(const QString& sql) {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(), sql);
  }
  static std::int64_t Feed(const QString& sql) {
    return SignedInAccount::QueryInt(UserFolders::FeedDbPath(), sql);
  }
  // Looks through all the messages the panel holds, not just new ones: a notice with the same code
  // and value from earlier in the test satisfies it at once. To wait for a repeated notice, wait
  // for its effect instead.
  bool WaitForNotice(WPARAM code, LPARAM value) {
    return WaitUntil(
        [&] {
          for (const RecordedMessage& message : m_panel.Messages()) {
            if (message.message == kMsgVoteNotice && message.wParam == code &&
                message.value == value)
              return true;
          }
          return false;
        },
        10000);
  }

  std::unique_ptr<CRecvThread> m_thread = std::make_unique<CRecvThread>();
  std::unique_ptr<SignedInAccount> m_account;
  CRecordingWindow m_panel;
  FeedMainWindowProbe m_feedWindows;
};

// Follows one vote of Alice's through its life. The database starts without votes, so the queries
// can read the vote table without naming a sid.
TEST_F(VotesAndFeed, AVoteGoesRoundCastCommentedAndOnlyItsInitiatorDeletesIt) {
  ASSERT_TRUE(SignIn(*m_thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());

  VoteRecord vote;
  vote.partner = QString::number(kBob);
  vote.subject = u"周五聚餐?"_qs;
  vote.closetime = 60;  // an hour, in minutes
  vote.type = 1;
  std::vector<VoteOptionRecord> options(2);
  options[0].option_id = 1;
  options[0].option_name = u"好"_qs;
  options[1].option_id = 2;
  options[1].option_name = u"不好"_qs;
  QueueNewVote(options, vote, kDeadlineInHours);
  // Both notices must be in before the tables are read; the queue call returns before the service
  // has answered.
  ASSERT_TRUE(WaitForNotice(kVoteAnswerCode, 6));
  ASSERT_TRUE(WaitForNotice(kVoteListChanged, 3));
  const std::int64_t sid = Main(u"select sid from vote"_qs);
  ASSERT_GT(sid, 0);
  EXPECT_EQ(SignedInAccount::QueryText(UserFolders::MainDbPath(), u"select subject from vote"_qs),
            vote.subject);
  EXPECT_EQ(Main(u"select contactid from vote"_qs), kAlice);
  EXPECT_EQ(Main(u"select count(*) from vote_option"_qs), 2);
  const auto listed = bob.Receive(CMDG_VOTE_LIST);
  ASSERT_TRUE(listed);
  EXPECT_EQ(At(*listed, 24), sid);  // one vote, listed to the participant too

  QueueCastVote({2}, static_cast<std::int32_t>(sid));
  ASSERT_TRUE(WaitForNotice(kVoteCountsChanged, 0));
  EXPECT_EQ(Main(u"select option_id from vote_statistics where contactid=1001"_qs), 2);
  // vote_state turns 1 with Alice's own cast; it is separate from state, which stays 0 until the
  // vote is deleted.
  EXPECT_EQ(Main(u"select vote_state from vote"_qs), 1);
  EXPECT_TRUE(bob.Receive(CMDG_VOTE_NOTICE));

  VoteCommentRecord comment;
  comment.sid = static_cast<std::int32_t>(sid);
  comment.comment = u"我来订位"_qs;
  QueueVoteComment(comment);
  ASSERT_TRUE(WaitForNotice(kVoteCommentsChanged, 0));
  EXPECT_EQ(
      SignedInAccount::QueryText(UserFolders::MainDbPath(), u"select comment from vote_comment"_qs),
      comment.comment);

  // Bob is a participant but not the initiator: his delete is refused.
  bob.Send(CMDG_VOTE_DELETE, AppBody::Numbers({77, static_cast<std::uint32_t>(sid)}));
  const auto refused = bob.Receive(CMDG_VOTE_DELETE_ANSWER);
  ASSERT_TRUE(refused);
  // Vote answers carry their result at offset 16: 0 is success, and 4 is the refusal expected
  // here.
  EXPECT_EQ(At(*refused, 16), 4u);
  // The refusal must have no side effect either: no deletion is pushed to Bob, and Alice's row
  // keeps state 0.
  EXPECT_TRUE(bob.Silent(CMDG_VOTE_DELETED));
  EXPECT_EQ(Main(u"select state from vote"_qs), 0);

  QueueDeleteVote(static_cast<std::int32_t>(sid));
  ASSERT_TRUE(WaitForNotice(kVoteAnswerCode, 4));
  ASSERT_TRUE(WaitForNotice(kVoteDeleted, static_cast<LPARAM>(sid)));
  // Deleting marks the row with state 1 and leaves it in the table, so code that lists votes has
  // to look at state.
  EXPECT_EQ(Main(u"select state from vote"_qs), 1);
  EXPECT_TRUE(bob.Receive(CMDG_VOTE_DELETED));
}

// Here the model is driven by hand: it is not connected to the panel, so the test passes it each
// notice after the panel has received it.
TEST_F(VotesAndFeed, AnotherUsersVoteReachesTheModelCountsOneCastAndClosesAtItsDeadline) {
  ASSERT_TRUE(SignIn(*m_thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  const std::uint32_t start = static_cast<std::uint32_t>(std::time(nullptr));
  // Holds the service's clock at start, so that a slow test run cannot reach the deadline early.
  ASSERT_EQ(Hook("vote-clock " + std::to_string(start)), "ok");

  AppBody request;
  // The list of participants names just Alice; Bob counts as one because he starts the vote. The
  // deadline is given as a point in time, start + 100, and is stored unchanged.
  request.U32(5).Text(QString::number(kAlice)).Text(u"季度目标"_qs).U32(2).U32(start + 100);
  // The 2 after the first number is the count of options; an id and a text follow for each of
  // them.
  request.U32(1).U32(2).U32(1).Text(u"同意"_qs).U32(2).Text(u"反对"_qs);
  bob.Send(CMDG_VOTE_CREATE, request.Bytes());
  const auto created = bob.Receive(CMDG_VOTE_CREATE_ANSWER);
  ASSERT_TRUE(created);
  ASSERT_EQ(At(*created, 16), 0u);
  ASSERT_TRUE(WaitForNotice(kVoteListChanged, 6));

  // The model gets the real queue function, so an accepted cast goes to the service.
  VoteModel model(static_cast<std::int32_t>(kAlice), QueueCastVote);
  EXPECT_EQ(model.OnNotice(kVoteListChanged, 6), VoteChange::kLists);
  ASSERT_EQ(model.OpenVotes().size(), 1u);
  const VoteRecord vote = model.OpenVotes().front();
  EXPECT_EQ(vote.contactid, static_cast<std::int32_t>(kBob));
  EXPECT_EQ(vote.subject, u"季度目标"_qs);
  EXPECT_EQ(vote.closetime, static_cast<std::int32_t>(start + 100));

  // The model is told the time; start is 100 seconds before the deadline, so the cast is accepted.
  ASSERT_EQ(model.Cast(vote.sid, {1}, start), 0);
  ASSERT_TRUE(WaitForNotice(kVoteCountsChanged, 0));
  EXPECT_EQ(model.OnNotice(kVoteCountsChanged, 0), VoteChange::kCounts);
  const auto counted = bob.Receive(CMDG_VOTE_NOTICE);
  ASSERT_TRUE(counted);
  // Offset 12 of the notice names the user who voted.
  EXPECT_EQ(At(*counted, 12), kAlice);
  std::vector<VoteOptionResult> results = model.Results(vote.sid);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].count, 1);
  EXPECT_EQ(results[0].percent, u"(50%)"_qs);  // one of the two participants
  EXPECT_EQ(results[1].percent, u"(0%)"_qs);

  // A second cast: the model refuses it, and the service refuses one sent past the model.
  EXPECT_EQ(model.Cast(vote.sid, {2}, start), kVoteCastFailed);
  QueueCastVote({2}, vote.sid);
  ASSERT_TRUE(WaitForNotice(kVoteAnswerCode, kVoteCastFailed));
  ASSERT_TRUE(PushMarker());
  EXPECT_EQ(Main(u"select count(*) from vote_statistics"_qs), 1);
  // The model takes the counts in again, so the checks below see the state after the refused cast
  // and not the earlier results.
  model.OnNotice(kVoteCountsChanged, 0);
  results = model.Results(vote.sid);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].count, 1);
  EXPECT_EQ(results[1].count, 0);

  // The deadline passes on the service's clock: the vote is pushed closed.
  ASSERT_EQ(Hook("vote-clock " + std::to_string(start + 100)), "ok");
  ASSERT_TRUE(WaitForNotice(kVoteListChanged, 3));
  EXPECT_EQ(model.OnNotice(kVoteListChanged, 3), VoteChange::kLists);
  EXPECT_TRUE(model.OpenVotes().empty());
  ASSERT_EQ(model.ClosedVotes().size(), 1u);
  EXPECT_EQ(model.ClosedVotes().front().sid, vote.sid);
  // The time passed is still before the deadline, so the refusal comes from the vote's closed
  // state. Alice has also voted already, yet the answer is kVoteClosed: being closed takes
  // precedence.
  EXPECT_EQ(model.Cast(vote.sid, {1}, start), kVoteClosed);
  ASSERT_EQ(Hook("vote-clock 0"), "ok");
}

TEST_F(VotesAndFeed, APostItsCommentAndLikeLandInTheFeedStore) {
  ASSERT_TRUE(SignIn(*m_thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());

  FeedPost post;
  // The quotes would break an SQL statement joined from plain text; the stored content is compared
  // with this further down.
  post.content = u"新年快乐 'everyone'"_qs;
  // The first number, 555, is the file id looked up in dongtai_attach at the end.
  post.pictures = {{555, 2048, 64, 48}};
  QueueFeedPublish(post);
  ASSERT_TRUE(WaitUntil([&] { return m_feedWindows.publishedSid != 0; }, 10000));
  const std::uint32_t sid = static_cast<std::uint32_t>(m_feedWindows.publishedSid);
  const auto newPost = bob.Receive(CMDG_FEED_ACTIVITY_NOTICE);
  ASSERT_TRUE(newPost);
  EXPECT_EQ(LoadU16BE(newPost->Data() + 12), 5);

  bob.Send(CMDG_FEED_COMMENT,
           AppBody().U32(1).U32(sid).U32(0).U32(0).Text(u"同乐"_qs).U32(0).Bytes());
  const auto commented = bob.Receive(CMDG_FEED_COMMENT_ANSWER);
  ASSERT_TRUE(commented);
  // Feed answers carry their result at offset 20, where vote answers have it at 16.
  EXPECT_EQ(At(*commented, 20), 0u);
  bob.Send(CMDG_FEED_LIKE, AppBody::Numbers({2, sid}));
  const auto liked = bob.Receive(CMDG_FEED_LIKE_ANSWER);
  ASSERT_TRUE(liked);
  EXPECT_EQ(At(*liked, 20), 0u);
  ASSERT_TRUE(m_main->window().WaitFor(kMsgFeedUnread, 6, 10000));

  // Bob may not delete Alice's post.
  bob.Send(CMDG_FEED_DELETE, AppBody::Numbers({3, sid}));
  const auto refused = bob.Receive(CMDG_FEED_DELETE_ANSWER);
  ASSERT_TRUE(refused);
  EXPECT_EQ(At(*refused, 20), 3u);

  FeedCommentRequest own;
  own.feedSid = static_cast<std::int32_t>(sid);
  own.content = u"谢谢"_qs;
  QueueFeedComment(own);
  ASSERT_TRUE(WaitUntil([&] { return m_feedWindows.commentSid_ != 0; }, 10000));

  // Stays 0 if nothing is stored yet; the list query takes this time as its starting point.
  std::int32_t newest = 0;
  GetFeedMaxIssueTime(newest);
  QueueFeedListQuery(newest);
  // The post is read from the store once the query has reported its end; before that it may not be
  // there.
  ASSERT_TRUE(m_main->window().WaitFor(kMsgFeedQueryDone, {}, 10000));
  FeedItem stored;
  GetFeedBySid(stored, static_cast<std::int32_t>(sid));
  EXPECT_EQ(stored.sid, static_cast<std::int32_t>(sid));
  EXPECT_EQ(stored.content, post.content);
  EXPECT_EQ(stored.contactid, static_cast<std::int32_t>(kAlice));
  EXPECT_GT(stored.comment_time, 0);
  // Bob's comment and Alice's own; the like is not among the rows with type 0.
  EXPECT_EQ(Feed(u"select count(*) from dongtai_comment where type=0 and state=0"_qs), 2);
  std::int32_t likes = 0, likeSid = 0;
  CountLikes(likes, static_cast<std::int32_t>(sid));
  EXPECT_EQ(likes, 1);
  // Asked with Bob's id, because the like is his; Alice has not liked the post.
  GetOwnLikeSid(likeSid, static_cast<std::int32_t>(sid), static_cast<std::int32_t>(kBob));
  EXPECT_NE(likeSid, 0);
  EXPECT_EQ(Feed(u"select fileid from dongtai_attach"_qs), 555);

  // The notices about Alice's post: Bob's comment and like.
  QueueFeedUpdateList(0);
  EXPECT_TRUE(
      WaitUntil([] { return Feed(u"select count(*) from dongtai_message"_qs) == 2; }, 10000));
  EXPECT_EQ(Feed(u"select count(*) from dongtai_message where read_state=0"_qs), 2);
}

// The votes window's host in a signed-in client: the real request queue, the messages kept.
class QueueingVoteHost final : public VoteHost {
 public:
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  void Tell(QWidget*, const QString& text, int, const QString&) override { told.push_back(text); }
  bool Confirm(QWidget*, const QString&) override { return true; }
  std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>&) override {
    return std::nullopt;
  }
  // The leading :: in this and the next three methods is needed: without it the name would find
  // the member itself, which would call itself without end.
  void QueueNewVote(const std::vector<VoteOptionRecord>& options, const VoteRecord& vote,
                    std::uint32_t kind) override {
    ::QueueNewVote(options, vote, kind);
  }
  void QueueCastVote(const std::vector<std::int32_t>& ids, std::int32_t sid) override {
    ::QueueCastVote(ids, sid);
  }
  void QueueDeleteVote(std::int32_t sid) override { ::QueueDeleteVote(sid); }
  void QueueVoteComment(const VoteCommentRecord& comment) override { ::QueueVoteComment(comment); }
  std::vector<QString> told;
};

// Bob starts a vote for Alice and Carol; Alice's votes window (this client) follows it from
// its start through her cast and Bob's comment to its deletion, and a second vote to its
// deadline, while Carol's session receives the same pushes.
TEST_F(VotesAndFeed, TheVotesWindowFollowsAVoteOfThreeParticipants) {
  ASSERT_TRUE(SignIn(*m_thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  ASSERT_TRUE(carol.SignedIn());
  const std::uint32_t start = static_cast<std::uint32_t>(std::time(nullptr));
  ASSERT_EQ(Hook("vote-clock " + std::to_string(start)), "ok");

  QueueingVoteHost host;
  CVoteDlg window(host, static_cast<std::int32_t>(kAlice));
  window.Create();
  ShowActive(&window);
  // The application centre hands the window its notices.
  m_panel.Accept(kMsgVoteNotice, [&window](RecordedMessage& record, WPARAM code, LPARAM value) {
    // The window's handler must record the value as the fixture's does, or WaitForNotice would
    // never match.
    record.value = value;
    window.OnNotice(code, value);
  });
  const auto startVote = [&](const QString& subject) {
    AppBody request;
    // Bob lists himself along with Alice and Carol and is still counted once: the total checked
    // below is 3.
    request.U32(NextTransactionId()).Text(u"1002,1001,1003"_qs).Text(subject);
    // Despite the constant's name the span is in minutes: 3 * 60 = 180 minutes, which the service
    // turns into start + 10800 seconds.
    request.U32(kDeadlineInHours).U32(3 * 60).U32(1).U32(3);
    for (std::uint32_t k = 1; k <= 3; ++k)
      request.U32(k).Text(u"选项 %1"_qs.arg(k));
    bob.Send(CMDG_VOTE_CREATE, request.Bytes());
    const auto created = bob.Receive(CMDG_VOTE_CREATE_ANSWER);
    // False both when no answer came and when the service refused the vote.
    return created && At(*created, 16) == 0;
  };
  ASSERT_TRUE(startVote(u"周五聚餐?"_qs));
  ASSERT_TRUE(WaitForNotice(kVoteListChanged, 6));
  ASSERT_TRUE(carol.Receive(CMDG_VOTE_LIST));

  // Under 最近 with its deadline, three hours on.
  ASSERT_EQ(window.TabVotes(CVoteDlg::kRecent).size(), 1U);
  // A copy, because the vote leaves the window's lists later while its sid and deadline are still
  // used.
  const VoteRecord vote = window.TabVotes(CVoteDlg::kRecent).front();
  EXPECT_EQ(vote.closetime, static_cast<std::int32_t>(start + 3 * 3600));
  CVoteList* recent = window.Pane(CVoteDlg::kRecent)->List();
  ASSERT_EQ(recent->RowCount(), 1);
  EXPECT_EQ(recent->VoteRows()[0].deadline, FormatShortTime(vote.closetime));
  CVoteShowDlg* detail = window.Detail();
  ASSERT_EQ(detail->Shown().sid, vote.sid);

  // Option 2 cast through the window: once counted, 往期 shows one vote of three.
  CVoteList* options = detail->Options()->List();
  ASSERT_EQ(options->CurrentMode(), CVoteList::kChoices);
  // Rows count from 0, so row 1 is option 2; the point lies 12 pixels below the row's top edge.
  const QPoint row2(60, options->RowRect(1).top() + 12);
  PressMouse(options->viewport(), row2);
  ReleaseMouse(options->viewport(), row2);
  ProcessEvents();
  detail->CastVote();
  ASSERT_TRUE(WaitForNotice(kVoteCountsChanged, 0));
  // Having voted moves the vote to the past tab although its deadline is still three hours away,
  // and the option list changes from choices to results.
  EXPECT_EQ(window.CurrentTab(), CVoteDlg::kPast);
  EXPECT_EQ(window.ShownVote(), vote.sid);
  ASSERT_EQ(options->CurrentMode(), CVoteList::kResults);
  ASSERT_EQ(options->OptionRows().size(), 3U);
  EXPECT_EQ(options->OptionRows()[1].count, 1);
  EXPECT_EQ(options->Total(), 3);
  // One of three is 33.3 percent, shown without decimals.
  EXPECT_EQ(ShareOf(options->OptionRows()[1].count, options->Total()).percent, u"(33%)"_qs);
  ASSERT_TRUE(bob.Receive(CMDG_VOTE_NOTICE));
  // A second cast: refused before it is queued, and by the service when sent all the same.
  EXPECT_EQ(window.Model().Cast(vote.sid, {3}, start), kVoteCastFailed);
  // Calls the queue directly, past the model's check, so that the service has to refuse it; the
  // window then reports the failure through the host.
  QueueCastVote({3}, vote.sid);
  ASSERT_TRUE(WaitForNotice(kVoteAnswerCode, kVoteCastFailed));
  ASSERT_FALSE(host.told.empty());
  EXPECT_EQ(host.told.back(), u"投票失败！"_qs);
  EXPECT_EQ(Main(u"select count(*) from vote_statistics"_qs), 1);

  // Bob's comment, markup as typed, is stored as typed and counted in the window.
  bob.Send(CMDG_VOTE_COMMENT, AppBody()
                                  .U32(NextTransactionId())
                                  .U32(static_cast<std::uint32_t>(vote.sid))
                                  .Text(u"<b>"_qs)
                                  .U32(0)
                                  .Bytes());
  ASSERT_TRUE(WaitForNotice(kVoteCommentsChanged, 0));
  EXPECT_EQ(
      SignedInAccount::QueryText(UserFolders::MainDbPath(), u"select comment from vote_comment"_qs),
      u"<b>"_qs);
  EXPECT_EQ(detail->CommentCount(), 1);
  SaveScreenshot(Grab(&window), u"VotesWindow-three-participants"_qs);

  // Bob deletes it: it leaves Alice's window, and Carol hears of it.
  bob.Send(CMDG_VOTE_DELETE,
           AppBody::Numbers({NextTransactionId(), static_cast<std::uint32_t>(vote.sid)}));
  ASSERT_TRUE(WaitForNotice(kVoteDeleted, vote.sid));
  // The vote has to be gone from all tabs, from kRecent to kMine, and the detail view hidden.
  for (int tab = CVoteDlg::kRecent; tab <= CVoteDlg::kMine; ++tab)
    EXPECT_TRUE(window.TabVotes(tab).empty()) << tab;
  EXPECT_FALSE(detail->isVisible());
  EXPECT_TRUE(carol.Receive(CMDG_VOTE_DELETED));

  // A second vote passes its deadline on the service's clock: closed for Alice and Carol.
  ASSERT_TRUE(startVote(u"季度目标"_qs));
  // Waits for the window's list and not for a notice: the first vote's notice is still recorded
  // and would match at once.
  ASSERT_TRUE(WaitUntil([&] { return window.TabVotes(CVoteDlg::kRecent).size() == 1; }, 10000));
  const std::int32_t second = window.TabVotes(CVoteDlg::kRecent).front().sid;
  // The clock has stood at start since the beginning, so the second vote has the same deadline as
  // the first, start + 10800.
  ASSERT_EQ(Hook("vote-clock " + std::to_string(start + 3 * 3600)), "ok");
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto& past = window.TabVotes(CVoteDlg::kPast);
        // State 2 means closed by the deadline, as opposed to 1 for deleted.
        return past.size() == 1 && past.front().sid == second && past.front().state == 2;
      },
      10000));
  window.SelectTab(CVoteDlg::kPast);
  EXPECT_EQ(window.Pane(CVoteDlg::kPast)->List()->VoteRows()[0].deadline, u"已截止"_qs);
  // Carol's pushes in order (the deletion's list first); the last names the vote closed.
  bool closedForCarol = false;
  // The sid alone is not enough, since the list sent when the vote began carries it too; offset 28
  // must also hold state 2. If the pushes run out first, the assertion ends the loop.
  while (!closedForCarol) {
    const auto listed = carol.Receive(CMDG_VOTE_LIST);
    ASSERT_TRUE(listed);
    closedForCarol = At(*listed, 24) == static_cast<std::uint32_t>(second) && At(*listed, 28) == 2;
  }
  ASSERT_EQ(Hook("vote-clock 0"), "ok");
}

}  // namespace
