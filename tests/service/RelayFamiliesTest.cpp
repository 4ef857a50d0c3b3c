// Multi-person conversations (21, 23), window shakes (45) and the notices between a user's
// devices (215, 224-226) as the stand-in service relays them.

#include <gtest/gtest.h>

#include <cstring>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "InProcessService.h"
#include "RawSession.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;
constexpr std::uint32_t kErin = 1005;

std::vector<std::uint8_t> U32s(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t value : values) {
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  }
  return bytes;
}

// count big-endian values of the body from the offset on (fewer when the body ends).
std::vector<std::uint32_t> U32sAt(const InboundPacket& message, std::size_t from,
                                  std::size_t count) {
  std::vector<std::uint32_t> values;
  for (std::size_t at = from; values.size() < count && at + 4 <= message.BodySize(); at += 4)
    values.push_back(LoadU32BE(message.Body() + at));
  return values;
}

class RelayFamiliesTest : public ::testing::Test {
 protected:
  InProcessService service;
  RawSession alice{service.LoginPort(), "alice@demo.pelquardo"};
  RawSession bob{service.LoginPort(), "bob@demo.pelquardo"};
  RawSession carol{service.LoginPort(), "carol@demo.pelquardo"};
};

TEST_F(RelayFamiliesTest, InvitationsReachEveryOtherMember) {
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn() && carol.SignedIn());
  alice.Send(CMDG_MULTICHAT_INVITE, U32s({kAlice, 7, 2, kAlice, kBob, 1, kCarol}));
  std::uint64_t previous = 0;
  for (RawSession* member : {&bob, &carol}) {
    const auto invite = member->Receive(CMDG_MULTICHAT_INVITE);
    ASSERT_TRUE(invite);
    EXPECT_EQ(U32sAt(*invite, 12, 7),
              (std::vector<std::uint32_t>{kAlice, 7, 2, kAlice, kBob, 1, kCarol}));
    std::uint64_t id = 0;
    for (int i = 7; i >= 0; --i)
      id = (id << 8) | invite->Body()[i];  // little-endian
    EXPECT_NE(id, 0u);
    if (previous != 0) {
      EXPECT_EQ(id, previous);  // one message, one id
    }
    previous = id;
    EXPECT_NEAR(LoadU32BE(invite->Body() + 8), std::time(nullptr), 5);
  }
  EXPECT_TRUE(alice.Silent(CMDG_MULTICHAT_INVITE));

  // Refused: someone else's new conversation, a sender not among the present members,
  // a body cut short.
  bob.Send(CMDG_MULTICHAT_INVITE, U32s({kAlice, 8, 2, kAlice, kBob, 0}));
  carol.Send(CMDG_MULTICHAT_INVITE, U32s({kAlice, 7, 1, kAlice, 1, kErin}));
  carol.Send(CMDG_MULTICHAT_INVITE, U32s({kAlice, 7, 3, kCarol}));
  EXPECT_TRUE(alice.Silent(CMDG_MULTICHAT_INVITE));
  EXPECT_TRUE(bob.Silent(CMDG_MULTICHAT_INVITE));

  // A member brings someone in: the creator hears of it too.
  bob.Send(CMDG_MULTICHAT_INVITE, U32s({kAlice, 7, 3, kAlice, kBob, kCarol, 1, kErin}));
  EXPECT_TRUE(alice.Receive(CMDG_MULTICHAT_INVITE));
  EXPECT_TRUE(carol.Receive(CMDG_MULTICHAT_INVITE));
}

TEST_F(RelayFamiliesTest, LeavingIsToldToEveryMember) {
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn() && carol.SignedIn());
  alice.Send(CMDG_MULTICHAT_INVITE, U32s({kAlice, 9, 1, kAlice, 2, kBob, kCarol}));
  ASSERT_TRUE(bob.Receive(CMDG_MULTICHAT_INVITE));
  ASSERT_TRUE(carol.Receive(CMDG_MULTICHAT_INVITE));

  bob.Send(CMDG_MULTICHAT_LEAVE,
           U32s({kAlice, 9, 1, kCarol}));  // only the creator may take others out
  EXPECT_TRUE(carol.Silent(CMDG_MULTICHAT_LEAVE));

  carol.Send(CMDG_MULTICHAT_LEAVE, U32s({kAlice, 9, 1, kCarol}));
  for (RawSession* member : {&alice, &bob}) {
    const auto notice = member->Receive(CMDG_MULTICHAT_LEAVE);
    ASSERT_TRUE(notice);
    ASSERT_EQ(notice->Size(), 36u);
    EXPECT_EQ(U32sAt(*notice, 12, 3), (std::vector<std::uint32_t>{kAlice, 9, kCarol}));
  }
  EXPECT_TRUE(carol.Silent(CMDG_MULTICHAT_LEAVE));

  alice.Send(CMDG_MULTICHAT_LEAVE, U32s({kAlice, 9, 1, kBob}));
  EXPECT_TRUE(bob.Receive(CMDG_MULTICHAT_LEAVE));  // the member taken out hears of it
  carol.Send(CMDG_MULTICHAT_INVITE, U32s({kAlice, 9, 1, kCarol, 0}));  // no longer a member
  EXPECT_TRUE(alice.Silent(CMDG_MULTICHAT_INVITE));
}

TEST_F(RelayFamiliesTest, ShakeArrivesWithTheTrueSender) {
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn());
  alice.Send(CMDG_WINDOW_SHAKE, U32s({kCarol, kBob}));  // claims to be carol
  const auto shake = bob.Receive(CMDG_WINDOW_SHAKE);
  ASSERT_TRUE(shake);
  EXPECT_EQ(U32sAt(*shake, 0, 2), (std::vector<std::uint32_t>{kAlice, kBob}));
}

TEST_F(RelayFamiliesTest, DeviceNoticesWaitForTheNextSignIn) {
  ASSERT_TRUE(alice.SignedIn());
  std::vector<std::uint8_t> dataLine = U32s({kAlice, kAlice, 4711, 0, 5});
  dataLine.resize(1044, 0);
  const char path[] = "C:\\Users\\alice\\Documents\\report.txt";
  std::memcpy(dataLine.data() + 20, path, sizeof path);
  alice.Send(CMDG_DATA_LINE_FILE_2, dataLine);
  const std::vector<std::uint8_t> marks = U32s({1, 8, 1, 0x11223344, 0x55667788});
  alice.Send(CMDG_READ_MARKS, marks);
  EXPECT_TRUE(alice.Silent(CMDG_DATA_LINE_FILE_2));
  alice.Logoff();

  // The sending computer signs in again: its own notices do not come back to it. A computer
  // signed in keeps the phone's notices from reaching it as well.
  RawSession computer(service.LoginPort(), "alice@demo.pelquardo");
  ASSERT_TRUE(computer.SignedIn());
  EXPECT_TRUE(computer.Silent(CMDG_DATA_LINE_FILE_2));
  EXPECT_TRUE(computer.Silent(CMDG_READ_MARKS));

  RawSession phone(service.LoginPort(), "alice@demo.pelquardo", "demo1234",
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone.SignedIn());
  const auto file = phone.Receive(CMDG_DATA_LINE_FILE_2);
  ASSERT_TRUE(file);
  ASSERT_GE(file->Size(), 44u);
  EXPECT_NE(LoadU32BE(file->Data() + 12) | LoadU32BE(file->Data() + 16), 0u);  // a sid
  EXPECT_EQ(U32sAt(*file, 8, 6), (std::vector<std::uint32_t>{kAlice, kAlice, kAlice, 4711, 0, 5}));
  EXPECT_STREQ(reinterpret_cast<const char*>(file->Data() + 44), "report.txt");
  const auto read = phone.Receive(CMDG_READ_MARKS);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::vector<std::uint8_t>(read->Body(), read->Body() + read->BodySize()), marks);
  EXPECT_TRUE(computer.Silent(CMDG_DATA_LINE_FILE_2));  // handed to the phone alone
  phone.Logoff();

  RawSession again(service.LoginPort(), "alice@demo.pelquardo", "demo1234",
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(again.SignedIn());
  EXPECT_TRUE(again.Silent(CMDG_DATA_LINE_FILE_2));  // handed over once

  // The other way: what the phone sends while no computer is signed in waits for one.
  computer.Logoff();
  again.Send(CMDG_DATA_LINE_FILE_3, dataLine);
  EXPECT_TRUE(again.Silent(CMDG_DATA_LINE_FILE_3));
  RawSession later(service.LoginPort(), "alice@demo.pelquardo");
  ASSERT_TRUE(later.SignedIn());
  const auto fromPhone = later.Receive(CMDG_DATA_LINE_FILE_3);
  ASSERT_TRUE(fromPhone);
  EXPECT_STREQ(reinterpret_cast<const char*>(fromPhone->Data() + 44), "report.txt");
}

TEST_F(RelayFamiliesTest, DeviceNoticesReachTheOtherSignedInTerminalAtOnce) {
  RawSession phone(service.LoginPort(), "alice@demo.pelquardo", "demo1234",
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(alice.SignedIn() && phone.SignedIn());
  const std::vector<std::uint8_t> marks = U32s({1, 8, 1, 0x11223344, 0x55667788});
  alice.Send(CMDG_READ_MARKS, marks);
  const auto read = phone.Receive(CMDG_READ_MARKS);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::vector<std::uint8_t>(read->Body(), read->Body() + read->BodySize()), marks);
  EXPECT_TRUE(alice.Silent(CMDG_READ_MARKS));  // not back to the sender
  phone.Logoff();

  RawSession later(service.LoginPort(), "alice@demo.pelquardo", "demo1234",
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(later.SignedIn());
  EXPECT_TRUE(later.Silent(CMDG_READ_MARKS));  // delivered, so not kept
}

}  // namespace
