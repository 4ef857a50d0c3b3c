// What a super administrator may do with the public groups of his organisation in the stand-in
// service, on requests sent raw: he is listed every group, hands over and dismisses groups he
// does not belong to; nobody else may, and no group loses its master.

#include <gtest/gtest.h>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "InProcessService.h"
#include "RawSession.h"

namespace {

constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;
constexpr std::uint32_t kGrace = 1007;
constexpr std::uint32_t kAllHands = 10001;     // master alice
constexpr std::uint32_t kPlatformTeam = 10002;  // master carol; bob and erin members

// The ids of a group list (132), in order; nothing when it does not parse to its end.
std::optional<std::vector<std::uint32_t>> ListedGroups(const InboundPacket& list) {
  const std::uint8_t* p = list.Body();
  const std::uint8_t* end = p + list.BodySize();
  auto u32 = [&]() -> std::optional<std::uint32_t> {
    if (end - p < 4) return std::nullopt;
    const std::uint32_t value = LoadU32BE(p);
    p += 4;
    return value;
  };
  auto skip = [&](std::uint64_t bytes) {
    if (static_cast<std::uint64_t>(end - p) < bytes) return false;
    p += bytes;
    return true;
  };
  std::vector<std::uint32_t> ids;
  const auto count = u32();
  if (!count) return std::nullopt;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto id = u32();
    if (!id || end - p < 6) return std::nullopt;
    const std::uint16_t state = LoadU16BE(p);
    p += 6;
    ids.push_back(*id);
    if (state == 2) continue;
    for (int text = 0; text < 2; ++text) {
      const auto length = u32();
      if (!length || !skip(*length)) return std::nullopt;
    }
    if (!skip(8)) return std::nullopt;
    for (int list = 0; list < 2; ++list) {
      const auto n = u32();
      if (!n || !skip(4ull * *n)) return std::nullopt;
    }
  }
  if (p != end) return std::nullopt;
  return ids;
}

class SuperAdminGroupsTest : public ::testing::Test {
 protected:
  // The result of a level request.
  std::uint16_t SetLevel(RawSession& who, std::uint32_t member, std::uint16_t level) {
    BodyBytes body;
    body.U32(1).U32(kPlatformTeam).U32(member).U16(level).U16(0);
    who.Send(CMDG_GROUP_SET_LEVEL, body.Get());
    const auto answer = who.Receive(CMDG_GROUP_SET_LEVEL_ANSWER);
    return answer && answer->Size() >= 22 ? LoadU16BE(answer->Data() + 20) : 0xFFFF;
  }
  std::uint16_t Dismiss(RawSession& who) {
    BodyBytes body;
    body.U32(1).U32(kPlatformTeam);
    who.Send(CMDG_GROUP_DISMISS, body.Get());
    const auto answer = who.Receive(CMDG_GROUP_DISMISS_ANSWER);
    return answer && answer->Size() >= 22 ? LoadU16BE(answer->Data() + 20) : 0xFFFF;
  }

  InProcessService service;
  RawSession alice{service.LoginPort(), "alice@demo.pelquardo"};  // the super administrator
  RawSession bob{service.LoginPort(), "bob@demo.pelquardo"};
  RawSession carol{service.LoginPort(), "carol@demo.pelquardo"};
  RawSession frank{service.LoginPort(), "frank@demo.pelquardo"};
};

}  // namespace

TEST_F(SuperAdminGroupsTest, TheSuperAdministratorManagesGroupsHeIsNoMemberOf) {
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn() && carol.SignedIn() && frank.SignedIn());
  // Alice belongs to All hands only, but is listed both; frank, a member of All hands, only
  // that.
  BodyBytes request;
  request.U32(0).U32(0);
  for (RawSession* who : {&alice, &frank}) who->Send(CMDG_PUBLIC_GROUPS_REQUEST, request.Get());
  const auto all = alice.Receive(CMDG_PUBLIC_GROUPS);
  ASSERT_TRUE(all);
  EXPECT_EQ(ListedGroups(*all), (std::vector<std::uint32_t>{kAllHands, kPlatformTeam}));
  const auto own = frank.Receive(CMDG_PUBLIC_GROUPS);
  ASSERT_TRUE(own);
  EXPECT_EQ(ListedGroups(*own), std::vector<std::uint32_t>{kAllHands});

  // Rights: an ordinary member and an outsider may not hand the group over.
  EXPECT_EQ(SetLevel(bob, kBob, 1), 1);
  EXPECT_EQ(SetLevel(frank, kBob, 1), 1);
  // Nobody moves the master out of his place but by a hand-over, nor hands the group to a
  // person who is not a member (a stale member list).
  EXPECT_EQ(SetLevel(alice, kCarol, 3), 2);
  EXPECT_EQ(SetLevel(carol, kCarol, 3), 2);
  EXPECT_EQ(SetLevel(alice, kGrace, 1), 2);
  // The super administrator hands it to bob: every member is told.
  EXPECT_EQ(SetLevel(alice, kBob, 1), 0);
  for (RawSession* member : {&bob, &carol}) {
    const auto promoted = member->Receive(CMDG_GROUP_LEVEL_CHANGED);
    ASSERT_TRUE(promoted);
    EXPECT_EQ(LoadU32BE(promoted->Data() + 20), kBob);
    EXPECT_EQ(LoadU16BE(promoted->Data() + 24), 1);
  }
  EXPECT_EQ(SetLevel(carol, kBob, 3), 1);  // carol is no longer the master

  EXPECT_EQ(Dismiss(frank), 1);
  EXPECT_EQ(Dismiss(alice), 0);
  ASSERT_TRUE(bob.Receive(CMDG_GROUP_DISMISSED));
}
