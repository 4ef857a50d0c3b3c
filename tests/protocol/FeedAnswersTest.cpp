/*
 * Hands hand-built server answers to the feed code and checks what each one leaves behind. An
 * answer goes in through HandleFeedAnswer or straight into one handler, and its effects are read
 * back from the account's feed database, from the messages posted to a recording main window, from
 * the requests queued in AppSendList and from the calls noted by a recorder registered as the feed
 * windows. The fixture sets and resets the globals around each test, so no test sees another's
 * requests or calls. The last test goes the other way and checks the request packets built from
 * stored posts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppChannel.h"
#include "AppChannelTestSupport.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "FeedAnswerCalls.h"
#include "FeedAnswers.h"
#include "FeedRequests.h"
#include "FeedStore.h"
#include "FeedValues.h"
#include "FeedViewCalls.h"
#include "FeedWindowCalls.h"
#include "RecordingWindow.h"
#include "TransactionIds.h"
#include "database/SignedInAccount.h"

namespace {

// The signed-in user's id during a test. The other people in the payloads have different ids, so a
// notice about the user's own action can be told from the rest.
constexpr std::uint32_t kOwnId = 1001;

// Records, in one list, what the answers ask of the main window, the feed window and the feed
// views.
class RecordingFeedWindows : public FeedAnswerCalls, public FeedWindowCalls, public FeedViewCalls {
 public:
  // On the wire the sid comes before the error code, here it comes last: the answer 7, 40, 0 is
  // recorded as "published 7 0 40".
  void OnFeedPublished(std::uint32_t transid, std::uint32_t errcode, std::int32_t sid) override {
    calls.push_back(QStringLiteral("published %1 %2 %3").arg(transid).arg(errcode).arg(sid));
  }
  void MarkFeedDeleted(std::int32_t sid) override {
    calls.push_back(QStringLiteral("deleted %1").arg(sid));
  }
  void PushFeedHtmlToViews(const QString& text) override { calls.push_back(u"push "_qs + text); }
  // Returns 42, a number that no payload of the acknowledgement test contains. When "page 42"
  // turns up in the list, the page was opened with this return value and not with an id taken from
  // the answer.
  std::int32_t OnCommentAnswer(std::uint32_t errcode, std::int32_t commentSid,
                               std::uint32_t transid, std::int32_t time) override {
    calls.push_back(
        QStringLiteral("comment %1 %2 %3 %4").arg(errcode).arg(commentSid).arg(transid).arg(time));
    return 42;
  }
  // Records the command as well, because answers to a like and to a comment removal both arrive
  // here: 30019 marks the first and 30033 the second.
  void OnLikeAnswer(std::uint32_t errcode, std::uint16_t command, std::uint32_t transid,
                    std::int32_t sid, std::int32_t time) override {
    calls.push_back(QStringLiteral("like %1 %2 %3 %4 %5")
                        .arg(errcode)
                        .arg(command)
                        .arg(transid)
                        .arg(sid)
                        .arg(time));
  }
  bool IsOpen() const override { return open; }
  void ShowFeedPage(std::int32_t feedSid) override {
    calls.push_back(QStringLiteral("page %1").arg(feedSid));
  }
  void ShowMessageBox(const QString& title, const QString& text) override {
    calls.push_back(u"box "_qs + title + u' ' + text);
  }

  bool open = false;
  // All three interfaces write to this one list, so comparing it also checks the order between
  // them, such as "deleted 40" before "push 40".
  QStringList calls;
};

// GoogleTest builds a new fixture object for each test, so the account, main window and recorder
// start afresh. The globals set in SetUp outlive the object and have to be put back in TearDown.
class FeedAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so nothing is queried on an account
    // that is not ready.
    ASSERT_TRUE(m_account.Ready());
    OwnUserId = kOwnId;
    FeedAnswerCalls::Register(&m_windows);
    FeedWindowCalls::Register(&m_windows);
    FeedViewCalls::Register(&m_windows);
    // The queue is global; a request left in it by an earlier test would be taken for one of this
    // test's own.
    AppSendList.Clear();
    // These two messages carry a list of keys that the tests later take out of the recorded
    // payload. The two below need no payload, so their callback adds nothing.
    m_main.window().AcceptRecord(kMsgFeedInfoKeys);
    m_main.window().AcceptRecord(kMsgFeedUpdateKeys);
    for (const UINT plain : {kMsgFeedQueryDone, kMsgFeedUnread})
      m_main.window().Accept(plain, [](RecordedMessage&, WPARAM, LPARAM) {});
  }
  void TearDown() override {
    // m_windows is destroyed with the fixture soon after TearDown, so it must be withdrawn from
    // all three interfaces before that.
    FeedAnswerCalls::Register(nullptr);
    FeedWindowCalls::Register(nullptr);
    FeedViewCalls::Register(nullptr);
    OwnUserId = 0;
    AppSendList.Clear();
  }
  // Runs plain SQL on the feed database, so a check sees the stored columns themselves and does
  // not depend on the feed store's reading code.
  static std::int64_t Query(const QString& sql, std::initializer_list<SqlValue> params = {}) {
    return SignedInAccount::QueryInt(UserFolders::FeedDbPath(), sql, params);
  }
  static QString Text(const QString& sql) {
    return SignedInAccount::QueryText(UserFolders::FeedDbPath(), sql);
  }
  // Waits for the message and unpacks its keys. An empty result alone could mean an empty list or
  // no message at all; the expectation inside tells them apart by failing the test in the second
  // case.
  std::vector<FeedInfoKey> Keys(UINT message) {
    const auto posted = m_main.window().WaitFor(message);
    EXPECT_TRUE(posted);
    return posted ? std::any_cast<std::vector<FeedInfoKey>>(posted->payload)
                  : std::vector<FeedInfoKey>{};
  }

  SignedInAccount m_account;
  ScopedMainWindow m_main;
  RecordingFeedWindows m_windows;
};

// A 30015 payload: a post with everything, an unavailable one and one without comments.
WireBytes DetailsPayload() {
  // Nothing in the payload names a field, so the order of the calls is the format. Likes and
  // removed comments stop after five words, while comment 100 goes on with its reply ids, text and
  // mentions.
  WireBytes payload;
  payload.U32(33).U32(3);  // the transaction number, three posts
  payload.U32(10).U32(0).U32(0).U32(1002).U32(500).U32(1).Text(u"hi 'all'"_qs).U32(0).U32(0);
  payload.U32(0).Text(u"121.5"_qs).Text(u"31.2"_qs).Text(u"上海"_qs);
  payload.U32(1).U32(3).U32(1003);                    // one mention
  payload.U32(1).U32(2).U32(1004).U32(1005);          // receivers
  payload.U32(1).U32(900).U32(1234).U32(64).U32(48);  // one picture
  payload.U32(3);
  payload.U32(0).U32(100).U32(520).U32(1003).U32(0);  // a comment with a mention
  payload.U32(1003).U32(99).Text(u"yes"_qs).U32(1).U32(0).U32(1002);
  payload.U32(1).U32(101).U32(530).U32(1004).U32(0);  // a like
  payload.U32(0).U32(102).U32(510).U32(1005).U32(1);  // a removed comment
  payload.U32(11).U32(0).U32(1);                      // unavailable
  payload.U32(12).U32(0).U32(0).U32(1002).U32(600).U32(1).U32(0).U32(0).U32(0);
  // The leading 1 stands where post 10 has the 0 before its three place texts; here no such texts
  // follow, and the zeros after it leave the lists empty.
  payload.U32(1).U32(0).U32(0).U32(0).U32(0);
  return payload;
}

TEST_F(FeedAnswersTest, DetailsAreStoredPostByPost) {
  FeedItem listed;
  listed.contactid = 1002;
  std::vector<FeedItem> items;
  // The posts are stored first as bare entries with an id and an author, so the details arrive for
  // rows that already exist.
  for (const std::int32_t sid : {10, 11, 12}) {
    listed.sid = sid;
    items.push_back(listed);
  }
  SaveFeed(items);
  EXPECT_EQ(HandleFeedAnswer(ReassembledAnswer(CMDG_FEED_DETAILS, DetailsPayload())), 0);
  const auto done = m_main.window().WaitFor(kMsgFeedQueryDone);
  ASSERT_TRUE(done);
  // The end names the query it answers.
  EXPECT_EQ(done->wParam, 33u);

  // The quotes in the text must survive storage unchanged, which they would not if the text were
  // pasted into an SQL statement.
  EXPECT_EQ(Text(u"select content from dongtai where sid=10"_qs), u"hi 'all'"_qs);
  EXPECT_EQ(Text(u"select position from dongtai where sid=10"_qs), u"121.5,31.2"_qs);
  EXPECT_EQ(Text(u"select position_text from dongtai where sid=10"_qs), u"上海"_qs);
  EXPECT_EQ(Text(u"select at_id from dongtai where sid=10"_qs), u"3,1003;"_qs);
  EXPECT_EQ(Text(u"select recv_department from dongtai where sid=10"_qs), u"1004,1005"_qs);
  EXPECT_EQ(Query(u"select recv_type from dongtai where sid=10"_qs), 1);
  // The largest of the comment times 520, 530 and 510 is kept, although 530 belongs to the like.
  EXPECT_EQ(Query(u"select comment_time from dongtai where sid=10"_qs), 530);
  EXPECT_EQ(Query(u"select issue_time from dongtai where sid=10"_qs), 500);
  // The like and the removed comment are stored as rows too; the type and state columns set them
  // apart.
  EXPECT_EQ(Query(u"select count(*) from dongtai_comment where dongtai_sid=10"_qs), 3);
  EXPECT_EQ(Query(u"select state from dongtai_comment where sid=102"_qs), 1);
  EXPECT_EQ(Query(u"select type from dongtai_comment where sid=101"_qs), 1);
  EXPECT_EQ(Text(u"select at_id from dongtai_comment where sid=100"_qs), u"0,1002;"_qs);
  EXPECT_EQ(Query(u"select reply_comment_id from dongtai_comment where sid=100"_qs), 99);
  // One mention comes from the post itself and one from comment 100, which gives one row of each
  // type.
  EXPECT_EQ(Query(u"select count(*) from dongtai_at where sid=10 and type=1"_qs), 1);
  EXPECT_EQ(Query(u"select count(*) from dongtai_at where sid=10 and type=0"_qs), 1);
  EXPECT_EQ(Query(u"select fileid from dongtai_attach where sid=10"_qs), 900);
  EXPECT_EQ(Query(u"select issue_time from dongtai where sid=11"_qs), 0);  // unavailable
  EXPECT_EQ(Query(u"select comment_time from dongtai where sid=12"_qs), 0);
  EXPECT_EQ(Query(u"select issue_time from dongtai where sid=12"_qs), 600);
}

TEST_F(FeedAnswersTest, CutDetailsFailWithoutReadingPastTheEnd) {
  const WireBytes payload = DetailsPayload();
  // Tries every proper prefix, from no bytes to one byte short. Each is copied into a vector of
  // exactly that length, so a read past the cut also leaves the allocation, where a memory checker
  // can notice it.
  for (std::size_t length = 0; length < payload.Size(); ++length) {
    const std::vector<std::uint8_t> cut(payload.Bytes().begin(), payload.Bytes().begin() + length);
    EXPECT_LT(OnFeedInfo(InboundPacket::FromMessage(CMDG_FEED_DETAILS, cut)), 0) << length;
  }
}

TEST_F(FeedAnswersTest, ListsStorePostsAndPostTheirRefreshEntries) {
  WireBytes list;
  // Each post is four words: sid, author, time and a flag. Both posts are stored, but only post
  // 20, whose flag is 0, gets a refresh key.
  list.U32(2).U32(20).U32(1002).U32(700).U32(0).U32(21).U32(1003).U32(710).U32(1);
  EXPECT_EQ(HandleFeedAnswer(ReassembledAnswer(CMDG_FEED_LIST, list)), 0);
  EXPECT_EQ(Keys(kMsgFeedInfoKeys), (std::vector<FeedInfoKey>{{20, 1, 0}}));
  EXPECT_EQ(Query(u"select count(*) from dongtai"_qs), 2);
  EXPECT_EQ(Query(u"select issue_time from dongtai where sid=21"_qs), 710);
  // Drops the recorded message, so that the next wait cannot be satisfied by this one.
  m_main.window().Clear();

  // An empty list is not an error: the message is still posted, with no keys in it.
  EXPECT_EQ(OnFeedListDone(ReassembledAnswer(CMDG_FEED_LIST, WireBytes().U32(0))), 0);
  EXPECT_TRUE(Keys(kMsgFeedInfoKeys).empty());
  m_main.window().Clear();
  // The count promises two posts, yet the first already lacks its fourth word. The handler has to
  // fail, and post 22 must not be left in the database.
  EXPECT_LT(
      OnFeedListDone(ReassembledAnswer(CMDG_FEED_LIST, WireBytes().U32(2).U32(22).U32(1).U32(2))),
      0);
  EXPECT_EQ(Query(u"select count(*) from dongtai where sid=22"_qs), 0);

  WireBytes author;
  // The author 1009 is given once at the head and not with post 30, so the stored contactid has to
  // come from there.
  author.U32(1009).U32(1).U32(0).U32(30).U32(0);
  HandleFeedAnswer(ReassembledAnswer(CMDG_FEED_AUTHOR_POSTS, author));
  EXPECT_EQ(Keys(kMsgFeedInfoKeys), (std::vector<FeedInfoKey>{{30, 1, 0}}));
  EXPECT_EQ(Query(u"select contactid from dongtai where sid=30"_qs), 1009);

  EXPECT_EQ(HandleFeedAnswer(ReassembledAnswer(
                CMDG_FEED_UPDATE_LIST, WireBytes().U32(41).U32(2).U32(20).U32(0).U32(30).U32(0))),
            0);
  const auto changed = m_main.window().WaitFor(kMsgFeedUpdateKeys);
  ASSERT_TRUE(changed);
  // The changed posts' keys name the check they answer.
  EXPECT_EQ(changed->wParam, 41u);
  EXPECT_EQ(std::any_cast<std::vector<FeedInfoKey>>(changed->payload),
            (std::vector<FeedInfoKey>{{20, 1, 0}, {30, 1, 0}}));
}

TEST_F(FeedAnswersTest, NotificationsAreFetchedMergedAndMarkedRead) {
  // 30021: the ids with flag 0 are asked for at once.
  WireBytes list;
  // After the time 150 and the count 3 come pairs of id and flag: 1 with 0, 2 with 1, 3 with 0.
  list.U32(0).U32(150).U32(3).U32(1).U32(0).U32(2).U32(1).U32(3).U32(0);
  HandleFeedAnswer(ReassembledAnswer(CMDG_FEED_NOTICE_LIST, list));
  EXPECT_EQ(NewestFeedNoticeTime(), 150);
  const auto request = AppSendList.TakeRequest();
  ASSERT_EQ(request.size(), 1u);
  // Only the bytes from 20 on are compared: the count 2 and the ids 1 and 3. Id 2 came with flag 1
  // and is not asked for.
  const std::vector<std::uint8_t> body(request[0].begin() + 20, request[0].end());
  EXPECT_EQ(body, WireBytes().U32(2).U32(1).U32(3).Bytes());

  WireBytes details;
  details.U32(0).U32(3);
  details.U32(1).U32(0).U32(1).U32(140).U32(1002).U32(10).U32(100);
  details.U32(3).U32(0).U32(1).U32(160).U32(1003).U32(10).U32(101);
  details.U32(4).U32(0).U32(3).U32(160).U32(kOwnId).U32(10).U32(102);  // own like
  // Returns the number of notices kept: two of the three, since the like by kOwnId is dropped.
  EXPECT_EQ(HandleFeedAnswer(ReassembledAnswer(CMDG_FEED_NOTICE_DETAILS, details)), 2);
  EXPECT_EQ(Query(u"select count(*) from dongtai_message"_qs), 2);
  // Notice 1 has time 140, earlier than the 150 from the list, and is stored as read; notice 3 has
  // time 160 and stays unread.
  EXPECT_EQ(Query(u"select read_state from dongtai_message where id=1"_qs), 1);
  EXPECT_EQ(Query(u"select read_state from dongtai_message where id=3"_qs), 0);
  // A notice cut off after its first word gives 0 here, not a negative result.
  EXPECT_EQ(OnFeedRelatedCount(
                ReassembledAnswer(CMDG_FEED_NOTICE_DETAILS, WireBytes().U32(0).U32(1).U32(5))),
            0);

  // The answer carries the time 160, which reaches notice 3 and turns it from unread to read.
  HandleFeedAnswer(SingleAnswer(CMDG_FEED_NOTICE_ANSWER, WireBytes().U32(0).U32(160).U32(0)));
  EXPECT_EQ(Query(u"select read_state from dongtai_message where id=3"_qs), 1);
}

TEST_F(FeedAnswersTest, AcknowledgementsReachTheFeedWindows) {
  // These answers begin with transaction number, sid and error code; comment and like answers add
  // a time. Error 2 shows its number in the message box, while error 4 has a text of its own.
  HandleFeedAnswer(SingleAnswer(CMDG_FEED_PUBLISH_ANSWER, WireBytes().U32(7).U32(40).U32(0)));
  HandleFeedAnswer(SingleAnswer(CMDG_FEED_PUBLISH_ANSWER, WireBytes().U32(8).U32(0).U32(2)));
  HandleFeedAnswer(SingleAnswer(CMDG_FEED_PUBLISH_ANSWER, WireBytes().U32(9).U32(0).U32(4)));
  HandleFeedAnswer(SingleAnswer(CMDG_FEED_DELETE_ANSWER, WireBytes().U32(10).U32(40).U32(0)));
  // The refused deletion leaves no entry: post 41 is neither marked as deleted nor pushed to the
  // views.
  HandleFeedAnswer(SingleAnswer(CMDG_FEED_DELETE_ANSWER, WireBytes().U32(11).U32(41).U32(3)));
  HandleFeedAnswer(
      SingleAnswer(CMDG_FEED_COMMENT_ANSWER, WireBytes().U32(12).U32(300).U32(1).U32(900)));
  // From here on the feed window counts as open. The successful comment 301 then leads to a page
  // entry after its own, which the failed comment 300 before it did not.
  m_windows.open = true;
  HandleFeedAnswer(
      SingleAnswer(CMDG_FEED_COMMENT_ANSWER, WireBytes().U32(13).U32(301).U32(0).U32(901)));
  HandleFeedAnswer(
      SingleAnswer(CMDG_FEED_LIKE_ANSWER, WireBytes().U32(14).U32(302).U32(0).U32(902)));
  HandleFeedAnswer(
      SingleAnswer(CMDG_FEED_REMOVE_COMMENT_ANSWER, WireBytes().U32(15).U32(302).U32(2).U32(903)));
  HandleFeedAnswer(
      SingleAnswer(CMDG_FEED_LIKE_ANSWER, WireBytes().U32(16).U32(303).U32(3).U32(904)));
  HandleFeedAnswer(
      SingleAnswer(CMDG_FEED_COMMENT_ANSWER, WireBytes().U32(17).U32(304)));  // too short
  const QStringList expected = {
      u"published 7 0 40"_qs,
      u"published 8 2 0"_qs,
      u"box 提示 动态发布失败。错误码：2"_qs,
      u"published 9 4 0"_qs,
      u"box 提示 该动态已被作者删除。"_qs,
      u"deleted 40"_qs,
      u"push 40"_qs,
      u"comment 1 300 12 900"_qs,
      u"comment 0 301 13 901"_qs,
      u"page 42"_qs,
      u"like 0 30019 14 302 902"_qs,
      u"like 2 30033 15 302 903"_qs,
      u"box 提示 该动态已被作者删除。"_qs,
  };
  EXPECT_EQ(m_windows.calls, expected);
}

TEST_F(FeedAnswersTest, ActivityNoticesOfKinds5And6ReachTheMainWindow) {
  // Kind 7 goes between the two wanted kinds, so by the time the message for kind 6 is there, one
  // for kind 7 would have been counted as well.
  for (const std::uint16_t kind : {5, 7, 6}) {
    WireBytes body;
    body.U16(kind).U32(1);
    HandleFeedAnswer(SingleAnswer(CMDG_FEED_ACTIVITY_NOTICE, body));
  }
  ASSERT_TRUE(m_main.window().WaitFor(kMsgFeedUnread, 6));
  EXPECT_EQ(m_main.window().Count(kMsgFeedUnread), 2u);
  EXPECT_TRUE(m_main.window().Find(kMsgFeedUnread, 5));
}

}  // namespace

// The change checks join the stored posts to request 30030: one fragment of 16 + 8 + 8n bytes
// (length, command, eight zero bytes, part flags 3, part length), then transid, count and
// each post's sid and comment_time, all big-endian.
TEST_F(FeedAnswersTest, ChangeChecksCarryTheStoredPostsAndTheirCommentTimes) {
  struct Stored {
    std::int32_t sid, contactid, issue_time, comment_time, state;
  };
  std::vector<FeedItem> items;
  // The sids do not follow the issue times: post 12 was issued at 200, before post 11 at 300, so
  // ordering by sid would give a different answer than ordering by time.
  for (const Stored& s : {Stored{10, 1002, 100, 150, 0}, Stored{11, 1003, 300, 310, 0},
                          Stored{12, 1003, 200, 0, 1}, Stored{13, 1003, 400, 420, 0}}) {
    FeedItem item;
    item.sid = s.sid;
    item.contactid = s.contactid;
    item.issue_time = s.issue_time;
    item.comment_time = s.comment_time;
    item.state = s.state;
    items.push_back(item);
  }
  SaveFeed(items);
  auto expected = [](std::uint32_t transid,
                     std::vector<std::pair<std::uint32_t, std::uint32_t>> posts) {
    // Two posts give 8 + 16 = 24 bytes of body and a packet length of 40; no posts give 8 and 24.
    const auto length = static_cast<std::uint16_t>(8 + 8 * posts.size());
    WireBytes packet;
    packet.U16(static_cast<std::uint16_t>(16 + length)).U16(30030).Zeros(8).U16(3).U16(length);
    packet.U32(transid).U32(static_cast<std::uint32_t>(posts.size()));
    for (const auto& [sid, commentTime] : posts)
      packet.U32(sid).U32(commentTime);
    return std::vector<PacketBytes>{packet.Bytes()};
  };

  // Asking for a number uses it up, so the request made next carries the one after it.
  std::uint32_t transid = NextTransactionId() + 1;
  EXPECT_EQ(RequestFeedCheck(2), transid);  // the two newest live posts
  EXPECT_EQ(AppSendList.TakeRequest(), expected(transid, {{13, 420}, {11, 310}}));

  PersonalContactId = 0;
  RequestContactFeedCheck(5);  // no personal page opened: nothing
  EXPECT_EQ(AppSendList.Size(), 0u);
  PersonalContactId = 1002;
  transid = NextTransactionId() + 1;
  // The limit is 5, but only post 10 belongs to contact 1002, so the check carries a single entry.
  RequestContactFeedCheck(5);
  EXPECT_EQ(AppSendList.TakeRequest(), expected(transid, {{10, 150}}));
  // This is a global that the fixture does not reset, so the test puts it back itself.
  PersonalContactId = 0;

  transid = NextTransactionId() + 1;
  RequestFeedCheck(0);  // an empty check still goes out
  EXPECT_EQ(AppSendList.TakeRequest(), expected(transid, {}));
}
