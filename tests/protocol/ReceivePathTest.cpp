/*
 * Builds packets in memory and hands them to a receive thread's OnPacket as if they had arrived by
 * datagram, so no socket is read. Each outcome shows in up to three places: the acknowledgements
 * the thread gives, the packets left on the shared RecvQueue, and the last accepted number. The
 * numbering rule is also checked by itself through DecideReceive. Later tests read the session
 * log, where refused datagrams are summed up over time by a clock the test moves.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <vector>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "FakeClock.h"
#include "PacketBuilder.h"
#include "ReceiveNumbering.h"
#include "RecordingWindow.h"
#include "RecvThread.h"
#include "SessionLog.h"
#include "SocketIo.h"

namespace {

// Replaces the sending of acknowledgements with a list, so tests can check which packets were
// acknowledged and in what order. The using line makes LogHeldBackRefusals callable from a test.
class CAckRecordingRecvThread : public CRecvThread {
 public:
  using CRecvThread::LogHeldBackRefusals;
  std::vector<std::uint32_t> acks;  // mSeqNum of each acknowledged packet

 protected:
  void SendAck(const SMessagePacket& header, const sockaddr_in*) override {
    acks.push_back(header.mSeqNum);
  }
};

class ReceivePath : public ::testing::Test {
 protected:
  void SetUp() override {
    // The queue outlives each fixture, so it is emptied before and after a test to keep leftovers
    // out of the counts.
    RecvQueue.Clear();
    ServerTable table;
    // Port 5000 is also Feed's default sender port, so packets pass the sender check unless a test
    // names another port.
    table.login = ServerEndpoint{INADDR_LOOPBACK, 5000};
    thread.Communicate()->SetServers(table);
  }
  void TearDown() override { RecvQueue.Clear(); }

  // A failed ASSERT here leaves only Feed, not the calling test: an undecodable packet is reported
  // and never reaches the thread.
  void Feed(const PacketBytes& packet, std::uint16_t port = 5000) {
    const auto header = DecodePacket(packet.data(), packet.size());
    ASSERT_TRUE(header);
    const sockaddr_in from = LoopbackAddress(port);
    thread.OnPacket(packet.data(), *header, &from);
  }
  void FeedData(std::uint32_t seq, std::uint16_t command = 15) {
    const std::uint8_t body[4] = {0, 0, 0, 1};
    Feed(BuildPacket(command, seq, 0, body));
  }
  // Empties the queue while reading it, so a check of RecvQueue.Size() has to come before this
  // call.
  std::vector<std::uint16_t> QueuedCommands() {
    std::vector<std::uint16_t> commands;
    while (auto packet = RecvQueue.TakeFront())
      commands.push_back(packet->Command());
    return commands;
  }

  // A new fixture is made for each test, so the recorded acknowledgements and the last accepted
  // number start afresh.
  CAckRecordingRecvThread thread;
};

}  // namespace

TEST_F(ReceivePath, DuplicatesAreAcknowledgedAgainButQueuedOnce) {
  FeedData(1);
  FeedData(1);
  EXPECT_EQ(thread.acks, (std::vector<std::uint32_t>{1, 1}));
  EXPECT_EQ(RecvQueue.Size(), 1u);
  EXPECT_EQ(thread.LastAcceptedSeq(), 1u);
}

// A packet is acknowledged only when it is kept or was kept before: one ahead of a missing
// packet is dropped without an acknowledgement, so the server sends it again.
TEST(ReceiveNumbering, AcknowledgedExactlyWhenKeptNowOrBefore) {
  struct Case {
    const char* what;
    std::uint16_t command;
    std::uint32_t number;
    std::uint32_t last;
    ReceiveDecision decision;
  };
  // The three flags are acknowledge, keep and advance, in that order.
  const ReceiveDecision accept{true, true, true};
  const ReceiveDecision repeat{true, false, false};
  const ReceiveDecision ahead{false, false, false};
  // With 7 as the last number, 8 is accepted, 9 is ahead, and 7, 3 and 0 are repeats. The row with
  // 0xFFFFFFFF pins down a plain unsigned comparison: taken as a signed distance it would lie
  // behind 7 and pass for a repeat. The login reply is kept whatever its number and leaves the
  // count alone.
  const Case cases[] = {
      {"the first after the sign-in", 15, 1, 0, accept},
      {"the next", 10, 8, 7, accept},
      {"the first after the sign-in numbered 2", 15, 2, 0, ahead},
      {"one after a missing one", 10, 9, 7, ahead},
      {"far ahead", 10, 1000, 7, ahead},
      {"the last again", 15, 7, 7, repeat},
      {"an older one again", 15, 3, 7, repeat},
      {"number 0", 15, 0, 7, repeat},
      {"an acknowledgement", CMDG_ACK, 9, 7, {false, true, false}},
      {"an acknowledgement with a message number",
       CMDG_ACK_WITH_NUMBER,
       9,
       7,
       {false, true, false}},
      {"the login reply", CMDG_LOGIN_REPLY, 99, 7, {true, true, false}},
      {"the log-off notice as the next", CMDG_LOGOFF, 8, 7, accept},
      {"the log-off notice again", CMDG_LOGOFF, 7, 7, repeat},
      {"the log-off notice numbered 0", CMDG_LOGOFF, 0, 7, repeat},
      {"the log-off notice ahead", CMDG_LOGOFF, 9, 7, ahead},
      {"the log-off notice far ahead", CMDG_LOGOFF, 0xFFFFFFFF, 7, ahead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReceiveDecision decision = DecideReceive(c.command, c.number, c.last);
    EXPECT_EQ(decision.acknowledge, c.decision.acknowledge);
    EXPECT_EQ(decision.keep, c.decision.keep);
    EXPECT_EQ(decision.advance, c.decision.advance);
  }
}

// Packet 3 is refused while 2 is missing and accepted when fed again after it, so the
// acknowledgements read 1, 2, 3 with no gap or repeat.
TEST_F(ReceivePath, PacketsAheadOfTheNextAreDroppedUnacknowledged) {
  FeedData(2);  // the first packet after sign-in must be 1
  EXPECT_EQ(RecvQueue.Size(), 0u);
  FeedData(1);
  FeedData(3);
  FeedData(2);
  FeedData(3);
  EXPECT_EQ(thread.acks, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(RecvQueue.Size(), 3u);
  EXPECT_EQ(thread.LastAcceptedSeq(), 3u);
}

TEST_F(ReceivePath, DatagramsFromAnotherAddressAreDropped) {
  FeedData(1);
  const std::uint8_t reason[4] = {0, 0, 0, 6};
  // Number 0 would count as a repeat and be acknowledged if the sender were not checked first, so
  // the single acknowledgement shows that the address decides before the numbering.
  Feed(BuildPacket(CMDG_LOGOFF, 0, 0, reason), 5001);  // a forged log-off notice
  // Number 2 is the very next one expected, which leaves the sender's port as the only ground for
  // dropping it.
  Feed(BuildPacket(CMDG_PRESENCE, 2, 0), 5001);
  EXPECT_EQ(thread.acks.size(), 1u);
  EXPECT_EQ(QueuedCommands(), (std::vector<std::uint16_t>{15}));
  EXPECT_EQ(thread.LastAcceptedSeq(), 1u);
}

// The acknowledgement numbered 7 does not move the count, so 1 is still the next number
// afterwards. Log-off notice 0 is a repeat because the last accepted number is still 0.
TEST_F(ReceivePath, AcknowledgementsAreOutsideTheNumberingAndTheLogOffNoticeInIt) {
  Feed(BuildPacket(CMDG_ACK, 7, 0));  // an acknowledgement: not acknowledged, queued
  const std::uint8_t reason[4] = {0, 0, 0, 7};
  Feed(BuildPacket(CMDG_LOGOFF, 99, 0, reason));  // ahead of the next number: dropped
  Feed(BuildPacket(CMDG_LOGOFF, 0, 0, reason));   // a repeat: acknowledged again, dropped
  FeedData(1);
  Feed(BuildPacket(CMDG_LOGOFF, 2, 0, reason));  // the next number: acknowledged, queued
  EXPECT_EQ(thread.acks, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(QueuedCommands(), (std::vector<std::uint16_t>{0, 15, 5}));
  EXPECT_EQ(thread.LastAcceptedSeq(), 2u);
}

// Every kind of server packet names the signed-in user in its header; one that names another
// is dropped unacknowledged without touching the numbering, and counted.
TEST_F(ReceivePath, PacketsForAnotherUserAreDroppedAndCounted) {
  ScopedSessionLog log;
  OwnUserId = 1002;
  const std::uint8_t body[4] = {0, 0, 0, 1};
  const std::uint8_t reason[4] = {0, 0, 0, 7};
  Feed(BuildPacket(CMDG_PRESENCE, 1, 1002, body));
  // The refused packets that carry number 2 must not use it up: the last packet, with the same
  // number and the right user, is still accepted. User 0 also counts as another user here.
  Feed(BuildPacket(CMDG_PRESENCE, 2, 1003, body));
  Feed(BuildPacket(CMDG_LOGOFF, 2, 0, reason));
  Feed(BuildPacket(CMDG_ACK, 9, 1001));
  for (const PacketBytes& part : BuildParts(CMDG_CHAT, std::vector<std::uint8_t>(10, 1), 2, 0, 7))
    Feed(part);
  Feed(BuildPacket(CMDG_PRESENCE, 2, 1002, body));
  // Put back before the checks, because the other tests feed packets that name user 0.
  OwnUserId = 0;
  EXPECT_EQ(thread.acks, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(QueuedCommands(), (std::vector<std::uint16_t>{15, 15}));
  EXPECT_EQ(thread.LastAcceptedSeq(), 2u);
  EXPECT_EQ(thread.ForeignUserPackets(), 4u);
  EXPECT_EQ(thread.ReceivedPackets(), 2u);
  EXPECT_TRUE(
      log.Text().contains(QStringLiteral("packet for another user dropped, cmd:15,user:1003")))
      << log.Text().toStdString();
}

// The first two fields are the high and low halves of a 64-bit number: 1 and 2 give 4294967298.
// The short packet is neither queued nor announced, and neither packet is acknowledged.
TEST_F(ReceivePath, AckWithMessageNumberIsRecordedAndQueued) {
  ScopedMainWindow main;
  std::uint8_t body[12] = {};
  StoreU32BE(body, 0x00000001);
  StoreU32BE(body + 4, 0x00000002);
  StoreU32BE(body + 8, 1700000000);
  Feed(BuildPacket(CMDG_ACK_WITH_NUMBER, 5, 0, body));
  Feed(BuildPacket(CMDG_ACK_WITH_NUMBER, 6, 0, std::span(body, 4)));  // too short for its fields
  EXPECT_TRUE(thread.acks.empty());
  EXPECT_EQ(QueuedCommands(), (std::vector<std::uint16_t>{208}));
  const auto notice = main.window().WaitFor(kMsgServerNotice, kNoticeDatabaseUpdate);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->value, (std::int64_t{1} << 32) + 2);
  EXPECT_EQ(main.window().Count(kMsgServerNotice), 1u);
}

TEST_F(ReceivePath, PartsAreReassembledIntoOneMessage) {
  std::vector<std::uint8_t> body(3000);
  for (std::size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<std::uint8_t>(i);
  const auto parts = BuildParts(CMDG_CONTACT_LIST, body, 1, 0, 0);
  ASSERT_EQ(parts.size(), 3u);
  for (const auto& part : parts)
    Feed(part);
  // Each part has its own number, 1 to 3, and is acknowledged separately, though only one message
  // reaches the queue.
  EXPECT_EQ(thread.acks.size(), 3u);
  auto message = RecvQueue.TakeFront();
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->IsReassembled());
  EXPECT_EQ(message->Command(), CMDG_CONTACT_LIST);
  // In a reassembled message this field holds a size instead of a packet number: 16 header bytes
  // plus 3000 of data, 3016.
  EXPECT_EQ(message->SeqNum(), 16u + 3000u);
  EXPECT_EQ(std::vector<std::uint8_t>(message->Body(), message->Body() + message->BodySize()),
            body);
  EXPECT_FALSE(RecvQueue.TakeFront());
}

TEST(ReceivePathLog, AnAcknowledgementThatCannotBeSentLogsTheServersNumberOnly) {
  ScopedSessionLog log;
  constexpr std::uint32_t kKey = 0x3C3C0F0F;
  LoginKey = kKey;
  // The plain class is used here because the real SendAck has to run and fail for its error line
  // to be logged.
  CRecvThread thread;  // its session socket is not open: every send fails
  ServerTable table;
  table.login = ServerEndpoint{INADDR_LOOPBACK, 5000};
  thread.Communicate()->SetServers(table);
  const std::uint8_t body[4] = {0, 0, 0, 1};
  for (std::uint32_t seq = 1; seq <= 3; ++seq) {
    const PacketBytes packet = BuildPacket(15, seq, 0, body);
    const auto header = DecodePacket(packet.data(), packet.size());
    ASSERT_TRUE(header);
    const sockaddr_in from = LoopbackAddress(5000);
    thread.OnPacket(packet.data(), *header, &from);
  }
  // No fixture cleans up for this test, so the shared queue and key are reset by hand.
  RecvQueue.Clear();
  LoginKey = 0;
  const QString text = log.Text();
  EXPECT_TRUE(text.contains(QStringLiteral("Send cmds_none error"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral(",seq:1\r\n"))) << text.toStdString();
  EXPECT_EQ(log.NumbersRevealing(kKey), std::vector<std::uint32_t>{}) << text.toStdString();
}

// Each kind of refusal has its own count of held-back lines. The first of 1000 is logged and 999
// are held.
TEST_F(ReceivePath, AFloodOfRefusedDatagramsCostsALineASecondPerKind) {
  ScopedSessionLog log;
  CFakeClock clock;
  const std::uint8_t body[4] = {0, 0, 0, 1};
  const PacketBytes foreign = BuildPacket(15, 1, 0, body);
  const PacketBytes shortNumber = BuildPacket(208, 1, 0, body);  // 16 of its 24 bytes
  for (int i = 0; i < 1000; ++i) {
    Feed(foreign, 5001);
    Feed(shortNumber);
  }
  const QString foreignLine = QStringLiteral("datagram from a foreign address dropped, cmd:15");
  const QString shortLine = QStringLiteral("ack with message number too short");
  EXPECT_EQ(log.Text().count(foreignLine), 1);
  EXPECT_EQ(log.Text().count(shortLine), 1);

  // At 999 ms another foreign datagram is held, making 1000. One millisecond later the next is
  // logged and carries that count, which then starts again from zero.
  clock.Advance(999);
  Feed(foreign, 5001);
  EXPECT_EQ(log.Text().count(foreignLine), 1);
  clock.Advance(1);
  Feed(foreign, 5001);
  EXPECT_TRUE(log.Text().contains(foreignLine + QStringLiteral(" (and 1000 more not logged)\r\n")))
      << log.Text().toStdString();
  for (int i = 0; i < 5; ++i)
    Feed(foreign, 5001);
  // Writes out what is still held for each kind: the 5 foreign datagrams just fed and the 999
  // short ones from the flood.
  thread.LogHeldBackRefusals();  // the reading ends
  const QString text = log.Text();
  EXPECT_TRUE(
      text.contains(QStringLiteral("5 more not logged: ") + foreignLine + QStringLiteral("\r\n")))
      << text.toStdString();
  EXPECT_TRUE(
      text.contains(QStringLiteral("999 more not logged: ") + shortLine + QStringLiteral("\r\n")))
      << text.toStdString();
  // Two first lines, one with the count of 1000, and two closing lines make five.
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), 5);
}
