// Multi-person conversations: the requests 21 and 23 byte for byte, and the handlers of the
// received invitation and member notice.

#include <gtest/gtest.h>

#include <memory>

#include "CommandDispatch.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConversationRequests.h"
#include "DatabaseUpdateRecord.h"
#include "FriendTestSupport.h"
#include "InboundPacket.h"
#include "KeptMessages.h"
#include "MultiChatRecords.h"
#include "OldContactIds.h"
#include "PacketBuilder.h"
#include "QueuedRequests.h"
#include "RecordingWindow.h"
#include "TestSupport.h"

namespace {

// Sends messages through DispatchCommand and checks what reaches a recording main window. The
// login key, own user id and send queue are globals, so SetUp gives them known values and TearDown
// clears them before the next test.
class MultiChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoginKey = 0x5A5A;
    OwnUserId = 1001;
    SendQueue.Clear();
    auto& window = main.window();
    window.AcceptRecord(kMsgMultiChatJoined);
    window.AcceptRecord(kMsgMultiChatMemberLeft);
    // The lParam may be read as a message id record just for this wParam; the assertion returns
    // from the handler before Take when the notice is of another kind.
    window.Accept(kMsgServerNotice, [](RecordedMessage& r, WPARAM w, LPARAM l) {
      ASSERT_EQ(w, kNoticeMessageId);
      r.payload = *kMsgMessageIdNotice.Take(l);
    });
  }
  void TearDown() override {
    SendQueue.Clear();
    LoginKey = 0;
    OwnUserId = 0;
  }
  // Dispatches and lets the posts arrive.
  void Run(const InboundPacket& message) {
    DispatchCommand(message, 1);
    // Without the drain, a record still in the queue would look like no record to the tests that
    // expect an empty window.
    EXPECT_TRUE(DrainPostQueue());
  }
  // Kept messages record their ids in the account's own database.
  friendtests::SignedInAccount account;
  // Declared after account, so the window is destroyed before the signed-in account is.
  ScopedMainWindow main;
};

InboundPacket Invitation(std::vector<std::uint8_t> body) {
  return InboundPacket::FromMessage(CMDG_MULTICHAT_INVITE, body);
}

InboundPacket MemberNotice(const std::vector<std::uint8_t>& body) {
  const PacketBytes packet = BuildPacket(CMDG_MULTICHAT_LEAVE, 1, 0, body);
  return *InboundPacket::FromPacket(packet.data(), packet.size());
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> pieces) {
  std::vector<std::uint8_t> all;
  for (const auto& piece : pieces)
    all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

TEST_F(MultiChatTest, InviteRequestListsPresentMembersThenNewOnes) {
  const std::uint32_t present[] = {1001, 1002, 1003};
  const std::uint32_t added[] = {1005};
  SendMultiChatInvite(1001, 77, present, added);
  const JoinedParts sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_MULTICHAT_INVITE);
  EXPECT_EQ(sent.flags, (std::vector<std::uint16_t>{3}));
  // Sender, conversation, then two lists, each led by its count: 3 present members and 1 new one.
  // The new id stays out of the first list.
  EXPECT_EQ(sent.data, BigEndian({1001, 77, 3, 1001, 1002, 1003, 1, 1005}));

  // 200 people in all go out (the chat window enforces the limit), in parts.
  std::vector<std::uint32_t> many(199, 2000);
  SendMultiChatInvite(1001, 78, std::span(present, 1), many);
  const JoinedParts big = JoinParts(TakeQueuedPackets());
  // Sender, conversation and the two counts take 16 bytes and the 200 ids 800. These 816 bytes fit
  // in one part of up to 1400, hence the single flag value 3.
  EXPECT_EQ(big.data.size(), 16u + 4 * 200);
  EXPECT_EQ(big.flags, (std::vector<std::uint16_t>{3}));
  EXPECT_EQ(LoadU32BE(big.data.data() + 8), 1u);     // M
  EXPECT_EQ(LoadU32BE(big.data.data() + 16), 199u);  // K after the one present member
}

TEST_F(MultiChatTest, MembersRequestNamesWhoLeaves) {
  const std::uint32_t leaving[] = {1001};
  SendMultiChatMembers(1002, 9, leaving);
  const JoinedParts sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_MULTICHAT_LEAVE);
  EXPECT_EQ(sent.data, BigEndian({1002, 9, 1, 1001}));
}

TEST_F(MultiChatTest, InvitationIsPostedWithItsIdRecord) {
  // Message id as 8 raw bytes (the client reads them little-endian), time, creator,
  // conversation, M = 3 members, K = 0.
  const std::vector<std::uint8_t> id = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x08};
  Run(Invitation(Concat({id, BigEndian({1700000000, 1002, 31, 3, 1002, 1001, 0xFFFFFFFF, 0})})));

  const auto joined = main.window().WaitFor(kMsgMultiChatJoined);
  ASSERT_TRUE(joined);
  const auto record = std::any_cast<MultiChatInviteRecord>(joined->payload);
  EXPECT_EQ(record.creatorId, QStringLiteral("1002"));
  // Ids are turned into text as signed numbers, so 0xFFFFFFFF becomes -1.
  EXPECT_EQ(record.presentIds, QStringLiteral("1002,1001,-1"));
  EXPECT_EQ(record.chatId, 31u);
  EXPECT_TRUE(record.addedIds.isEmpty());
  EXPECT_EQ(record.stored, 0);
  EXPECT_EQ(record.ownMessage, 0);
  // A live invitation shows the time of its arrival; the 1700000000 from the wire goes into the id
  // record's update time instead.
  EXPECT_NEAR(record.time, std::time(nullptr), 5);

  const auto idRecord = main.window().Find(kMsgServerNotice);
  ASSERT_TRUE(idRecord);
  const auto ids = std::any_cast<MessageIdRecord>(idRecord->payload);
  EXPECT_EQ(ids.messageType, 6u);
  EXPECT_EQ(ids.numberLow, 0x44332211u);
  // The last four id bytes are 55 66 77 08, so read little-endian they give 0x08776655; the first
  // four give the low half in the same way.
  EXPECT_EQ(ids.numberHigh, 0x08776655u);
  EXPECT_EQ(ids.creatorId, 1002u);
  EXPECT_EQ(ids.chatId, 31u);
  EXPECT_EQ(ids.updateTime, 1700000000u);
}

TEST_F(MultiChatTest, TruncatedInvitationsPostNothing) {
  const std::vector<std::uint8_t> id(8, 1);
  // Each body lacks a field or list entry that the layout requires. In the last one, 0x40000001
  // ids of 4 bytes would wrap to 4 bytes in 32-bit arithmetic, which is just what follows the
  // count, so that product must not decide whether the list fits.
  const std::vector<std::vector<std::uint8_t>> bodies = {
      {},
      Concat({id, BigEndian({5})}),                           // no creator
      Concat({id, BigEndian({5, 1002, 31, 3, 1002, 1001})}),  // first list cut
      Concat({id, BigEndian({5, 1002, 31, 1, 1002})}),        // second count missing
      Concat({id, BigEndian({5, 1002, 31, 0, 2, 1003})}),     // second list cut
      Concat({id, BigEndian({5, 1002, 31, 0x40000001, 1})}),  // a count beyond any body
  };
  for (const auto& body : bodies)
    Run(Invitation(body));
  // The window also accepts id notices, so an empty list shows that no id was recorded for a
  // refused invitation either.
  EXPECT_TRUE(main.window().Messages().empty());
}

TEST_F(MultiChatTest, MemberNoticeNeedsItsWholeBody) {
  Run(MemberNotice(BigEndian({0x01020304, 0x05060708, 1700000001, 1002, 31})));  // 32 bytes
  EXPECT_TRUE(main.window().Messages().empty());

  Run(MemberNotice(BigEndian({0x01020304, 0x05060708, 1700000001, 1002, 31, 1001})));
  const auto left = main.window().WaitFor(kMsgMultiChatMemberLeft);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->wParam, 0u);
  const auto record = std::any_cast<MultiChatMemberRecord>(left->payload);
  EXPECT_EQ(record.creatorId, 1002u);
  EXPECT_EQ(record.chatId, 31u);
  EXPECT_EQ(record.memberId, 1001u);  // the user's own id reaches the window like any other
  EXPECT_EQ(record.stored, 0);
  const auto ids = std::any_cast<MessageIdRecord>(main.window().Find(kMsgServerNotice)->payload);
  EXPECT_EQ(ids.messageType, 7u);
  EXPECT_EQ(ids.numberHigh, 0x01020304u);  // big-endian in this command
  EXPECT_EQ(ids.numberLow, 0x05060708u);
  EXPECT_EQ(ids.updateTime, 1700000001u);
}

// Invitations and member notices kept while the user was offline: stored ones (20, 69) carry
// no id record, missed ones (210) are recorded under the 210's id; all are marked as kept and
// shown with their own time.
TEST_F(MultiChatTest, KeptInvitationsAndMemberNotices) {
  // Creator, conversation, two present ids and one new id. The message id and time that lead a
  // live invitation are left out; the time comes from the enclosing message.
  const auto inviteFields = BigEndian({1002, 77, 2, 1001, 1002, 1, 1005});
  // The member notice is kept with its full live body, so it has a time of its own, 1700000001,
  // that differs from the enclosing one.
  const auto memberBody = BigEndian({0x01020304, 0x05060708, 1700000001, 1002, 77, 1003});
  // Falls back to an empty record when nothing was posted, so a missing post fails an expectation
  // instead of reading a record that is not there.
  const auto invitation = [this] {
    const auto posted = main.window().Find(kMsgMultiChatJoined);
    return posted ? std::any_cast<MultiChatInviteRecord>(posted->payload) : MultiChatInviteRecord{};
  };
  const auto member = [this] {
    const auto posted = main.window().Find(kMsgMultiChatMemberLeft);
    return posted ? std::any_cast<MultiChatMemberRecord>(posted->payload) : MultiChatMemberRecord{};
  };

  Run(StoredMessage(CMDG_STORED_MESSAGE, 21, 1650000000, inviteFields));
  EXPECT_EQ(invitation().creatorId, QStringLiteral("1002"));
  EXPECT_EQ(invitation().presentIds, QStringLiteral("1001,1002"));
  EXPECT_EQ(invitation().addedIds, QStringLiteral("1005"));
  EXPECT_EQ(invitation().chatId, 77u);
  EXPECT_EQ(invitation().time, 1650000000u);
  EXPECT_EQ(invitation().stored, 1);
  EXPECT_FALSE(main.window().Find(kMsgServerNotice));

  // Command 69: renumbered contacts appear with their current ids.
  SetOldContactIds({{1002, 2002}, {1003, 2003}});
  // Otherwise Find could return the invitation of the step before.
  main.window().Clear();
  Run(StoredMessage(CMDG_STORED_MESSAGE_OLD_IDS, 21, 1650000000, inviteFields));
  EXPECT_EQ(invitation().creatorId, QStringLiteral("2002"));
  // 1001 has no entry in the table and stays as it is.
  EXPECT_EQ(invitation().presentIds, QStringLiteral("1001,2002"));
  main.window().Clear();
  Run(StoredMessage(CMDG_STORED_MESSAGE_OLD_IDS, 23, 1650000001, memberBody));
  EXPECT_EQ(member().creatorId, 2002u);
  EXPECT_EQ(member().memberId, 2003u);
  // Taken from the enclosing message, not the 1700000001 in the body.
  EXPECT_EQ(member().time, 1650000001u);
  EXPECT_EQ(member().stored, 1);
  // The table stays set until it is replaced, so it is emptied for the steps and tests that
  // follow.
  SetOldContactIds({});

  main.window().Clear();
  Run(MissedMessage(6, 0x61, 1650000002, false, inviteFields));
  EXPECT_EQ(invitation().time, 1650000002u);
  auto ids = std::any_cast<MessageIdRecord>(main.window().Find(kMsgServerNotice)->payload);
  EXPECT_EQ(ids.messageType, 6u);
  EXPECT_EQ(ids.numberLow, 0x61u);
  EXPECT_EQ(ids.numberHigh, 0x10u);
  EXPECT_EQ(ids.chatId, 77u);

  main.window().Clear();
  // Type 6 holds the bare fields, while type 7 holds a whole packet with its header. The
  // own-message flag is set here and must reach the record.
  Run(MissedMessage(7, 0x62, 1650000003, true, WholePacket(CMDG_MULTICHAT_LEAVE, memberBody)));
  EXPECT_EQ(member().memberId, 1003u);
  EXPECT_EQ(member().stored, 1);
  EXPECT_EQ(member().ownMessage, 1);
  ids = std::any_cast<MessageIdRecord>(main.window().Find(kMsgServerNotice)->payload);
  EXPECT_EQ(ids.messageType, 7u);
  // The id is the enclosing message's 0x62, not the 0x05060708 inside the notice.
  EXPECT_EQ(ids.numberLow, 0x62u);

  // Cut short: nothing.
  main.window().Clear();
  // One byte goes missing while the inner header still states the full 36 bytes.
  auto cut = WholePacket(CMDG_MULTICHAT_LEAVE, memberBody);
  cut.pop_back();
  Run(MissedMessage(7, 0x63, 1650000004, false, cut));
  Run(StoredMessage(CMDG_STORED_MESSAGE, 21, 1650000005, BigEndian({1002, 77, 3, 1001})));
  EXPECT_TRUE(main.window().Messages().empty());
}

TEST(MultiChatRecords, StoredPathPostsWithItsOwnTimeAndFlags) {
  ScopedMainWindow main;
  main.window().AcceptRecord(kMsgMultiChatJoined);
  const auto fields = BigEndian({1002, 31, 1, 1002, 2, 1003, 1004});
  const auto invite = ParseMultiChatInvite(fields);
  ASSERT_TRUE(invite);
  // Time 1234 and both flags come from the caller; the parsed fields hold none of them.
  PostMultiChatInvite(*invite, 1234, 1, 1);
  const auto posted = main.window().WaitFor(kMsgMultiChatJoined);
  ASSERT_TRUE(posted);
  const auto record = std::any_cast<MultiChatInviteRecord>(posted->payload);
  EXPECT_EQ(record.addedIds, QStringLiteral("1003,1004"));
  EXPECT_EQ(record.time, 1234u);
  EXPECT_EQ(record.stored, 1);
  EXPECT_EQ(record.ownMessage, 1);
}

}  // namespace
