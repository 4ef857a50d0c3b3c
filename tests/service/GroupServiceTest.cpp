// Contact groups and public groups as the stand-in service keeps them, and the rights it
// checks on requests sent raw.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BodyBytes.h"
#include "BodyTexts.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "InProcessService.h"
#include "RawSession.h"

namespace {

// Drives contact groups and public groups through three users signed in to one service, with alice
// creating every public group. Bodies of fixed size are laid out by packet offset with Fixed,
// those with a variable tail field by field with BodyBytes. Answers are read by offset, except the
// group list, whose entries vary in length and are walked by ListedMembers. The public group tests
// start from Create, and some go on with InviteBob, which also takes the answers and notices it
// checks so that they do not stand in front of later ones.
constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;

// A fixed-size request body (the packet minus its 12-byte header) with u32 / u16 fields at
// packet offsets and texts in fields.
struct Fixed {
  // The body starts as zeros, so a field that a test does not set is sent as 0. Fixed(24) gives 12
  // bytes; packetSize has to be at least 12, or the subtraction wraps.
  explicit Fixed(std::size_t packetSize) : body(packetSize - 12, 0) {}
  // The offset is the one in the packet, as U32At reads it, so 12 writes the body's first byte. It
  // is not checked: the field has to lie between 12 and the packet size.
  Fixed& U32(std::size_t offset, std::uint32_t value) {
    StoreU32BE(body.data() + offset - 12, value);
    return *this;
  }
  Fixed& U16(std::size_t offset, std::uint16_t value) {
    StoreU16BE(body.data() + offset - 12, value);
    return *this;
  }
  // No terminator is copied. The zeros already in the body end the text, provided it is shorter
  // than its field.
  Fixed& Text(std::size_t offset, const std::string& text) {
    std::memcpy(body.data() + offset - 12, text.data(), text.size());
    return *this;
  }
  std::vector<std::uint8_t> body;
};

std::uint32_t U32At(const InboundPacket& packet, std::size_t offset) {
  return offset + 4 <= packet.Size() ? LoadU32BE(packet.Data() + offset) : 0xFFFFFFFF;
}
std::uint16_t U16At(const InboundPacket& packet, std::size_t offset) {
  return offset + 2 <= packet.Size() ? LoadU16BE(packet.Data() + offset) : 0xFFFF;
}
std::string TextAt(const InboundPacket& packet, std::size_t offset) {
  return offset < packet.Size() ? std::string(reinterpret_cast<const char*>(packet.Data() + offset))
                                : std::string();
}

// The member ids of one group in a group list (132), or nothing when the list does not name
// it or does not parse to its end.
std::optional<std::vector<std::uint32_t>> ListedMembers(const InboundPacket& list,
                                                        std::uint32_t sid) {
  const std::uint8_t* p = list.Body();
  const std::uint8_t* end = p + list.BodySize();
  bool broken = false;
  // Once broken, p no longer moves, so end - p never turns negative and the later reads fail on
  // the flag.
  auto skip = [&](std::size_t bytes) {
    broken = broken || static_cast<std::size_t>(end - p) < bytes;
    if (!broken) p += bytes;
  };
  auto u32 = [&]() -> std::uint32_t {
    if (broken || end - p < 4) {
      broken = true;
      return 0;
    }
    const std::uint32_t value = LoadU32BE(p);
    p += 4;
    return value;
  };
  std::optional<std::vector<std::uint32_t>> found;
  for (std::uint32_t entries = u32(); entries > 0 && !broken; --entries) {
    const std::uint32_t id = u32();
    // The state is looked at without moving; the skip after it passes the state and the time
    // together and marks a cut entry as broken.
    const std::uint16_t state = end - p >= 2 ? LoadU16BE(p) : 0;
    skip(2 + 4);                   // state, time
    if (state == 2) continue;      // dismissed: nothing follows
    skip(u32());                   // name
    skip(u32());                   // synopsis
    skip(2 + 2 + 4);               // validation type, reserved, master
    // Widened before the multiplication: a count of 0x40000001 times four would wrap to 4 in 32
    // bits and pass as a short list.
    skip(4 * std::size_t{u32()});  // administrators
    const std::uint32_t count = u32();
    // Compared with the bytes left before the vector is sized, so a false count cannot demand a
    // huge allocation. With 8 bytes left, a count of 3 ends the loop.
    if (count > static_cast<std::size_t>(end - p) / 4) break;
    std::vector<std::uint32_t> members(count);
    for (auto& member : members)
      member = u32();
    if (id == sid) found = members;
  }
  if (broken || p != end) return std::nullopt;  // a count beyond the body stops short of it
  return found;
}

class GroupServiceTest : public ::testing::Test {
 protected:
  // Alice creates a group with a validation type; its server id.
  std::uint32_t Create(std::uint16_t validateType, const std::string& name = "研发群") {
    // Transaction 4242 is echoed at offset 12 of the answer. The name has the 61 bytes from 18 up
    // to the next text at 79.
    alice.Send(CMDG_GROUP_CREATE,
               Fixed(848).U32(12, 4242).U16(16, validateType).Text(18, name).Text(79, "s").body);
    const auto answer = alice.Receive(CMDG_GROUP_CREATE_ANSWER);
    EXPECT_TRUE(answer);
    // ASSERT macros need a function returning void, so a missing answer is recorded by the EXPECT
    // and left here with 0 as the id.
    if (!answer) return 0;
    EXPECT_EQ(U32At(*answer, 12), 4242u);
    EXPECT_EQ(U16At(*answer, 20), 0);
    EXPECT_NE(U32At(*answer, 24), 0u);
    return U32At(*answer, 16);
  }
  // Alice invites bob, who accepts; true when bob is then a member on both sides.
  void InviteBob(std::uint32_t sid) {
    BodyBytes invite;
    invite.U32(7).U32(sid).U32(1).U32(kBob);
    alice.Send(CMDG_GROUP_INVITE, invite.Get());
    const auto answer = alice.Receive(CMDG_GROUP_INVITE_ANSWER);
    ASSERT_TRUE(answer);
    EXPECT_EQ(U32At(*answer, 20), sid);
    EXPECT_EQ(U16At(*answer, 24), 0);
    const auto invitation = bob.Receive(CMDG_GROUP_INVITATION);
    ASSERT_TRUE(invitation);
    ASSERT_EQ(invitation->Size(), 1124u);
    EXPECT_EQ(U32At(*invitation, 24), sid);
    EXPECT_EQ(U32At(*invitation, 28), kBob);
    EXPECT_EQ(U32At(*invitation, 32), kAlice);
    EXPECT_EQ(TextAt(*invitation, 36), "Alice Archer");
    // This is Create's default name, so the helper fits groups made without a name of their own.
    EXPECT_EQ(TextAt(*invitation, 293), "研发群");
    // For an invitation the word at 16 is the group's id; when a join request is answered, this
    // same command carries the request id there. 0 at offset 20 accepts.
    bob.Send(CMDG_GROUP_VERIFY_REPLY, Fixed(24).U32(12, 8).U32(16, sid).U16(20, 0).body);
    const auto result = bob.Receive(CMDG_GROUP_VERIFY_REPLY_ANSWER);
    ASSERT_TRUE(result);
    EXPECT_EQ(U16At(*result, 26), 1);
    // Taking alice's notice here matters to later steps: the next one she receives is then about
    // the next member to join. Body offset 12 is packet offset 24.
    const auto joined = alice.Receive(CMDG_GROUP_MEMBERS_ADDED);
    ASSERT_TRUE(joined);
    EXPECT_EQ(LoadU32BE(joined->Body() + 12), sid);
    EXPECT_EQ(LoadU32BE(joined->Body() + 16), 1u);
    EXPECT_EQ(LoadU32BE(joined->Body() + 20), kBob);
    const auto list = bob.Receive(CMDG_PUBLIC_GROUPS);
    ASSERT_TRUE(list);
    EXPECT_EQ(ListedMembers(*list, sid), (std::vector<std::uint32_t>{kAlice, kBob}));
  }

  // Members are built in this order and destroyed in reverse: the service exists before the
  // sessions ask for its port, and outlives them.
  InProcessService service;
  RawSession alice{service.LoginPort(), "alice@demo.pelquardo"};
  RawSession bob{service.LoginPort(), "bob@demo.pelquardo"};
  RawSession carol{service.LoginPort(), "carol@demo.pelquardo"};
};

}  // namespace

TEST_F(GroupServiceTest, AGroupIsCreatedAndAnInvitedMemberJoins) {
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn() && carol.SignedIn());
  const std::uint32_t sid = Create(1);
  EXPECT_GE(sid, 10000u);
  InviteBob(sid);
  // The invitation is used up: answering it again finds nothing.
  bob.Send(CMDG_GROUP_VERIFY_REPLY, Fixed(24).U32(12, 9).U32(16, sid).U16(20, 0).body);
  const auto again = bob.Receive(CMDG_GROUP_VERIFY_REPLY_ANSWER);
  ASSERT_TRUE(again);
  EXPECT_EQ(U16At(*again, 26), 5);
  // Bob's whole list names the group with both members.
  BodyBytes request;
  request.U32(0).U32(0);
  bob.Send(CMDG_PUBLIC_GROUPS_REQUEST, request.Get());
  const auto list = bob.Receive(CMDG_PUBLIC_GROUPS);
  ASSERT_TRUE(list);
  EXPECT_EQ(ListedMembers(*list, sid), (std::vector<std::uint32_t>{kAlice, kBob}));
}

TEST_F(GroupServiceTest, RightsBearingRequestsOfOrdinaryMembersAreRefused) {
  const std::uint32_t sid = Create(0);
  InviteBob(sid);
  // Carol joins at once (validation type 0).
  carol.Send(CMDG_GROUP_JOIN, Fixed(216).U32(12, 1).U32(16, sid).body);
  const auto joinAnswer = carol.Receive(CMDG_GROUP_JOIN_ANSWER);
  ASSERT_TRUE(joinAnswer);
  EXPECT_EQ(U16At(*joinAnswer, 24), 0);
  ASSERT_TRUE(alice.Receive(CMDG_GROUP_MEMBERS_ADDED));
  ASSERT_TRUE(bob.Receive(CMDG_GROUP_MEMBERS_ADDED));

  struct Case {
    std::uint16_t command, answer;
    std::vector<std::uint8_t> body;
  };
  BodyBytes invite, remove;
  invite.U32(2).U32(sid).U32(1).U32(1005);
  remove.U32(3).U32(sid).U32(1).U32(kCarol);
  const Case cases[] = {
      {136, 137, Fixed(852).U32(12, 1).U32(16, sid).Text(22, "mine").body},
      {139, 140, Fixed(20).U32(12, 1).U32(16, sid).body},
      {142, 143, invite.Get()},
      {145, 146, remove.Get()},
      {148, 149, Fixed(28).U32(12, 1).U32(16, sid).U32(20, kBob).U16(24, 1).body},
  };
  for (const Case& c : cases) {
    bob.Send(c.command, c.body);
    const auto answer = bob.Receive(c.answer);
    ASSERT_TRUE(answer) << c.command;
    // The invite answer, 143, has the group's id at 20 and its result four bytes further on; the
    // others hold the result at 20. 1 means the sender lacks the right.
    EXPECT_EQ(U16At(*answer, c.answer == 143 ? 24 : 20), 1) << c.command;
  }
  // The refusals must also have had no effect: carol, a member, would be told of any of these
  // changes.
  EXPECT_TRUE(carol.Silent(CMDG_GROUP_CHANGED) && carol.Silent(CMDG_GROUP_DISMISSED) &&
              carol.Silent(CMDG_GROUP_MEMBERS_REMOVED) && carol.Silent(CMDG_GROUP_LEVEL_CHANGED));
  // The master names bob administrator: now bob may remove carol, and everybody hears it.
  alice.Send(CMDG_GROUP_SET_LEVEL, Fixed(28).U32(12, 1).U32(16, sid).U32(20, kBob).U16(24, 2).body);
  ASSERT_TRUE(alice.Receive(CMDG_GROUP_SET_LEVEL_ANSWER));
  for (RawSession* member : {&alice, &bob, &carol}) {
    const auto level = member->Receive(CMDG_GROUP_LEVEL_CHANGED);
    ASSERT_TRUE(level);
    EXPECT_EQ(U32At(*level, 20), kBob);
    EXPECT_EQ(U16At(*level, 24), 2);
  }
  // The same bytes that were refused with 1 above; bob's new level is what has changed.
  bob.Send(CMDG_GROUP_REMOVE, remove.Get());
  const auto removed = bob.Receive(CMDG_GROUP_REMOVE_ANSWER);
  ASSERT_TRUE(removed);
  EXPECT_EQ(U16At(*removed, 20), 0);
  // Carol is told of her own removal, though she is no longer a member and hears nothing of the
  // dismissal that follows.
  for (RawSession* member : {&alice, &bob, &carol}) {
    const auto notice = member->Receive(CMDG_GROUP_MEMBERS_REMOVED);
    ASSERT_TRUE(notice);
    EXPECT_EQ(LoadU32BE(notice->Body() + 12), kCarol);
  }
  // An administrator does not dismiss; the master does, and the members hear it.
  bob.Send(CMDG_GROUP_DISMISS, Fixed(20).U32(12, 1).U32(16, sid).body);
  EXPECT_EQ(U16At(*bob.Receive(CMDG_GROUP_DISMISS_ANSWER), 20), 1);
  alice.Send(CMDG_GROUP_DISMISS, Fixed(20).U32(12, 1).U32(16, sid).body);
  EXPECT_EQ(U16At(*alice.Receive(CMDG_GROUP_DISMISS_ANSWER), 20), 0);
  for (RawSession* member : {&alice, &bob})
    EXPECT_EQ(U32At(*member->Receive(CMDG_GROUP_DISMISSED), 12), sid);
  EXPECT_TRUE(carol.Silent(CMDG_GROUP_DISMISSED));
  alice.Send(CMDG_GROUP_MODIFY, Fixed(852).U32(12, 1).U32(16, sid).Text(22, "late").body);
  // 3 instead of 1: alice still had the right, but the group is gone.
  EXPECT_EQ(U16At(*alice.Receive(CMDG_GROUP_MODIFY_ANSWER), 20), 3);
}

TEST_F(GroupServiceTest, AHandOverIsOneRequestAndNeverLeavesTheGroupWithoutAMaster) {
  // The old master takes the new master's place: an administrator's place stays filled, an
  // ordinary member's hand-over leaves the old master an ordinary member.
  struct Case {
    const char* what;
    bool bobAdministrator;
    std::uint16_t aliceAfter;  // 0: no second notice (alice is an ordinary member)
  };
  const Case cases[] = {{"from an administrator", true, 2}, {"from a member", false, 0}};
  // Alice is the demo organisation's super administrator, who keeps the master's rights over
  // every group; without the list she is only the group's master.
  ASSERT_EQ(service.Hook("super-admins alice@demo.pelquardo -").rfind("ok", 0), 0u);
  // Each case creates a group of its own, because the hand-over leaves bob as the master of the
  // one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t sid = Create(0);
    InviteBob(sid);
    auto setLevel = [&](RawSession& who, std::uint32_t member, std::uint16_t level) {
      who.Send(CMDG_GROUP_SET_LEVEL,
               Fixed(28).U32(12, 1).U32(16, sid).U32(20, member).U16(24, level).body);
      const auto answer = who.Receive(CMDG_GROUP_SET_LEVEL_ANSWER);
      return answer ? U16At(*answer, 20) : 0xFFFF;
    };
    if (c.bobAdministrator) {
      ASSERT_EQ(setLevel(alice, kBob, 2), 0);
      // Both take the notice of this first promotion, level 2. Left in the queue, it would be read
      // below as the hand-over's, where level 1 is expected.
      ASSERT_TRUE(alice.Receive(CMDG_GROUP_LEVEL_CHANGED));
      ASSERT_TRUE(bob.Receive(CMDG_GROUP_LEVEL_CHANGED));
    }
    ASSERT_EQ(setLevel(alice, kBob, 1), 0);
    for (RawSession* member : {&alice, &bob}) {
      const auto promoted = member->Receive(CMDG_GROUP_LEVEL_CHANGED);
      ASSERT_TRUE(promoted);
      EXPECT_EQ(U32At(*promoted, 20), kBob);
      EXPECT_EQ(U16At(*promoted, 24), 1);
      // With alice an ordinary member there is one notice, about bob. In the other case a second
      // follows, naming alice with level 2, the place bob had.
      if (c.aliceAfter == 0) {
        EXPECT_TRUE(member->Silent(CMDG_GROUP_LEVEL_CHANGED));
        continue;
      }
      const auto demoted = member->Receive(CMDG_GROUP_LEVEL_CHANGED);
      ASSERT_TRUE(demoted);
      EXPECT_EQ(U32At(*demoted, 20), kAlice);
      EXPECT_EQ(U16At(*demoted, 24), c.aliceAfter);
    }
    // Bob is the master now: the old master no longer names administrators, bob does.
    EXPECT_EQ(setLevel(alice, kBob, 3), 1);
    // Bob may set alice's level now, and the change is announced to both even in the second case,
    // where she is an ordinary member already.
    EXPECT_EQ(setLevel(bob, kAlice, 3), 0);
    // Taking these empties the queue of level notices, so the next case starts with its own.
    for (RawSession* member : {&alice, &bob})
      EXPECT_EQ(U32At(*member->Receive(CMDG_GROUP_LEVEL_CHANGED), 20), kAlice);
  }
}

TEST_F(GroupServiceTest, JoinRequestsFollowTheGroupsValidationType) {
  const std::uint32_t open = Create(0, "open");
  const std::uint32_t checked = Create(1, "checked");
  const std::uint32_t closed = Create(2, "closed");
  auto join = [&](RawSession& who, std::uint32_t sid) {
    who.Send(CMDG_GROUP_JOIN, Fixed(216).U32(12, 1).U32(16, sid).Text(20, "hello").body);
    const auto answer = who.Receive(CMDG_GROUP_JOIN_ANSWER);
    return answer ? U16At(*answer, 24) : 0xFFFF;
  };
  // 5 is a closed group, 3 no such group, 0 joined, 7 already a member and 6 passed on for a
  // decision.
  EXPECT_EQ(join(carol, closed), 5);
  EXPECT_EQ(join(carol, 999999), 3);
  EXPECT_EQ(join(carol, open), 0);
  EXPECT_TRUE(carol.Receive(CMDG_PUBLIC_GROUPS));
  EXPECT_EQ(U32At(*alice.Receive(CMDG_GROUP_MEMBER_JOINED), 20), kCarol);
  EXPECT_EQ(join(carol, open), 7);

  EXPECT_EQ(join(bob, checked), 6);
  const auto request = alice.Receive(CMDG_GROUP_JOIN_REQUEST);
  ASSERT_TRUE(request);
  ASSERT_EQ(request->Size(), 484u);
  EXPECT_EQ(U32At(*request, 20), kBob);
  EXPECT_EQ(U32At(*request, 24), checked);
  EXPECT_EQ(TextAt(*request, 289), "hello");
  const std::uint32_t requestId = U32At(*request, 28);
  // Only the group's administrators answer it.
  carol.Send(CMDG_GROUP_VERIFY_REPLY, Fixed(24).U32(12, 1).U32(16, requestId).U16(20, 0).body);
  // Carol has a real request id but no rights in this group, and gets 5, the same result as for a
  // used-up invitation.
  EXPECT_EQ(U16At(*carol.Receive(CMDG_GROUP_VERIFY_REPLY_ANSWER), 26), 5);
  EXPECT_TRUE(bob.Silent(CMDG_GROUP_JOIN_ANSWERED));
  alice.Send(CMDG_GROUP_VERIFY_REPLY, Fixed(24).U32(12, 1).U32(16, requestId).U16(20, 1).body);
  EXPECT_EQ(U16At(*alice.Receive(CMDG_GROUP_VERIFY_REPLY_ANSWER), 26), 0);
  const auto refused = bob.Receive(CMDG_GROUP_JOIN_ANSWERED);
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->Size(), 292u);
  EXPECT_EQ(U16At(*refused, 32), 1);
  EXPECT_EQ(TextAt(*refused, 34), "checked");
  // Once refused, an acceptance is too late.
  alice.Send(CMDG_GROUP_VERIFY_REPLY, Fixed(24).U32(12, 1).U32(16, requestId).U16(20, 0).body);
  // A request already decided gives 3, so the first decision stands.
  EXPECT_EQ(U16At(*alice.Receive(CMDG_GROUP_VERIFY_REPLY_ANSWER), 26), 3);
  // Carol was sent this list when she joined the open group; its absence here shows that bob was
  // not added.
  EXPECT_TRUE(bob.Silent(CMDG_PUBLIC_GROUPS));
}

TEST_F(GroupServiceTest, ContactGroupsAreKeptPerUserByTheirKey) {
  auto add = [&](std::uint32_t transaction, std::uint32_t key, const char* name) {
    BodyBytes body;
    body.U32(transaction).U32(key).U32(0);
    ZeroEndedText(ZeroEndedText(body, name), "1002,1003").U32(1);
    alice.Send(CMDG_CUSTOM_GROUP_ADD, body.Get());
    return alice.Receive(CMDG_CUSTOM_GROUP_ADD_ANSWER);
  };
  const auto first = add(1, 500, "朋友");
  ASSERT_TRUE(first);
  EXPECT_EQ(U32At(*first, 12), 1u);
  EXPECT_EQ(U32At(*first, 16), 500u);
  EXPECT_EQ(U16At(*first, 24), 0);
  const std::uint32_t sid = U32At(*first, 20);
  EXPECT_NE(sid, 0u);
  // Sent again (after an answer was lost): the same group.
  const auto again = add(2, 500, "朋友");
  ASSERT_TRUE(again);
  // The key 500 identifies the group, not the transaction, which was 1 and is now 2.
  EXPECT_EQ(U32At(*again, 20), sid);

  BodyBytes change;
  // Transaction 3 announces two entries, each a key and an id followed by name, member list and
  // two words. The second names key 501, which was never added.
  change.U32(3).U32(2).U32(500).U32(sid);
  ZeroEndedText(ZeroEndedText(change, "friends"), "1002").U32(2).U32(0);
  change.U32(501).U32(0);
  ZeroEndedText(ZeroEndedText(change, "unknown"), "").U32(3).U32(0);
  alice.Send(CMDG_CUSTOM_GROUP_UPDATE, change.Get());
  const auto changed = alice.Receive(CMDG_CUSTOM_GROUP_UPDATE_ANSWER);
  ASSERT_TRUE(changed);
  EXPECT_EQ(U32At(*changed, 12), 3u);
  EXPECT_EQ(U32At(*changed, 16), 3u);  // 501 is nobody's group

  // Bob cannot touch alice's group, and does not see it.
  BodyBytes removal;
  // Bob sends this first and alice sends it unchanged at the end, so only the sender decides.
  removal.U32(4).U32(1).U32(500).U32(sid);
  bob.Send(CMDG_CUSTOM_GROUP_DELETE, removal.Get());
  EXPECT_EQ(U32At(*bob.Receive(CMDG_CUSTOM_GROUP_DELETE_ANSWER), 16), 3u);
  bob.Send(CMDG_CUSTOM_GROUPS_REQUEST, Fixed(16).U32(12, 0).body);
  const auto bobs = bob.Receive(CMDG_CUSTOM_GROUPS);
  ASSERT_TRUE(bobs);
  EXPECT_EQ(LoadU32BE(bobs->Body()), 0u);

  alice.Send(CMDG_CUSTOM_GROUPS_REQUEST, Fixed(16).U32(12, 0).body);
  const auto list = alice.Receive(CMDG_CUSTOM_GROUPS);
  ASSERT_TRUE(list);
  ASSERT_GE(list->BodySize(), 4u + 14 + 8);
  EXPECT_EQ(LoadU32BE(list->Body()), 1u);
  EXPECT_EQ(LoadU32BE(list->Body() + 8), 500u);
  // The new name shows that the valid entry was applied although the whole update was answered
  // with 3 because of 501.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list->Body() + 4 + 14 + 8)), "friends");
  // The time follows two ids and the u16 state, 10 bytes into the entry. It serves below as the
  // starting point for asking what changed.
  const std::uint32_t listedTime = LoadU32BE(list->Body() + 4 + 10);

  alice.Send(CMDG_CUSTOM_GROUP_DELETE, removal.Get());
  EXPECT_EQ(U32At(*alice.Receive(CMDG_CUSTOM_GROUP_DELETE_ANSWER), 16), 0u);
  alice.Send(CMDG_CUSTOM_GROUPS_REQUEST, Fixed(16).U32(12, listedTime).body);
  const auto deleted = alice.Receive(CMDG_CUSTOM_GROUPS);
  ASSERT_TRUE(deleted);
  // A deleted group keeps the 14 bytes of ids, state and time and loses the rest; state 1 marks
  // the deletion.
  ASSERT_EQ(deleted->BodySize(), 4u + 14);
  EXPECT_EQ(LoadU16BE(deleted->Body() + 12), 1);
}

// A body that cannot be parsed gets no answer at all, unlike a well-formed request without the
// right to it, which is answered with a result.
TEST_F(GroupServiceTest, MalformedRequestsAreDropped) {
  BodyBytes cut;
  // The word is four non-zero bytes, so a search for the name's end runs into the end of the body.
  cut.U32(1).U32(500).U32(0).U32(0x41424344);  // the name has no NUL
  alice.Send(CMDG_CUSTOM_GROUP_ADD, cut.Get());
  EXPECT_TRUE(alice.Silent(CMDG_CUSTOM_GROUP_ADD_ANSWER));
  BodyBytes invite;
  // The ids announced would need 4,000,000 bytes after the count.
  invite.U32(1).U32(1).U32(1000000);  // a million ids announced, none sent
  alice.Send(CMDG_GROUP_INVITE, invite.Get());
  EXPECT_TRUE(alice.Silent(CMDG_GROUP_INVITE_ANSWER));
  // A body of 28 bytes, where Create sends 836.
  alice.Send(CMDG_GROUP_CREATE, Fixed(40).U32(12, 1).body);
  EXPECT_TRUE(alice.Silent(CMDG_GROUP_CREATE_ANSWER));
}
