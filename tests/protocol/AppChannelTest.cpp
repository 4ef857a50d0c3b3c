/*
 * Checks the application channel in both directions, byte by byte. Outgoing requests are built by
 * the vote and feed functions, wait in the global AppSendList as ready packets, and are taken out
 * one whole request at a time to be compared with bodies written by hand through WireBytes. One
 * test passes such a request on to the session queue, which numbers its packets. Incoming answers
 * go through DispatchCommand and must arrive at the window that handles their family of commands.
 * Transaction numbers come from a shared counter, so each expected body is tied to the request
 * queued right beside it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AppChannel.h"
#include "AppChannelTestSupport.h"
#include "CommandDispatch.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "FeedRequests.h"
#include "InboundPacket.h"
#include "PacketCommands.h"
#include "ProcessThread.h"
#include "RecordingWindow.h"
#include "SendQueue.h"
#include "TransactionIds.h"
#include "VoteRequests.h"

namespace {

class AppChannelTest : public ::testing::Test {
 protected:
  // AppSendList outlives a single test. Clearing it on both sides keeps Next() from returning a
  // request that another test left behind.
  void SetUp() override { AppSendList.Clear(); }
  void TearDown() override { AppSendList.Clear(); }

  // The packets of the next queued request.
  static std::vector<PacketBytes> Next() { return AppSendList.TakeRequest(); }
  // The transaction number the next request takes.
  static std::uint32_t NextTransid() { return NextTransactionId() + 1; }
  // The body carried by a request's fragments, put together.
  static std::vector<std::uint8_t> Joined(const std::vector<PacketBytes>& fragments) {
    // The 16 bytes skipped are the 12-byte packet header, the part flags and the part length.
    // Fragments must therefore hold at least 16 bytes, and packets built by Single, whose body
    // starts at byte 12, do not belong here.
    std::vector<std::uint8_t> body;
    for (const PacketBytes& fragment : fragments)
      body.insert(body.end(), fragment.begin() + 16, fragment.end());
    return body;
  }
  // The expected single packet: length, command, eight zero bytes, body.
  static PacketBytes Single(std::uint16_t command, const WireBytes& body) {
    WireBytes packet;
    // The length field counts the whole packet including itself: a body of two 32-bit values gives
    // 12 + 8 = 20.
    packet.U16(static_cast<std::uint16_t>(12 + body.Size())).U16(command).Zeros(8);
    PacketBytes bytes = packet.Bytes();
    bytes.insert(bytes.end(), body.Bytes().begin(), body.Bytes().end());
    return bytes;
  }
};

TEST_F(AppChannelTest, BodiesAreCutIntoFragmentsOf1400Bytes) {
  // In the flags, 1 marks the first fragment, 2 the last and 4 one that more fragments follow. A
  // lone fragment thus has 1 + 2 = 3, and 2801 bytes give 5, 4, 2. An empty body makes no fragment
  // at all.
  const struct {
    std::size_t size;
    std::vector<std::uint16_t> flags;
    std::vector<std::uint16_t> lengths;
  } cases[] = {
      {0, {}, {}},
      {1, {3}, {1}},
      {1400, {3}, {1400}},
      {1401, {5, 2}, {1400, 1}},
      {2801, {5, 4, 2}, {1400, 1400, 1}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> body(c.size);
    // The pattern does not line up with the cuts: fragment two starts with 1400 * 7 mod 256 = 72
    // where fragment one starts with 0, so swapped fragments would show in the joined body.
    for (std::size_t i = 0; i < body.size(); ++i)
      body[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<PacketBytes> fragments;
    SplitIntoFragments(body, 31013, fragments);
    ASSERT_EQ(fragments.size(), c.flags.size()) << c.size;
    for (std::size_t k = 0; k < fragments.size(); ++k) {
      WireBytes header;
      // Two lengths are stored: the packet's with its 16 header bytes and the part's alone, 1416
      // and 1400 for a full fragment.
      header.U16(static_cast<std::uint16_t>(c.lengths[k] + 16)).U16(31013).Zeros(8);
      header.U16(c.flags[k]).U16(c.lengths[k]);
      const PacketBytes head(fragments[k].begin(), fragments[k].begin() + 16);
      EXPECT_EQ(head, header.Bytes()) << c.size << " fragment " << k;
      EXPECT_EQ(fragments[k].size(), c.lengths[k] + 16u);
    }
    EXPECT_EQ(Joined(fragments), body);
  }
}

TEST_F(AppChannelTest, RequestsLeaveWholeAndInOrder) {
  const std::vector<std::uint8_t> big(3000, 0xAB);
  QueueAppRequest(CMDG_FEED_PUBLISH, big, true);
  // With false as the last argument the body goes out as one plain packet with a 12-byte header,
  // here 12 + 8 = 20 bytes, with no flags or part length.
  QueueAppRequest(CMDG_FEED_DELETE, std::vector<std::uint8_t>(8, 1), false);
  QueueAppRequest(CMDG_FEED_DETAILS_REQUEST, big, true);
  // The size counts packets, not requests: 3000 bytes are cut into 1400 + 1400 + 200, so the three
  // requests make 3 + 1 + 3.
  EXPECT_EQ(AppSendList.Size(), 7u);
  const auto first = Next();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(Joined(first), big);
  const auto second = Next();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].size(), 20u);
  const auto third = Next();
  ASSERT_EQ(third.size(), 3u);
  // Byte 3 holds the low byte of the command, which shows that header fields are sent high byte
  // first: 30014 is 0x75 0x3E.
  EXPECT_EQ(third[0][3], 30014 & 0xFF);
  // Taking from an empty list gives an empty request instead of waiting.
  EXPECT_TRUE(Next().empty());
}

TEST_F(AppChannelTest, TheSessionQueueNumbersAWholeRequest) {
  LoginKey = 0x11111111;
  OwnUserId = 1001;
  CSendQueue queue;
  queue.ResetSequence(5);
  // 1500 bytes make two fragments, so the request uses up the counters 5 and 6 and leaves the
  // sequence at 7.
  QueueAppRequest(CMDG_VOTE_CREATE, std::vector<std::uint8_t>(1500, 2), true);
  queue.QueueNumbered(Next());
  for (std::uint32_t counter = 5; counter < 7; ++counter) {
    const auto packet = queue.TakeFront();
    ASSERT_TRUE(packet);
    const auto header = DecodeHeader(packet->data(), packet->size());
    // The number on the wire is the counter XORed with LoginKey: 5 becomes 0x11111114 and 6
    // becomes 0x11111117.
    EXPECT_EQ(header->mSeqNum, counter ^ 0x11111111u);
    EXPECT_EQ(header->mUserId, 1001u);
    EXPECT_EQ(header->mCmd, CMDG_VOTE_CREATE);
  }
  EXPECT_EQ(queue.Sequence(), 7u);
  // These are globals that the fixture does not reset.
  LoginKey = 0;
  OwnUserId = 0;
}

TEST_F(AppChannelTest, TheCodecKnowsTheChannelsCommands) {
  // The rows sit on both sides of the range edges: 295 is valid and 296 is not, 30034 and 30035
  // likewise. A command may be valid without coming in parts in either direction.
  const struct {
    std::uint16_t command;
    bool valid, serverParts, clientParts;
  } cases[] = {
      {295, true, false, false},    {296, false, false, false},   {30007, false, false, false},
      {30008, true, false, true},   {30013, true, true, false},   {30034, true, false, false},
      {30035, false, false, false}, {31000, false, false, false}, {31001, true, false, true},
      {31010, true, true, false},   {31016, true, true, false},   {31017, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidCommand(c.command), c.valid) << c.command;
    EXPECT_EQ(IsServerPartCommand(c.command), c.serverParts) << c.command;
    EXPECT_EQ(IsClientPartCommand(c.command), c.clientParts) << c.command;
    WireBytes packet;
    // A bare header whose length field matches its 12 bytes, so the command alone decides whether
    // it decodes.
    packet.U16(12).U16(c.command).U32(1).U32(2);
    EXPECT_EQ(DecodePacket(packet.Bytes().data(), 12).has_value(), c.valid) << c.command;
  }
}

TEST_F(AppChannelTest, CountedTextsNeedACountAndTheBytes) {
  const std::uint8_t bytes[] = {'a', 'b', 0};
  // A count of 0 and a count beyond the remaining bytes both fail without moving the cursor. A
  // count of 3 consumes the closing zero byte but leaves it out of the text; a count of 1 takes
  // only "a" and leaves 2 bytes.
  const struct {
    std::size_t count, remaining;
    bool ok;
    QString text;
    std::size_t left;
  } cases[] = {
      {0, 3, false, {}, 3},
      {4, 3, false, {}, 3},
      {3, 3, true, u"ab"_qs, 0},
      {1, 3, true, u"a"_qs, 2},
  };
  for (const auto& c : cases) {
    const std::uint8_t* cursor = bytes;
    std::size_t remaining = c.remaining;
    // Starts non-empty to show that a failed read clears the output too.
    QString out = u"old"_qs;
    EXPECT_EQ(AppChannel::ReadUtf8Field(c.count, cursor, remaining, out), c.ok) << c.count;
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(remaining, c.left);
    EXPECT_EQ(cursor, bytes + (c.remaining - c.left));
  }
}

TEST_F(AppChannelTest, VoteRequestsAreLaidOutFieldByField) {
  VoteRecord vote;
  vote.partner = u"1002,1003"_qs;
  vote.subject = u"午饭?"_qs;
  vote.closetime = 120;
  vote.type = 1;
  std::vector<VoteOptionRecord> options(2);
  options[0].option_id = 1;
  options[0].option_name = u"面"_qs;
  options[1].option_id = 2;
  options[1].option_name = u"rice"_qs;
  // NextTransid adds one to the number it gets from the counter, so it has to run right before the
  // queue call, with no other number drawn in between.
  std::uint32_t transid = NextTransid();
  QueueNewVote(options, vote, kDeadlineInHours);
  WireBytes newVote;
  // The last value here is the number of options; an id and a name follow for each.
  newVote.U32(transid).Text(vote.partner).Text(vote.subject).U32(1).U32(120).U32(1).U32(2);
  newVote.U32(1).Text(u"面"_qs).U32(2).Text(u"rice"_qs);
  const auto fragments = Next();
  ASSERT_EQ(fragments.size(), 1u);
  EXPECT_EQ(PacketCommand(fragments[0]), 31001);
  EXPECT_EQ(PacketPartFlags(fragments[0]), 3);
  EXPECT_EQ(Joined(fragments), newVote.Bytes());

  transid = NextTransid();
  QueueCastVote({4, 9}, 77);
  const auto cast = Next();
  ASSERT_EQ(cast.size(), 1u);
  EXPECT_EQ(cast[0], Single(CMDG_VOTE_CAST, WireBytes().U32(transid).U32(77).U32(2).U32(4).U32(9)));
  // 12 header bytes and three 32-bit values (transaction, vote, count) make 24; each chosen option
  // adds 4.
  EXPECT_EQ(cast[0].size(), 24u + 4 * 2);

  transid = NextTransid();
  QueueDeleteVote(77);
  EXPECT_EQ(Next(),
            std::vector<PacketBytes>{Single(CMDG_VOTE_DELETE, WireBytes().U32(transid).U32(77))});

  VoteCommentRecord comment;
  comment.sid = 77;
  comment.comment = u"ok"_qs;
  transid = NextTransid();
  QueueVoteComment(comment);
  EXPECT_EQ(Joined(Next()), WireBytes().U32(transid).U32(77).Text(u"ok"_qs).U32(0).Bytes());
}

TEST_F(AppChannelTest, FeedRequestsAreLaidOutFieldByField) {
  FeedPost post;
  post.content = u"hello @x"_qs;
  // The 6 is the position of the @ in the content, counted from zero.
  post.mentions = {{6, 1002}};
  post.pictures = {{900, 1234, 640, 480}};
  for (const bool withPosition : {false, true}) {
    post.noPosition = withPosition ? 0 : 1;
    post.longitude = u"121.5"_qs;
    post.latitude = u"31.2"_qs;
    post.positionText = u"上海"_qs;
    const std::uint32_t transid = QueueFeedPublish(post);
    WireBytes expected;
    expected.U32(transid).U32(1).Text(post.content).U32(0).U32(0).U32(post.noPosition);
    // Without a position the three texts are left out entirely, not sent empty, so the fields
    // behind them move up.
    if (withPosition) expected.Text(u"121.5"_qs).Text(u"31.2"_qs).Text(u"上海"_qs);
    expected.U32(1).U32(6).U32(1002).U32(0).U32(1).U32(900).U32(1234).U32(640).U32(480);
    EXPECT_EQ(Joined(Next()), expected.Bytes()) << withPosition;
  }
  // A receiver type of 1 adds a receiver count and the ids between the type and the picture count.
  // With type 0, as in the loop above, the picture count follows directly.
  post.recv_type = 1;
  post.receivers = {1003, 1004};
  post.mentions.clear();
  post.pictures.clear();
  post.noPosition = 1;
  std::uint32_t transid = QueueFeedPublish(post);
  EXPECT_EQ(Joined(Next()), WireBytes()
                                .U32(transid)
                                .U32(1)
                                .Text(post.content)
                                .U32(0)
                                .U32(0)
                                .U32(1)
                                .U32(0)
                                .U32(1)
                                .U32(2)
                                .U32(1003)
                                .U32(1004)
                                .U32(0)
                                .Bytes());

  transid = QueueFeedDelete(42);
  EXPECT_EQ(Next()[0], Single(CMDG_FEED_DELETE, WireBytes().U32(transid).U32(42)));
  // This query carries no transaction number: it returns 0 and its body is just the time value.
  EXPECT_EQ(QueueFeedListQuery(1700000000), 0u);
  EXPECT_EQ(Next()[0], Single(CMDG_FEED_LIST_REQUEST, WireBytes().U32(1700000000)));
  QueueFeedUpdateList(55);
  EXPECT_EQ(Next()[0], Single(CMDG_FEED_NOTICE_LIST_REQUEST, WireBytes().U32(55)));
  for (const std::uint16_t command : {CMDG_FEED_LIKE, CMDG_FEED_REMOVE_COMMENT}) {
    transid = QueueFeedCommentOp(command, 8);
    EXPECT_EQ(Next()[0], Single(command, WireBytes().U32(transid).U32(8)));
  }

  // Entries differ in size: {1, 1, 0} is sent as two values without its zero, {2, 2, 99} as three.
  // A reader cannot step through them at a fixed width.
  transid = QueueFeedInfoQuery({{1, 1, 0}, {2, 2, 99}});
  EXPECT_EQ(Joined(Next()),
            WireBytes().U32(transid).U32(2).U32(1).U32(1).U32(2).U32(2).U32(99).Bytes());
  FeedCommentRequest comment;
  comment.feedSid = 42;
  comment.reply_id = 1003;
  comment.reply_comment_id = 7;
  comment.content = u"re"_qs;
  comment.mentions = {{0, 1003}};
  transid = QueueFeedComment(comment);
  EXPECT_EQ(Joined(Next()), WireBytes()
                                .U32(transid)
                                .U32(42)
                                .U32(1003)
                                .U32(7)
                                .Text(u"re"_qs)
                                .U32(1)
                                .U32(0)
                                .U32(1003)
                                .Bytes());
  transid = NextTransid();
  QueueFeed30024({5, 6});
  EXPECT_EQ(Joined(Next()), WireBytes().U32(transid).U32(2).U32(5).U32(6).Bytes());
  transid = NextTransid();
  QueueFeedQuery30030({{42, 100}});
  EXPECT_EQ(Joined(Next()), WireBytes().U32(transid).U32(1).U32(42).U32(100).Bytes());
}

TEST_F(AppChannelTest, AnswersReachTheWindowOfTheirFamily) {
  ScopedMainWindow main;
  // The record type is registered before dispatching so that the window can keep the payload for
  // the checks below.
  main.window().AcceptRecord(kMsgFeedAnswer);
  // Without the panel a vote answer is dropped: the main window gives 3131 another meaning.
  DispatchCommand(SingleAnswer(CMDG_VOTE_CAST_ANSWER, WireBytes().U32(1).U32(0).U32(2)), 1);
  DispatchCommand(SingleAnswer(CMDG_FEED_PUBLISH_ANSWER, WireBytes().U32(1).U32(2).U32(0)), 1);
  const auto feed = main.window().WaitFor(kMsgFeedAnswer);
  ASSERT_TRUE(feed);
  // wParam carries the command number, which lets one window message serve a whole family of
  // answers.
  EXPECT_EQ(feed->wParam, 30009u);
  // The packet keeps its header: 12 bytes plus three 32-bit values.
  EXPECT_EQ(std::any_cast<InboundPacket>(feed->payload).Size(), 24u);
  EXPECT_EQ(main.window().Count(kMsgSyncResult), 0u);

  CRecordingWindow panel;
  panel.AcceptRecord(kMsgVoteAnswer);
  SetAppCenterWindowHandle(panel.GetSafeHwnd());
  DispatchCommand(ReassembledAnswer(CMDG_VOTE_LIST, WireBytes().U32(5).U32(0)), 1);
  const auto vote = panel.WaitFor(kMsgVoteAnswer);
  // Reset before the assertion, because a failed ASSERT_TRUE leaves the test and the global handle
  // would then still name the destroyed panel.
  SetAppCenterWindowHandle({});
  ASSERT_TRUE(vote);
  EXPECT_EQ(vote->wParam, 31010u);
  const auto packet = std::any_cast<InboundPacket>(vote->payload);
  EXPECT_TRUE(packet.IsReassembled());
  // The 8 body bytes count together with 16 header bytes, the size of a fragment's header.
  EXPECT_EQ(packet.SeqNum(), 24u);  // the total length, in host order
  EXPECT_EQ(main.window().Count(kMsgSyncResult), 0u);
}

}  // namespace
