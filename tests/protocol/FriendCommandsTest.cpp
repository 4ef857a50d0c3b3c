// The friend-group list, group deletion and friend list answers, parsed on the process thread
// and posted to the main window as records (message 3133).

#include <gtest/gtest.h>

#include "CommandDispatch.h"
#include "CommandNumbers.h"
#include "FriendGroupRecords.h"
#include "FriendTestSupport.h"
#include "InboundPacket.h"
#include "RecordingWindow.h"

using namespace friendtests;

namespace {

// Feeds the server's friend-group and friend messages to DispatchCommand and checks the records
// that reach the main window. Message wraps a bare body, while Single goes through a real packet;
// either result is passed to Run, which dispatches it, drains the post queue and returns what the
// window has recorded. Those records pile up within a test, so a second check needs a Clear first
// or has to allow for the earlier ones.
InboundPacket Message(std::uint16_t command, const std::vector<std::uint8_t>& body) {
  return InboundPacket::FromMessage(command, body);
}

// Builds packet number 1 with user id 0 and parses it back, so the body passes through a packet
// header. The result is dereferenced unchecked: the body must make a packet that FromPacket
// accepts.
InboundPacket Single(std::uint16_t command, const std::vector<std::uint8_t>& body) {
  const PacketBytes packet = BuildPacket(command, 1, 0, body);
  return *InboundPacket::FromPacket(packet.data(), packet.size());
}

class FriendLists : public ::testing::Test {
 protected:
  FriendLists() {
    // The payload type depends on wParam, so each lParam must be taken through the matching
    // message. What is neither a group nor a friend list is kept as raw bytes, which the deletion
    // test reads.
    main.window().Accept(kMsgFriendGroupEvent, [](RecordedMessage& r, WPARAM w, LPARAM l) {
      if (w == kFriendGroupListed) {
        r.payload = *kMsgFriendGroupListed.Take(l);
      } else if (w == kFriendsCurrent || w == kFriendsRemoved) {
        r.payload = *kMsgFriendSyncList.Take(l);
      } else {
        r.bytes = kMsgFriendGroupCopy.Take(l)->bytes;
      }
    });
  }
  std::vector<RecordedMessage> Run(const InboundPacket& message) {
    DispatchCommand(message, 1);
    EXPECT_TRUE(DrainPostQueue());
    return main.window().Messages();
  }
  ScopedMainWindow main;
};

}  // namespace

TEST_F(FriendLists, GroupListMarksDeletedGroupsAndReadsNamesToTheirZero) {
  // A deleted entry ends after id, kind and time (4 + 2 + 4 bytes). A live one adds an order and a
  // name, here six UTF-8 bytes and a zero.
  const auto posted =
      Run(Message(CMDG_FRIEND_GROUPS,
                  Cat({U32s({3, 5}), U16s({1}), U32s({100}),                    // deleted, 10 bytes
                       U32s({6}), U16s({0}), U32s({101, 2}), Text("家人", 7),   // live
                       U32s({7}), U16s({9}), U32s({102}),                       // unknown kind
                       U32s({8}), U16s({0}), U32s({103, 3}), Text("x", 1)})));  // no zero byte
  ASSERT_EQ(posted.size(), 2u);
  const auto deleted = std::any_cast<FriendGroupRecord>(posted[0].payload);
  EXPECT_EQ(deleted.groupId, 5u);
  EXPECT_EQ(deleted.reserved, kFriendGroupDeletedFlag);
  EXPECT_EQ(deleted.updateTime, 100u);
  EXPECT_EQ(posted[1].wParam, kFriendGroupListed);
  const auto group = std::any_cast<FriendGroupRecord>(posted[1].payload);
  EXPECT_EQ(group.reserved, 0u);
  EXPECT_EQ(group.groupId, 6u);
  EXPECT_EQ(group.updateTime, 101u);
  EXPECT_EQ(group.orderId, 2u);
  EXPECT_EQ(group.name, QStringLiteral("家人"));
}

TEST_F(FriendLists, GroupListWithoutEntriesPostsNothing) {
  EXPECT_TRUE(Run(Message(CMDG_FRIEND_GROUPS, U32s({0}))).empty());
  // Two bytes cannot hold the 32-bit count.
  EXPECT_TRUE(Run(Message(CMDG_FRIEND_GROUPS, {1, 2})).empty());
  // The count promises more than the body holds: the entries present are still posted.
  const auto posted =
      Run(Message(CMDG_FRIEND_GROUPS, Cat({U32s({5, 6}), U16s({0}), U32s({1, 1}), Text("a", 2)})));
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(FriendLists, FriendListPostsRemovedThenCurrentAndNothingWhenCut) {
  auto posted = Run(Message(CMDG_FRIEND_SYNC, U32s({0, 2, 11, 100, 12, 101})));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, kFriendsRemoved);
  EXPECT_EQ(std::any_cast<FriendSyncList>(posted[0].payload),
            (FriendSyncList{{11, 100, 0}, {12, 101, 0}}));

  main.window().Clear();
  // The body holds the current friends first (13, 102, 4), then the removed (14, 103), yet the
  // removed are posted first.
  posted = Run(Message(CMDG_FRIEND_SYNC, U32s({1, 13, 102, 4, 1, 14, 103})));
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].wParam, kFriendsRemoved);
  EXPECT_EQ(posted[1].wParam, kFriendsCurrent);
  EXPECT_EQ(std::any_cast<FriendSyncList>(posted[1].payload), (FriendSyncList{{13, 102, 4}}));

  main.window().Clear();
  // The second removed pair lacks its time, and even the complete entry for 13 is withheld.
  EXPECT_TRUE(Run(Message(CMDG_FRIEND_SYNC, U32s({1, 13, 102, 4, 2, 14, 103, 15}))).empty());
  // At 12 bytes an entry, 0x40000000 entries make 3 * 2^32 bytes, which is 0 in 32-bit arithmetic
  // and would seem to fit.
  EXPECT_TRUE(Run(Message(CMDG_FRIEND_SYNC, U32s({0x40000000, 1}))).empty());
  EXPECT_TRUE(Run(Message(CMDG_FRIEND_SYNC, U32s({0, 0}))).empty());
}

TEST_F(FriendLists, GroupDeletionIsRelayedOnlyOnSuccess) {
  EXPECT_TRUE(
      Run(Single(CMDG_FRIEND_GROUP_DELETE_ANSWER, U32s({7}))).empty());  // the result is missing
  EXPECT_TRUE(Run(Single(CMDG_FRIEND_GROUP_DELETE_ANSWER, U32s({7, 2, 0}))).empty());
  EXPECT_TRUE(Run(Single(CMDG_FRIEND_GROUP_DELETE_ANSWER, U32s({7, 3, 0}))).empty());
  const auto posted = Run(Single(CMDG_FRIEND_GROUP_DELETE_ANSWER, U32s({7, 0, 55})));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, kFriendGroupDeleted);
  ASSERT_EQ(posted[0].bytes.size(), 24u);
  // The copy's header takes 12 bytes, so transaction 7 is at 12, the result at 16 and the time at
  // 20.
  EXPECT_EQ(LoadU32BE(posted[0].bytes.data() + 20), 55u);
}
