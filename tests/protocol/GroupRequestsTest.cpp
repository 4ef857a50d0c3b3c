// The requests of public groups and contact groups, byte by byte.

#include <gtest/gtest.h>

#include <QByteArray>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "CustomGroupRequests.h"
#include "GroupRequests.h"

namespace {

// Calls the group request functions and compares the packets they leave on the shared send queue
// with expected sizes, command numbers and big-endian fields. The fixture resets the queue, the
// sequence, the user number and the pending maps, because these globals outlive a test. Take
// empties the queue and expects exactly one packet, so each request has to be taken before the
// next is made. Fixed requests are read at packet offsets, with their fields from 12 on; list
// requests go through TakeMessage, which strips 16 bytes, so their offsets start at 0.
class GroupRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoginKey = 0;
    OwnUserId = 1001;
    SendQueue.Clear();
    SendQueue.ResetSequence(1);
    PendingCustomGroupAdds().clear();
    PendingCustomGroupUpdates().clear();
  }
  void TearDown() override {
    SendQueue.Clear();
    OwnUserId = 0;
  }

  // The only queued packet.
  PacketBytes Take() {
    // EXPECT is used because gtest's ASSERT macros need a void function. With nothing queued an
    // empty packet comes back, which a caller's size assertion can stop on.
    auto packets = SendQueue.TakeAll();
    EXPECT_EQ(packets.size(), 1u);
    return packets.empty() ? PacketBytes{} : packets.front();
  }
  // The data of a message sent as one part (flags 3).
  std::vector<std::uint8_t> TakeMessage(std::uint16_t command) {
    const PacketBytes part = Take();
    // The part fields at 12 and 14 exist only from 16 bytes on, so a shorter packet is given up
    // before they are read.
    if (part.size() < 16) return {};
    EXPECT_EQ(LoadU16BE(part.data() + 2), command);
    EXPECT_EQ(LoadU16BE(part.data() + 12), 3);
    // The length at 14 counts only the data behind the 16 bytes: a 20-byte body makes a 36-byte
    // packet with 20 here.
    EXPECT_EQ(LoadU16BE(part.data() + 14), part.size() - 16);
    return {part.begin() + 16, part.end()};
  }
};

// Nothing checks the range here; the bytes must reach at least offset + 4.
std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return LoadU32BE(bytes.data() + offset);
}
std::uint16_t U16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return LoadU16BE(bytes.data() + offset);
}
// The field's bytes up to its first NUL, and whether the field holds nothing after it.
QByteArray Field(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t width) {
  // The explicit length copies NULs too, so the rest of the field can be checked. "about" in 769
  // bytes has its first NUL at 5, and the remaining 764 bytes must all be NUL.
  QByteArray field(reinterpret_cast<const char*>(bytes.data() + offset),
                   static_cast<qsizetype>(width));
  const qsizetype end = field.indexOf('\0');
  EXPECT_GE(end, 0) << "field at " << offset << " has no NUL";
  EXPECT_EQ(static_cast<std::size_t>(field.mid(end).count('\0')),
            width - static_cast<std::size_t>(end))
      << "field at " << offset;
  return field.left(end);
}

}  // namespace

TEST_F(GroupRequestsTest, FixedRequestsCarryTheirFieldsAtTheirOffsets) {
  const std::uint32_t create =
      CreatePublicGroup(1, QStringLiteral("研发群"), QStringLiteral("about"));
  PacketBytes p = Take();
  // The fields fill the packet exactly: the last one starts at 79 and is 769 wide, which gives
  // 848.
  ASSERT_EQ(p.size(), 848u);
  EXPECT_EQ(LoadU16BE(p.data()), 848);
  EXPECT_EQ(LoadU16BE(p.data() + 2), 133);
  EXPECT_EQ(LoadU32BE(p.data() + 8), 1001u);
  EXPECT_EQ(U32(p, 12), create);
  EXPECT_EQ(U16(p, 16), 1);
  EXPECT_EQ(Field(p, 18, 61), QByteArray("研发群"));
  EXPECT_EQ(Field(p, 79, 769), QByteArray("about"));

  const std::uint32_t modify = ModifyGroup(10001, 2, QStringLiteral("n"), QStringLiteral("s"));
  p = Take();
  // The group number at 16 moves the later fields four bytes on from the create request, hence 852
  // instead of 848.
  ASSERT_EQ(p.size(), 852u);
  EXPECT_EQ(LoadU16BE(p.data() + 2), 136);
  EXPECT_EQ(U32(p, 12), modify);
  EXPECT_EQ(U32(p, 16), 10001u);
  EXPECT_EQ(U16(p, 20), 2);
  EXPECT_EQ(Field(p, 22, 61), QByteArray("n"));
  EXPECT_EQ(Field(p, 83, 769), QByteArray("s"));
  EXPECT_NE(create, modify);

  const std::uint32_t dismiss = DismissGroup(10001);
  p = Take();
  ASSERT_EQ(p.size(), 20u);
  EXPECT_EQ(LoadU16BE(p.data() + 2), 139);
  EXPECT_EQ(U32(p, 12), dismiss);
  EXPECT_EQ(U32(p, 16), 10001u);

  // Has to come straight after DismissGroup, since the last check of this block expects a number
  // exactly one higher.
  const std::uint32_t level = SetGroupMemberLevel(2, 10001, 1002);
  p = Take();
  ASSERT_EQ(p.size(), 28u);
  EXPECT_EQ(LoadU16BE(p.data() + 2), 148);
  EXPECT_EQ(U32(p, 12), level);
  EXPECT_EQ(U32(p, 16), 10001u);
  EXPECT_EQ(U32(p, 20), 1002u);
  EXPECT_EQ(U16(p, 24), 2);
  EXPECT_EQ(level, dismiss + 1);  // counter numbers follow each other

  // From here on the caller passes the transaction number itself, and it must appear unchanged at
  // offset 12.
  FindGroup(77, 12345, QStringLiteral("12345"));
  p = Take();
  ASSERT_EQ(p.size(), 84u);
  EXPECT_EQ(LoadU16BE(p.data() + 2), 231);
  EXPECT_EQ(U32(p, 12), 77u);
  EXPECT_EQ(U32(p, 16), 12345u);
  EXPECT_EQ(U16(p, 20), 0);
  EXPECT_EQ(Field(p, 22, 62), QByteArray("12345"));

  SendJoinGroupRequest(78, 10001, QStringLiteral("let me in"));
  p = Take();
  ASSERT_EQ(p.size(), 216u);
  EXPECT_EQ(LoadU16BE(p.data() + 2), 233);
  EXPECT_EQ(U32(p, 12), 78u);
  EXPECT_EQ(U32(p, 16), 10001u);
  // The width runs to the end of the packet, 20 + 196 = 216, so the bytes behind the text must be
  // NUL as well.
  EXPECT_EQ(Field(p, 20, 196), QByteArray("let me in"));

  AnswerGroupInvite(79, 555, 1);
  p = Take();
  ASSERT_EQ(p.size(), 24u);
  EXPECT_EQ(LoadU16BE(p.data() + 2), 235);
  EXPECT_EQ(U32(p, 12), 79u);
  EXPECT_EQ(U32(p, 16), 555u);
  EXPECT_EQ(U16(p, 20), 1);
}

TEST_F(GroupRequestsTest, TimedNumbersOfOneSecondStillDiffer) {
  const std::uint32_t first = CreatePublicGroup(0, QStringLiteral("a"), {});
  const std::uint32_t second = CreatePublicGroup(0, QStringLiteral("b"), {});
  // Two calls in a row normally fall in the same second, so a number made from the clock alone
  // would repeat.
  EXPECT_NE(first, second);
  EXPECT_EQ(SendQueue.TakeAll().size(), 2u);
}

TEST_F(GroupRequestsTest, ATextTooLongForItsFieldKeepsItsWholeLeadingCharacters) {
  // 30 three-byte characters (90 bytes) in a 61-byte field: 20 characters and the NUL fit.
  const QString name(30, QChar(0x7FA4));
  CreatePublicGroup(0, name, {});
  const PacketBytes p = Take();
  ASSERT_EQ(p.size(), 848u);
  // Field also demands a NUL, so a plain cut at 61 bytes would fail: it leaves no terminator and a
  // stray first byte of the 21st character.
  EXPECT_EQ(QString::fromUtf8(Field(p, 18, 61)), QString(20, QChar(0x7FA4)));
  // 193 ASCII bytes in the 193-byte message field: 192 of them stay.
  SendJoinGroupRequest(1, 2, QString(193, u'x'));
  // Read with 193, not 196, so that the NUL must lie in the field's own last byte and the bytes
  // after it cannot stand in for it.
  EXPECT_EQ(Field(Take(), 20, 193).size(), 192);
}

TEST_F(GroupRequestsTest, MemberListsGoInPartsAndAnEmptyListSendsNothing) {
  EXPECT_EQ(InviteToGroup(10001, {}), 0u);
  EXPECT_EQ(RemoveFromGroup(10001, {}), 0u);
  EXPECT_EQ(SendQueue.Size(), 0u);

  for (const std::uint16_t command : {142, 145}) {
    const std::uint32_t transaction = command == CMDG_GROUP_INVITE
                                          ? InviteToGroup(10001, {1002, 1003})
                                          : RemoveFromGroup(10001, {1002, 1003});
    const auto body = TakeMessage(command);
    // Transaction, group and member count take 12 bytes, and two members of four bytes each make
    // 20.
    ASSERT_EQ(body.size(), 20u) << command;
    EXPECT_EQ(U32(body, 0), transaction);
    EXPECT_EQ(U32(body, 4), 10001u);
    EXPECT_EQ(U32(body, 8), 2u);
    EXPECT_EQ(U32(body, 12), 1002u);
    EXPECT_EQ(U32(body, 16), 1003u);
  }

  // Unlike the member lists, an empty list is still sent here, as a zero time and a zero count.
  RequestPublicGroups({}, 0);
  EXPECT_EQ(TakeMessage(131), (std::vector<std::uint8_t>(8, 0)));
  RequestPublicGroups({10001, 10002}, 1700000000);
  const auto list = TakeMessage(131);
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(U32(list, 0), 1700000000u);
  EXPECT_EQ(U32(list, 4), 2u);
  EXPECT_EQ(U32(list, 8), 10001u);
  EXPECT_EQ(U32(list, 12), 10002u);
}

TEST_F(GroupRequestsTest, ASearchTextOfDigitsOnlyIsAGroupNumber) {
  // Zero stands for "not a number": letters, a space or an empty text give it, and so does
  // 99999999999, which exceeds the u32 maximum of 4294967295 and must not wrap.
  const struct {
    const char16_t* text;
    std::uint32_t number;
  } cases[] = {{u"12345", 12345}, {u"abc12", 0}, {u"12 3", 0}, {u"", 0}, {u"99999999999", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(GroupSearchNumber(QString::fromUtf16(c.text)), c.number)
        << QString::fromUtf16(c.text).toStdString();
}

TEST_F(GroupRequestsTest, ContactGroupRequestsCarryTheirGroupsAndAreRemembered) {
  ContactGroupRecord group;
  group.pc_id = 1700000123;
  group.sid = 0;
  group.name = QStringLiteral("朋友");
  group.member = QStringLiteral("1002,1003");
  group.orderid = 4;
  group.chatid = 9;
  const std::uint32_t add = AddCustomGroup(group);
  auto body = TakeMessage(98);
  const QByteArray name("朋友");
  const auto nameSize = static_cast<std::size_t>(name.size());
  // Texts here are NUL-terminated without a fixed width, so later offsets depend on the name's
  // UTF-8 length: 12 + 6 + 1 + 10 + 4 = 33. The chat number is not part of an add.
  ASSERT_EQ(body.size(), 12u + nameSize + 1 + 10 + 4);
  EXPECT_EQ(U32(body, 0), add);
  EXPECT_EQ(U32(body, 4), 1700000123u);
  EXPECT_EQ(U32(body, 8), 0u);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(body.data() + 12)), name);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(body.data() + 12 + nameSize + 1)),
            QByteArray("1002,1003"));
  EXPECT_EQ(U32(body, body.size() - 4), 4u);
  // The add is remembered under its pc_id, and sending alone must leave it unconfirmed.
  EXPECT_EQ(PendingCustomGroupAdds().at(1700000123).transactionId, add);
  EXPECT_FALSE(PendingCustomGroupAdds().at(1700000123).confirmed);

  group.sid = 31;
  ContactGroupRecord other = group;
  other.pc_id = 7;
  other.name = QStringLiteral("x");
  // An empty member list still takes its NUL, the single 1 in the size sum below.
  other.member.clear();
  const std::uint32_t update = UpdateCustomGroups({group, other});
  body = TakeMessage(100);
  EXPECT_EQ(U32(body, 0), update);
  EXPECT_EQ(U32(body, 4), 2u);
  EXPECT_EQ(U32(body, 8), 1700000123u);
  EXPECT_EQ(U32(body, 12), 31u);
  // Start of the second group: 16 + 6 + 1 + 10 + 8 = 41, where the last 8 are the order and chat
  // numbers read just before it.
  const std::size_t second = 16 + nameSize + 1 + 10 + 8;
  EXPECT_EQ(U32(body, second - 8), 4u);
  EXPECT_EQ(U32(body, second - 4), 9u);
  EXPECT_EQ(U32(body, second), 7u);
  EXPECT_EQ(body.size(), second + 8 + 2 + 1 + 8);
  // One update covers both groups, so each pc_id maps to the same transaction number.
  EXPECT_EQ(PendingCustomGroupUpdates().at(7), update);
  EXPECT_EQ(PendingCustomGroupUpdates().at(1700000123), update);

  EXPECT_EQ(UpdateCustomGroups({}), 0u);
  EXPECT_EQ(DeleteCustomGroups({}), 0u);
  EXPECT_EQ(SendQueue.Size(), 0u);
  const std::uint32_t removal = DeleteCustomGroups({group});
  body = TakeMessage(102);
  // A removal names each group by pc_id and sid only: 8 bytes of transaction and count, then 8 per
  // group.
  ASSERT_EQ(body.size(), 16u);
  EXPECT_EQ(U32(body, 0), removal);
  EXPECT_EQ(U32(body, 4), 1u);
  EXPECT_EQ(U32(body, 8), 1700000123u);
  EXPECT_EQ(U32(body, 12), 31u);

  RequestCustomGroups(86400);
  // This request is a single packet without part fields, so it is read with Take and its value
  // sits at 12.
  const PacketBytes p = Take();
  ASSERT_EQ(p.size(), 16u);
  EXPECT_EQ(LoadU16BE(p.data() + 2), 104);
  EXPECT_EQ(U32(p, 12), 86400u);
}
