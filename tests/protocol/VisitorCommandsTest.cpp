/*
 * Tests the visitor commands in both directions: requests are read back from SendQueue as raw
 * packets, and incoming packets are dispatched so that the messages they post can be inspected in
 * a recording window. The base fixture prepares that window, the queue and the own user id; the
 * page fixture adds account databases and recorded attachments, and hands stored-message pages
 * straight to OnVisitorMessages. Posting goes through a queue, so a check that a message is absent
 * means something only after that queue is drained.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <cstring>
#include <mutex>
#include <vector>

#include "AppChannelTestSupport.h"
#include "ByteOrder.h"
#include "CommandDispatch.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "DatabaseUpdateRecord.h"
#include "InboundPacket.h"
#include "PacketBuilder.h"
#include "QueuedRequests.h"
#include "ReceivedMessage.h"
#include "RecentStatements.h"
#include "RecordingAttachments.h"
#include "RecordingWindow.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "UserDatabaseFolder.h"
#include "VisitorMessagePoster.h"
#include "VisitorMessages.h"
#include "VisitorRecords.h"
#include "VisitorRequests.h"

namespace {

// Wraps the body in one packet with a 12-byte header. The values 77 and 1001 come out again at
// offsets 4 and 8 of a relayed record, where the notice test looks for them.
InboundPacket Single(std::uint16_t command, const WireBytes& body) {
  const PacketBytes packet = BuildPacket(command, 77, 1001, body.Bytes());
  return *InboundPacket::FromPacket(packet.data(), packet.size());
}

// A host-order u32 of a posted record.
std::uint32_t HostU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Copied rather than cast, because the offset need not be aligned for the type. There is no
  // bounds check, so callers assert the record's size first.
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
std::uint16_t HostU16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

// Appends a text as its length in UTF-8 bytes, not characters, and then the bytes: 常客 is written
// as 6 and six bytes, an empty text as a bare 0. Returns the same object so that calls can be
// chained.
WireBytes& Counted(WireBytes& bytes, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return bytes.RawText(static_cast<std::uint32_t>(utf8.size()), utf8);
}

// SendQueue and OwnUserId are global, so they are set before and reset after each test; a packet
// left over from one test would otherwise be counted in the next.
class VisitorCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SendQueue.Clear();
    OwnUserId = 1001;
    auto& window = m_main.window();
    // These five messages carry a typed payload that the tests unpack with std::any_cast.
    // kMsgVisitorPacket is not among them, as its content is compared as raw bytes.
    window.AcceptRecord(kMsgVisitorDetails);
    window.AcceptRecord(kMsgVisitorStates);
    window.AcceptRecord(kMsgVisitorTyping);
    window.AcceptRecord(kMsgMessageNotDelivered);
    window.AcceptRecord(kMsgVisitorStoredMessage);
  }
  void TearDown() override {
    SendQueue.Clear();
    OwnUserId = 0;
  }
  // Draining the post queue before returning lets the caller read the window at once. Without it,
  // a count of 0 could merely mean that the message had not arrived yet.
  void Run(const InboundPacket& message) {
    DispatchCommand(message, 1);
    EXPECT_TRUE(DrainPostQueue());
  }
  CRecordingWindow& Window() { return m_main.window(); }

  ScopedMainWindow m_main;
};

// The requests are queued in call order and taken out together, so the index of a packet is the
// index of its call. The transfer's serial is read from its packet and not assumed, and the two
// remarks must then carry serial + 1 and serial + 2.
TEST_F(VisitorCommandsTest, RequestsCarryTheirFieldsAndConsecutiveSerials) {
  RequestPendingVisitors();
  TransferVisitor(1, 1002, 900001);
  SendStreamBody(900001, QString());
  SendStreamBody(900002, QStringLiteral("常客"));
  const std::uint32_t transaction = RequestVisitorMessages(3, 900001);

  const auto packets = TakeQueuedPackets();
  ASSERT_EQ(packets.size(), 5u);
  EXPECT_EQ(packets[0].size(), 12u);
  EXPECT_EQ(LoadU16BE(packets[0].data() + 2), 248);

  // The 12 header bytes and four u32 fields make 28. The first argument of TransferVisitor, 1,
  // goes last on the wire at offset 24, after the two ids.
  ASSERT_EQ(packets[1].size(), 28u);
  EXPECT_EQ(LoadU16BE(packets[1].data() + 2), 250);
  const std::uint32_t serial = LoadU32BE(packets[1].data() + 12);
  EXPECT_EQ(LoadU32BE(packets[1].data() + 16), 1002u);
  EXPECT_EQ(LoadU32BE(packets[1].data() + 20), 900001u);
  EXPECT_EQ(LoadU32BE(packets[1].data() + 24), 1u);

  // An empty remark is its length 0 and nothing after it.
  const JoinedParts empty = JoinParts({packets[2]});
  EXPECT_EQ(empty.command, CMDG_VISITOR_REMARK);
  EXPECT_EQ(empty.data, (WireBytes().U32(serial + 1).U32(900001).U32(0).Bytes()));
  const JoinedParts remark = JoinParts({packets[3]});
  // The expected body is 18 bytes: serial, visitor and length at 4 bytes each, then the 6 UTF-8
  // bytes of the remark.
  WireBytes expected;
  expected.U32(serial + 2).U32(900002);
  EXPECT_EQ(remark.data, Counted(expected, QStringLiteral("常客")).Bytes());

  ASSERT_EQ(packets[4].size(), 36u);
  EXPECT_EQ(LoadU16BE(packets[4].data() + 2), 282);
  // The returned transaction number leads the body, so a caller can match a reply to it. The page
  // number 3 is the fifth field, at packet offset 28; the 100 after it equals the number of
  // messages in the page that the paging test treats as full.
  EXPECT_EQ(std::vector<std::uint8_t>(packets[4].begin() + 12, packets[4].end()),
            (WireBytes().U32(transaction).U32(900001).U32(0).U32(0).U32(3).U32(100).Bytes()));

  // The copy of the transfer, in host order, reached the main window first.
  const auto copy = Window().WaitFor(kMsgVisitorPacket, 250);
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->bytes.size(), 28u);
  EXPECT_EQ(HostU16(copy->bytes, 0), 28);
  EXPECT_EQ(HostU16(copy->bytes, 2), 250);
  EXPECT_EQ(HostU32(copy->bytes, 8), 1001u);
  EXPECT_EQ(HostU32(copy->bytes, 12), serial);
  EXPECT_EQ(HostU32(copy->bytes, 16), 1002u);
  EXPECT_EQ(HostU32(copy->bytes, 20), 900001u);
  EXPECT_EQ(HostU32(copy->bytes, 24), 1u);
}

// Sends each notice at its full length and then one byte short. The full one must arrive with the
// same layout as the wire packet but with each field converted to host order.
TEST_F(VisitorCommandsTest, NoticesAreRelayedInHostOrderAndShortOnesDropped) {
  struct Case {
    std::uint16_t command;
    WireBytes body;
    std::vector<std::size_t> widths;  // of the fields from offset 8
  };
  // The first width in each row is the header's user id at offset 8, and the rest describe the
  // body. Command 259 needs its two u16 fields kept apart: its 0 and 1, swapped as a single u32 on
  // a little-endian host, would come out as 1 and 0.
  const std::vector<Case> cases = {
      {247, WireBytes().U32(5).U32(0), {4, 4, 4}},
      {249, WireBytes().U32(3), {4, 4}},
      {251, WireBytes().U32(9).U32(0).U32(900001), {4, 4, 4, 4}},
      {259, WireBytes().U32(1002).U32(900001).U16(0).U16(1).U32(1700000000), {4, 4, 4, 2, 2, 4}},
  };
  for (const Case& c : cases) {
    Window().Clear();
    Run(Single(c.command, c.body));
    const auto record = Window().WaitFor(kMsgVisitorPacket, c.command);
    ASSERT_TRUE(record) << c.command;
    const std::size_t size = 12 + c.body.Size();
    ASSERT_EQ(record->bytes.size(), size) << c.command;
    EXPECT_EQ(HostU16(record->bytes, 0), size);
    EXPECT_EQ(HostU16(record->bytes, 2), c.command);
    EXPECT_EQ(HostU32(record->bytes, 4), 77u);
    EXPECT_EQ(HostU32(record->bytes, 8), 1001u) << "the user id of the header";
    // Starts at the second width because the user id has been checked above. The body begins at
    // record offset 12, so the matching wire byte is at - 12.
    std::size_t at = 12;
    for (std::size_t i = 1; i < c.widths.size(); ++i) {
      const std::uint8_t* wire = c.body.Bytes().data() + at - 12;
      if (c.widths[i] == 2) {
        EXPECT_EQ(HostU16(record->bytes, at), LoadU16BE(wire)) << c.command << " at " << at;
      } else {
        EXPECT_EQ(HostU32(record->bytes, at), LoadU32BE(wire)) << c.command << " at " << at;
      }
      at += c.widths[i];
    }
    // One byte short: dropped.
    WireBytes cut;
    // The content does not matter here, only the length: 247 gets 7 bytes in place of 8, and 259
    // gets 15 in place of 16.
    cut.Zeros(c.body.Size() - 1);
    Window().Clear();
    Run(Single(c.command, cut));
    EXPECT_EQ(Window().Count(kMsgVisitorPacket), 0u) << c.command;
  }
}

// The entries have variable length, so the parser finds one only by reading the one before it in
// full. The type decides which fields follow the common part, and which alternative of details is
// filled.
TEST_F(VisitorCommandsTest, VisitorListStopsAtTypeZeroAndAtATruncatedEntry) {
  WireBytes body;
  // The count says 3, but two visitors are expected: the third entry has type 0, which outranks
  // the count.
  body.U32(0).U32(3);
  // A WeChat visitor.
  body.U32(900001).U32(10).U32(11).U32(1002).U16(1);
  Counted(body, QStringLiteral("老客户")).U32(0x7f000001);
  Counted(body, QStringLiteral("广东"));
  Counted(body, QStringLiteral("深圳"));
  Counted(body, QStringLiteral("http://127.0.0.1/a.png"));
  Counted(body, QStringLiteral("王")).U16(1).U32(1600000000);
  // An app visitor.
  body.U32(900002).U32(20).U32(21).U32(0).U16(4);
  Counted(body, QString()).U32(0);
  Counted(body, QString());
  Counted(body, QString());
  // The coordinates travel as counted text and are turned into doubles by the handler.
  Counted(body, QStringLiteral("116.5"));
  Counted(body, QStringLiteral("-39.25"));
  Counted(body, QStringLiteral("某街"));
  // Type 0 ends the list.
  body.U32(900003).U32(0).U32(0).U32(0).U16(0);
  Run(InboundPacket::FromMessage(CMDG_VISITOR_LIST, body.Bytes()));
  auto posted = Window().WaitFor(kMsgVisitorDetails);
  ASSERT_TRUE(posted);
  auto list = std::any_cast<VisitorInfoList>(posted->payload);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, 900001);
  EXPECT_EQ(list[0].remark, QStringLiteral("老客户"));
  EXPECT_EQ(list[0].last_login_city, QStringLiteral("深圳"));
  const auto& weixin = std::get<VisitorWeixinInfo>(list[0].details);
  EXPECT_EQ(weixin.avatar_url, QStringLiteral("http://127.0.0.1/a.png"));
  EXPECT_EQ(weixin.name, QStringLiteral("王"));
  EXPECT_EQ(weixin.sex, 1);
  EXPECT_EQ(weixin.subscribe_time, 1600000000u);
  const auto& app = std::get<VisitorAppInfo>(list[1].details);
  // The wire type 4 of this entry becomes phone_type 2; the number is not passed through as it
  // stands.
  EXPECT_EQ(app.phone_type, 2u);
  EXPECT_DOUBLE_EQ(app.last_login_longitude, 116.5);
  EXPECT_DOUBLE_EQ(app.last_login_latitude, -39.25);
  EXPECT_EQ(app.last_login_address, QStringLiteral("某街"));

  // The same list cut inside its second entry posts the first visitor only; a list cut in
  // the first posts nothing.
  Window().Clear();
  // The first entry ends at byte 102. Its successor's four u32 fields and u16 type take 18 more,
  // so a cut at 120 falls just before the remark length of the second visitor.
  std::vector<std::uint8_t> cut(body.Bytes().begin(), body.Bytes().begin() + 120);
  Run(InboundPacket::FromMessage(CMDG_VISITOR_LIST, cut));
  posted = Window().WaitFor(kMsgVisitorDetails);
  ASSERT_TRUE(posted);
  EXPECT_EQ(std::any_cast<VisitorInfoList>(posted->payload).size(), 1u);
  Window().Clear();
  // Byte 30 is just behind the first entry's remark length, so 9 bytes of text are announced and
  // none follow. With no complete visitor, no empty list is posted either.
  cut.resize(30);
  Run(InboundPacket::FromMessage(CMDG_VISITOR_LIST, cut));
  EXPECT_EQ(Window().Count(kMsgVisitorDetails), 0u);
}

// A state entry is six u32 fields, 24 bytes. The third has just its id, 4 bytes, so the list ends
// after two entries although the count says 3.
TEST_F(VisitorCommandsTest, VisitorStatesAndTyping) {
  WireBytes states;
  states.U32(0).U32(3).U32(900001).U32(5).U32(1).U32(2).U32(3).U32(1002);
  states.U32(900002).U32(6).U32(0).U32(1).U32(0).U32(1003).U32(900003);  // third cut off
  Run(InboundPacket::FromMessage(CMDG_VISITOR_STATES, states.Bytes()));
  const auto posted = Window().WaitFor(kMsgVisitorStates);
  ASSERT_TRUE(posted);
  const auto list = std::any_cast<VisitorStateList>(posted->payload);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].visitorId, 900001u);
  EXPECT_EQ(list[0].stateUpdateTime, 5u);
  EXPECT_EQ(list[0].sessionState, 1u);
  EXPECT_EQ(list[0].state, 2u);
  EXPECT_EQ(list[0].replyState, 3u);
  EXPECT_EQ(list[1].lastStaff, 1003u);

  WireBytes typing;
  typing.U32(900001).U32(1001);
  Counted(typing, QStringLiteral("正在输入"));
  Run(InboundPacket::FromMessage(CMDG_VISITOR_TYPING, typing.Bytes()));
  const auto typed = Window().WaitFor(kMsgVisitorTyping);
  ASSERT_TRUE(typed);
  const auto record = std::any_cast<VisitorTyping>(typed->payload);
  EXPECT_EQ(record.first, 900001u);
  EXPECT_EQ(record.second, 1001u);
  EXPECT_EQ(record.text, QStringLiteral("正在输入"));
  // A length beyond the body, or bytes that are not UTF-8: nothing.
  Window().Clear();
  // The length claims 50 bytes where 4 remain.
  Run(InboundPacket::FromMessage(CMDG_VISITOR_TYPING,
                                 WireBytes().U32(1).U32(2).U32(50).U32(0).Bytes()));
  // Here the length 2 is right, so the encoding alone is at fault: neither 0xff nor 0xfe can occur
  // in UTF-8.
  Run(InboundPacket::FromMessage(CMDG_VISITOR_TYPING,
                                 WireBytes().U32(1).U32(2).RawText(2, "\xff\xfe").Bytes()));
  EXPECT_EQ(Window().Count(kMsgVisitorTyping), 0u);
}

// Both result commands end in a 64-bit message id sent as two u32 halves, high half first. 243 has
// the visitor and then the result; 290 has the sender, the visitor, a zero and then the result.
TEST_F(VisitorCommandsTest, SendResultsRecordTheSidOrShowTheFailure) {
  // 243 result 0: only the sid record.
  Run(Single(CMDG_VISITOR_SEND_RESULT,
             WireBytes().U32(900001).U32(0).U32(0).U32(0).U32(0x11).U32(0x22)));
  const auto record = Window().WaitFor(kMsgServerNotice, kNoticeMessageId);
  ASSERT_TRUE(record);
  // The halves 0x11 and 0x22 join to 0x1100000022. Different values are used so that exchanged
  // halves would be noticed.
  EXPECT_EQ(record->value, (std::int64_t{0x11} << 32) + 0x22);
  EXPECT_EQ(Window().Count(kMsgMessageNotDelivered), 0u);

  struct Case {
    std::uint16_t command;
    WireBytes body;
    QString text;
    QString sender;
    QString receiver;
    bool endsSession;
  };
  // Result codes belong to their command: 4 gives different texts for 243 and 290. A code without
  // a text of its own, such as 9 or 2, gives the general one. The id 4294967295 must be printed as
  // unsigned; read as a signed 32-bit number it would become -1.
  const std::vector<Case> cases = {
      {243, WireBytes().U32(900001).U32(4).U32(0).U32(0).U32(0).U32(7),
       QStringLiteral("发送失败，微信用户已经取消关注。"), "1001", "900001", false},
      {243, WireBytes().U32(900001).U32(3).U32(0).U32(0).U32(0).U32(7),
       QStringLiteral("发送失败，访客被分配给其他客服。"), "1001", "900001", false},
      {243, WireBytes().U32(4294967295u).U32(9).U32(0).U32(0).U32(0).U32(7),
       QStringLiteral("发送失败。"), "1001", "4294967295", false},
      {290, WireBytes().U32(1002).U32(900002).U32(0).U32(5).U32(0).U32(7),
       QStringLiteral("发送失败，用户已被管理员列入黑名单！"), "1002", "900002", true},
      {290, WireBytes().U32(1002).U32(900002).U32(0).U32(4).U32(0).U32(7),
       QStringLiteral("发送失败，用户已取消关注！"), "1002", "900002", true},
      {290, WireBytes().U32(1002).U32(900002).U32(0).U32(2).U32(0).U32(7),
       QStringLiteral("发送失败。"), "1002", "900002", false},
  };
  for (const Case& c : cases) {
    Window().Clear();
    Run(Single(c.command, c.body));
    const auto failed = Window().WaitFor(kMsgMessageNotDelivered, 1);
    ASSERT_TRUE(failed) << c.text.toStdString();
    const auto message = std::any_cast<ReceivedMessage>(failed->payload);
    EXPECT_EQ(message.content, c.text);
    EXPECT_EQ(message.sender, c.sender);
    EXPECT_EQ(message.receivers, c.receiver);
    EXPECT_EQ(message.kind, 1);
    EXPECT_EQ(message.subKind, 12);
    EXPECT_EQ(message.messageId[0], 7);
    // Results 4 and 5 of command 290 post a visitor packet besides the failure text. The other
    // cases must not, so the count is compared in both directions.
    EXPECT_EQ(Window().Count(kMsgVisitorPacket), c.endsSession ? 1u : 0u);
  }
  // A short result packet posts nothing.
  Window().Clear();
  // Five of the six fields: the low half of the message id is missing, so neither a failure nor a
  // visitor packet may appear, although the result field itself is readable.
  Run(Single(CMDG_APP_VISITOR_SEND_RESULT, WireBytes().U32(1002).U32(900002).U32(0).U32(5).U32(0)));
  EXPECT_TRUE(Window().Messages().empty());
}

// A tag counts when it starts the text, has at least one digit and is closed right after the
// digits. Text behind the bracket is allowed, as the last case shows.
TEST(VisitorClipTags, OnlyDigitsUpToTheBracketMakeAClip) {
  const QString audio = QStringLiteral("[\\INSAUDIOID:");
  const struct {
    const char* text;
    bool clip;
  } cases[] = {{"[\\INSAUDIOID:123]", true},   {"[\\INSAUDIOID:12a3]", false},
               {"[\\INSAUDIOID:123", false},   {"[\\INSAUDIOID:]", false},
               {"x[\\INSAUDIOID:123]", false}, {"[\\INSAUDIOID:9]more", true}};
  for (const auto& c : cases)
    EXPECT_EQ(IsClipTag(QString::fromLatin1(c.text), audio), c.clip) << c.text;
}

// The tests fill this by position, so the order of the fields matters: sid, type, text,
// attachments, font length. The font itself is not given, as Page writes that many filler bytes.
struct PageMessage {
  std::uint64_t sid;
  std::uint32_t type = 1;
  QString text;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> attachments;  // kind, id
  std::uint32_t fontLength = 0;
};

// The reassembled copy of a 283 page: 16 header bytes, then the body.
std::vector<std::uint8_t> Page(std::uint32_t visitor, std::uint32_t total, std::uint32_t page,
                               const std::vector<PageMessage>& messages) {
  std::vector<std::uint8_t> bytes(16, 0);
  const auto u32 = [&bytes](std::uint32_t value) {
    // The buffer grows first and the address is taken afterwards, because resize may move the
    // bytes.
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  };
  u32(0);
  u32(visitor);
  u32(total);
  u32(page);
  u32(static_cast<std::uint32_t>(messages.size()));
  for (const PageMessage& m : messages) {
    // The sid goes lowest byte first, unlike the big-endian u32 fields around it: 1000 is written
    // as e8 03 and six zero bytes.
    for (int i = 0; i < 8; ++i)
      bytes.push_back(static_cast<std::uint8_t>(m.sid >> (8 * i)));
    u32(0);  // sub-kind
    u32(m.type);
    u32(900001);  // sender
    u32(1001);    // receiver
    u32(1700000000);
    u32(m.fontLength);
    bytes.insert(bytes.end(), m.fontLength, 0x01);
    const QByteArray text = m.text.toUtf8();
    u32(static_cast<std::uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    u32(static_cast<std::uint32_t>(m.attachments.size()));
    for (const auto& [kind, id] : m.attachments) {
      u32(kind);
      u32(id);
      u32(0);
      // The length of the three bytes that follow. One attachment therefore takes 19 bytes in all.
      u32(3);
      bytes.insert(bytes.end(), {'a', 'b', 'c'});
    }
  }
  return bytes;
}

// Calls OnVisitorMessages directly, without a packet or dispatch. The messages are posted by
// CVisitorMessagePoster, so a test must wait for it before looking at the window.
class VisitorPagesTest : public VisitorCommandsTest {
 protected:
  // Applies the page; the messages it posted.
  std::vector<ReceivedMessage> Apply(const std::vector<std::uint8_t>& page) {
    Window().Clear();
    OnVisitorMessages(page.data(), page.size());
    return Posted();
  }
  // Waits until the poster is done and what it posted reached the window; what it recorded.
  std::vector<ReceivedMessage> Posted() {
    // The order matters: the poster must finish before the queue is drained, or messages it posts
    // after the drain would be missed.
    CVisitorMessagePoster::Instance().WaitIdle();
    EXPECT_TRUE(DrainPostQueue());
    std::vector<ReceivedMessage> posted;
    for (const RecordedMessage& record : Window().Messages()) {
      if (record.message == kMsgVisitorStoredMessage) {
        posted.push_back(std::any_cast<ReceivedMessage>(record.payload));
      }
    }
    return posted;
  }

  UserDatabaseFolder m_folder;
  RecordingAttachments m_attachments;
};

// A next page is requested when the page holds 100 messages and the total is not yet reached. With
// a total of 200, page 0 leads to a request for page 1; a total of 100 is already complete.
TEST_F(VisitorPagesTest, AFullPageAsksForTheNextOneOnlyWhileMessagesRemain) {
  ASSERT_TRUE(m_folder.Ready());
  std::vector<PageMessage> full;
  for (std::uint64_t i = 0; i < 100; ++i)
    full.push_back({1000 + i, 1, QStringLiteral("m%1").arg(i), {}, 0});
  EXPECT_EQ(Apply(Page(900001, 200, 0, full)).size(), 100u);
  auto packets = TakeQueuedPackets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(LoadU16BE(packets[0].data() + 2), 282);
  EXPECT_EQ(LoadU32BE(packets[0].data() + 16), 900001u);
  EXPECT_EQ(LoadU32BE(packets[0].data() + 28), 1u);

  // The same sids are posted a second time, so posting a message does not by itself mark it as
  // known.
  EXPECT_EQ(Apply(Page(900001, 100, 0, full)).size(), 100u);
  EXPECT_TRUE(TakeQueuedPackets().empty());
  // With 99 messages the page is not full, which ends the paging even though the total of 500 is
  // far from reached.
  full.pop_back();
  EXPECT_EQ(Apply(Page(900001, 500, 2, full)).size(), 99u);
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

// Four messages cover the branches: a valid audio clip, a video tag with a bad number, a text with
// attachments of two kinds and a full font, and a text with a font of 20 bytes.
TEST_F(VisitorPagesTest, MessagesAreBuiltWithTheirAttachmentsClipsAndFont) {
  ASSERT_TRUE(m_folder.Ready());
  const QString folder = SessionPaths::UserFolder();
  const auto posted = Apply(Page(900001, 4, 0,
                                 {{1, 1, QStringLiteral("[\\INSAUDIOID:55]"), {{1, 55}}, 0},
                                  {2, 5, QStringLiteral("[\\INSVIDEOID:5x]"), {{2, 56}}, 0},
                                  {3, 1, QStringLiteral("图"), {{4, 70}, {1, 71}}, 80},
                                  {4, 1, QStringLiteral("short font"), {}, 20}}));
  ASSERT_EQ(posted.size(), 4u);
  EXPECT_EQ(posted[0].content,
            QStringLiteral("语音消息[\\INSAUDIOID:%1/recvpic/900001_55.wav]").arg(folder));
  // The video tag names no number: not a clip.
  EXPECT_EQ(posted[1].content, QStringLiteral("[\\INSVIDEOID:5x]"));
  // Attachment 70 has kind 4 and goes to pictureKinds with a path in the public folder; 71 has
  // kind 1 and goes to picturePaths with the visitor id in its name. Each must appear in its own
  // map.
  EXPECT_EQ(posted[2].pictureKinds.at(70).type, 4u);
  EXPECT_EQ(posted[2].pictureKinds.at(70).publicPath, folder + QStringLiteral("/public/70"));
  EXPECT_EQ(posted[2].picturePaths.at(71), folder + QStringLiteral("/recvpic/900001_71"));
  EXPECT_FALSE(posted[2].picturePaths.contains(70));
  for (const ReceivedMessage& message : posted) {
    EXPECT_EQ(message.notNew, 1);
    EXPECT_EQ(message.sender, QStringLiteral("900001"));
    EXPECT_EQ(message.receivers, QStringLiteral("1001"));
    ASSERT_EQ(message.font.size(), 81u);
  }
  // No font record: the default one, 宋体 at height 200.
  EXPECT_EQ(posted[0].font[12], 0x8b);
  EXPECT_EQ(posted[0].font[13], 0x5b);
  std::int32_t height = 0;
  std::memcpy(&height, posted[0].font.data() + 76, 4);
  EXPECT_EQ(height, 200);
  // The filler font is 80 bytes of 0x01, so index 79 is the last byte taken from the page.
  EXPECT_EQ(posted[2].font[79], 0x01);
  // A short font record is zero-filled, never read beyond.
  EXPECT_EQ(posted[3].font[19], 0x01);
  EXPECT_EQ(posted[3].font[20], 0x00);

  std::lock_guard lock(m_attachments.mutex);
  ASSERT_EQ(m_attachments.queued.size(), 3u);
  EXPECT_EQ(m_attachments.queued[0].firstId, 900001u);
  EXPECT_EQ(m_attachments.queued[0].secondId, 55u);
  // Attachment 70 is not recorded here. The second number after the path is 1 for the audio clip
  // alone; the attachment of the malformed video tag is treated like the plain picture.
  EXPECT_EQ(m_attachments.recorded,
            (QStringList{folder + QStringLiteral("/recvpic/900001_55|1|1|0|"),
                         folder + QStringLiteral("/recvpic/900001_56|1|0|0|"),
                         folder + QStringLiteral("/recvpic/900001_71|1|0|0|")}));
}

TEST_F(VisitorPagesTest, KnownMessagesAndBrokenPagesAreSkipped) {
  ASSERT_TRUE(m_folder.Ready());
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO message_sid_recv "
                                      "(id,sid,type,msgtype,createid,chatid,update_time) "
                                      "VALUES(NULL,4242,1,24,0,0,0)")),
            0);
  // Confirms that the inserted row is what the lookup finds, so that the skip below is due to the
  // known sid.
  ASSERT_TRUE(IsMessageSidReceived(4242));
  const auto posted = Apply(Page(900001, 2, 0,
                                 {{4242, 1, QStringLiteral("old"), {{1, 9}}, 0},
                                  {4243, 1, QStringLiteral("new"), {}, 0}}));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].content, QStringLiteral("new"));
  {
    // The block releases the lock before the cuts below are processed, since their first message
    // has an attachment to record too.
    std::lock_guard lock(m_attachments.mutex);
    EXPECT_TRUE(m_attachments.queued.empty()) << "the known message's attachment";
  }

  // Every cut of a page ends the routine at the message it falls into; nothing is read beyond:
  // only the cuts that hold the whole first message post it.
  const PageMessage first{1, 1, QStringLiteral("first"), {{1, 3}}, 80};
  const auto page = Page(900001, 2, 0, {first, {2, 1, QStringLiteral("second"), {}, 0}});
  // The size of the second message, 46 bytes: 32 fixed, 4 for the text length, 6 for the text and
  // 4 for the attachment count. The page is 226 bytes long and the first message ends at 180, so
  // the cuts of 180 to 225 bytes, 46 of them, hold it whole.
  const std::size_t wholeFirst = page.size() - Page(900001, 2, 0, {first}).size();
  Window().Clear();
  for (std::size_t size = 0; size < page.size(); ++size) {
    std::vector<std::uint8_t> cut(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(size));
    OnVisitorMessages(cut.data(), cut.size());
  }
  // Posted is used in place of Apply, which would clear the window between cuts. The results of
  // all cuts are collected together, and the same first message is expected 46 times.
  const auto fromCuts = Posted();
  EXPECT_EQ(fromCuts.size(), wholeFirst);
  for (const ReceivedMessage& message : fromCuts)
    EXPECT_EQ(message.content, QStringLiteral("first"));
  // A font length that covers the rest of the body ends the page.
  auto bad = Page(900001, 1, 0, {{9, 1, QStringLiteral("x"), {}, 0}});
  // The offset skips 16 header bytes, 20 bytes of page fields and the 28 bytes from the sid to the
  // time, and lands on the font length. Behind that field 9 bytes remain, so a font of 13 runs
  // past the end.
  StoreU32BE(bad.data() + 16 + 20 + 28, 13);
  EXPECT_TRUE(Apply(bad).empty());
}

// The first location has an empty fourth field, which is filled with 未知. The last has three fields
// and stays as it is. The plain text between them must keep its place although the message before
// it needs an address lookup.
TEST_F(VisitorPagesTest, ALocationGetsItsAddressWithoutReorderingThePage) {
  ASSERT_TRUE(m_folder.Ready());
  // No geocoder is configured: the address is unknown.
  const auto posted = Apply(Page(900001, 3, 0,
                                 {{1, 2, QStringLiteral("116.39,39.91,天安门,"), {}, 0},
                                  {2, 1, QStringLiteral("after"), {}, 0},
                                  {3, 2, QStringLiteral("1,2,3"), {}, 0}}));
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[0].content, QStringLiteral("116.39,39.91,天安门,未知"));
  EXPECT_EQ(posted[1].content, QStringLiteral("after"));
  EXPECT_EQ(posted[2].content, QStringLiteral("1,2,3"));
}

}  // namespace
