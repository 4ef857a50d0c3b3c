// Friends, friend groups, do-not-notify lists, personal settings and quick replies as the
// stand-in service keeps them, and the rights it checks on requests sent raw.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "InProcessService.h"
#include "RawSession.h"
#include "Utf8Fields.h"

namespace {

// Signs demo users in to a service, sends hand-built request bodies and checks the bytes that come
// back. The builders lay out request fields in order, RawSession carries them, and the offset
// readers pick single fields out of the packets received. Packets of one command are received in
// the order they came, so a test has to take an earlier notice or answer before it can look at a
// later one. Several requests are sent first by a user without the right to them and then by the
// one who has it.
constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kDave = 1004;  // disabled

// Offsets count from the start of the packet, its 12-byte header included, so 12 is the body's
// first field. A packet too short for the field gives all ones, so an equality check fails instead
// of reading past the end.
std::uint32_t U32At(const InboundPacket& packet, std::size_t offset) {
  return offset + 4 <= packet.Size() ? LoadU32BE(packet.Data() + offset) : 0xFFFFFFFF;
}
std::uint16_t U16At(const InboundPacket& packet, std::size_t offset) {
  return offset + 2 <= packet.Size() ? LoadU16BE(packet.Data() + offset) : 0xFFFF;
}
std::string TextAt(const InboundPacket& packet, std::size_t offset) {
  return offset < packet.Size()
             ? std::string(reinterpret_cast<const char*>(packet.Data() + offset),
                           strnlen(reinterpret_cast<const char*>(packet.Data() + offset),
                                   packet.Size() - offset))
             : std::string();
}
// Reads the body as consecutive words, header left out. One to three trailing bytes stay unread: a
// body of 14 bytes gives three values.
std::vector<std::uint32_t> BodyU32s(const InboundPacket& message) {
  std::vector<std::uint32_t> values;
  for (std::size_t at = 0; at + 4 <= message.BodySize(); at += 4)
    values.push_back(LoadU32BE(message.Body() + at));
  return values;
}

std::vector<std::uint8_t> FriendRequest(std::uint32_t transaction, std::uint32_t target,
                                        std::uint32_t group, const std::string& message) {
  BodyBytes body;
  body.U32(transaction)
      .U32(target)
      .U32(group)
      .Bytes(AsBytes(Fitted(QByteArray::fromStdString(message), 193)));
  return body.Zeros(3).Get();
}

// The service matches the requester and the request id together, and an answer of 0 accepts. Four
// words, the u16 and the 193-byte text make 211 bytes; one zero byte brings them to 212.
std::vector<std::uint8_t> Answer(std::uint32_t transaction, std::uint32_t requester,
                                 std::uint32_t requestId, std::uint32_t group,
                                 std::uint16_t answer) {
  BodyBytes body;
  body.U32(transaction).U32(requester).U32(requestId).U32(group).U16(answer);
  return body.Bytes(AsBytes(Fitted(QByteArray("fine"), 193))).Zeros(1).Get();
}

std::vector<std::uint8_t> U32Body(std::initializer_list<std::uint32_t> values) {
  BodyBytes body;
  for (std::uint32_t value : values)
    body.U32(value);
  return body.Get();
}

class FriendService : public ::testing::Test {
 protected:
  // The friends of the session's user since 0: {id, group} of current friends.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> FriendsOf(RawSession& session) {
    session.Send(CMDG_FRIEND_SYNC_REQUEST, U32Body({0}));
    const auto list = session.Receive(CMDG_FRIEND_SYNC);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> friends;
    if (!list) return friends;
    const auto values = BodyU32s(*list);
    // The list is a count and then three words for each friend, the id first and the group third.
    // For one friend 1002 in group 0 the loop reads values[1] = 1002 and values[3] = 0; values[2]
    // is passed over.
    for (std::uint32_t i = 0; i < values[0]; ++i)
      friends.emplace_back(values[1 + 3 * i], values[3 + 3 * i]);
    return friends;
  }
  void SetValidateType(RawSession& session, std::uint32_t type) {
    session.Send(CMDG_PERSONAL_SETTINGS, U32Body({1, 2, type}));
    const auto answer = session.Receive(CMDG_PERSONAL_SETTINGS_ANSWER);
    ASSERT_TRUE(answer);
    // 1 means the change was accepted. The settings list that follows it is taken here as well, so
    // that it does not wait in front of a later one.
    ASSERT_EQ(U32At(*answer, 16), 1u);
    ASSERT_TRUE(session.Receive(CMDG_PERSONAL_SETTINGS_LIST));
  }
  // 189's result for a request to the target.
  std::uint16_t Ask(RawSession& session, std::uint32_t target, const std::string& message = {}) {
    session.Send(CMDG_FRIEND_REQUEST, FriendRequest(5, target, 0, message));
    const auto answer = session.Receive(CMDG_FRIEND_REQUEST_ANSWER);
    // 0 is added at once, 1 asked, 2 no such user, 4 already a friend, 5 not allowed, 7 disabled;
    // 0xFFFF stands for no answer.
    return answer ? U16At(*answer, 26) : 0xFFFF;
  }

  // GoogleTest builds a new fixture for each test, so each has its own service object. The
  // sessions are locals of the test bodies and end before it does.
  InProcessService service;
};

}  // namespace

// A request stays open until its target replies with the requester and the request id from the
// notice. The two wrong replies get 3 and leave it open, since the right one still succeeds after
// them.
TEST_F(FriendService, AskedRequestIsAnsweredByTheTargetOnly) {
  RawSession alice(service.LoginPort(), "alice@demo.pelquardo");
  RawSession bob(service.LoginPort(), "bob@demo.pelquardo");
  RawSession carol(service.LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn() && carol.SignedIn());

  EXPECT_EQ(Ask(alice, kBob, "hi bob"), 1);  // asked: the answer comes later
  const auto asked = bob.Receive(CMDG_FRIEND_REQUEST_NOTICE);
  ASSERT_TRUE(asked);
  EXPECT_EQ(U32At(*asked, 20), kAlice);
  EXPECT_EQ(U16At(*asked, 28), 1);
  EXPECT_EQ(TextAt(*asked, 30), "hi bob");
  EXPECT_NE(U32At(*asked, 16), 0u);
  const std::uint32_t requestId = U32At(*asked, 24);

  // Somebody else cannot answer it, nor can the target answer another requester's id.
  carol.Send(CMDG_FRIEND_REPLY, Answer(6, kAlice, requestId, 0, 0));
  auto refused = carol.Receive(CMDG_FRIEND_REPLY_ANSWER);
  ASSERT_TRUE(refused);
  EXPECT_EQ(U16At(*refused, 26), 3);
  bob.Send(CMDG_FRIEND_REPLY, Answer(6, 1003, requestId, 0, 0));
  refused = bob.Receive(CMDG_FRIEND_REPLY_ANSWER);
  ASSERT_TRUE(refused);
  EXPECT_EQ(U16At(*refused, 26), 3);
  // Checked before bob's correct reply, because that one does send alice this notice.
  EXPECT_TRUE(alice.Silent(CMDG_FRIEND_REPLY_NOTICE));

  bob.Send(CMDG_FRIEND_REPLY, Answer(7, kAlice, requestId, 0, 0));
  const auto confirmed = bob.Receive(CMDG_FRIEND_REPLY_ANSWER);
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(U32At(*confirmed, 12), 7u);
  EXPECT_EQ(U16At(*confirmed, 24), 0);
  EXPECT_EQ(U16At(*confirmed, 26), 0);
  const auto answered = alice.Receive(CMDG_FRIEND_REPLY_NOTICE);
  ASSERT_TRUE(answered);
  EXPECT_EQ(U32At(*answered, 20), kBob);
  EXPECT_EQ(U16At(*answered, 28), 0);
  EXPECT_EQ(TextAt(*answered, 30), "fine");

  EXPECT_EQ(FriendsOf(alice), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kBob, 0}}));
  EXPECT_EQ(FriendsOf(bob), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kAlice, 0}}));
  EXPECT_EQ(Ask(alice, kBob), 4);  // already a friend

  // The request is answered once.
  bob.Send(CMDG_FRIEND_REPLY, Answer(8, kAlice, requestId, 0, 2));
  refused = bob.Receive(CMDG_FRIEND_REPLY_ANSWER);
  ASSERT_TRUE(refused);
  EXPECT_EQ(U16At(*refused, 26), 3);
}

TEST_F(FriendService, EachValidationTypeDecidesTheRequest) {
  RawSession alice(service.LoginPort(), "alice@demo.pelquardo");
  RawSession bob(service.LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn());

  // Without a setting bob is asked with the verification message.
  alice.Send(CMDG_CONTACT_SEARCH, U32Body({2, 2, kBob, 9999}));
  auto types = alice.Receive(CMDG_CONTACT_SEARCH_ANSWER);
  ASSERT_TRUE(types);
  // Two ids were asked for and the count comes back as 1: the unknown 9999 is left out, and bob's
  // entry is his id and type 2.
  EXPECT_EQ(BodyU32s(*types), (std::vector<std::uint32_t>{2, 1, kBob, 2}));

  // Nobody may add bob (3), nor under a type that is none (0): refused, bob hears nothing.
  for (const std::uint32_t nobody : {3u, 0u}) {
    SCOPED_TRACE(nobody);
    SetValidateType(bob, nobody);
    alice.Send(CMDG_CONTACT_SEARCH, U32Body({2, 1, kBob}));
    types = alice.Receive(CMDG_CONTACT_SEARCH_ANSWER);
    ASSERT_TRUE(types);
    EXPECT_EQ(BodyU32s(*types), (std::vector<std::uint32_t>{2, 1, kBob, nobody}));
    EXPECT_EQ(Ask(alice, kBob), 5);
    EXPECT_TRUE(bob.Silent(CMDG_FRIEND_REQUEST_NOTICE));
  }

  SetValidateType(bob, 2);  // asked with the verification message
  EXPECT_EQ(Ask(alice, kBob, "it is me"), 1);
  // Taken here because the receive after the next request would otherwise return this notice, with
  // 1 at offset 28 where 0 is expected.
  auto notice = bob.Receive(CMDG_FRIEND_REQUEST_NOTICE);
  ASSERT_TRUE(notice);
  EXPECT_EQ(U16At(*notice, 28), 1);
  EXPECT_EQ(TextAt(*notice, 30), "it is me");

  SetValidateType(bob, 1);  // anybody may add bob at once
  EXPECT_EQ(Ask(alice, kBob), 0);
  notice = bob.Receive(CMDG_FRIEND_REQUEST_NOTICE);
  ASSERT_TRUE(notice);
  EXPECT_EQ(U16At(*notice, 28), 0);
  // Unlike an accepted request, adding at once is one-sided: alice lists bob, but bob does not
  // list alice.
  EXPECT_EQ(FriendsOf(alice).size(), 1u);
  EXPECT_TRUE(FriendsOf(bob).empty());

  // Asking oneself shares the result 5 with asking a user whom nobody may add.
  EXPECT_EQ(Ask(alice, kDave), 7);
  EXPECT_EQ(Ask(alice, 9999), 2);
  EXPECT_EQ(Ask(alice, kAlice), 5);
}

// The request outlives the connection that made it: alice's session ends with the inner block, and
// erin, user 1005, gets the notice on signing in without asking for it.
TEST_F(FriendService, RequestToAnOfflineUserWaitsForItsSignIn) {
  {
    RawSession alice(service.LoginPort(), "alice@demo.pelquardo");
    EXPECT_EQ(Ask(alice, 1005, "later"), 1);
  }
  RawSession erin(service.LoginPort(), "erin@demo.pelquardo");
  const auto notice = erin.Receive(CMDG_FRIEND_REQUEST_NOTICE);
  ASSERT_TRUE(notice);
  EXPECT_EQ(U32At(*notice, 20), kAlice);
  EXPECT_EQ(TextAt(*notice, 30), "later");
}

TEST_F(FriendService, FriendGroupsBelongToTheirOwner) {
  RawSession alice(service.LoginPort(), "alice@demo.pelquardo");
  RawSession bob(service.LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn());
  const auto addGroup = [](RawSession& session, const std::string& name) {
    BodyBytes body;
    body.U32(3).Bytes(AsBytes(Fitted(QByteArray::fromStdString(name), 60))).Zeros(4);
    session.Send(CMDG_FRIEND_GROUP_ADD, body.Get());
    return session.Receive(CMDG_FRIEND_GROUP_ADD_ANSWER);
  };
  auto created = addGroup(alice, "Family");
  ASSERT_TRUE(created);
  EXPECT_EQ(U16At(*created, 20), 0);
  const std::uint32_t family = U32At(*created, 16);
  EXPECT_NE(family, 0u);
  created = addGroup(alice, "Family");
  ASSERT_TRUE(created);
  // A second group of the same name is not made: 1 comes with the first one's id.
  EXPECT_EQ(U16At(*created, 20), 1);
  EXPECT_EQ(U32At(*created, 16), family);

  // Bob may not rename, delete or move friends into alice's group.
  BodyBytes rename;
  rename.U32(4).U32(1).U32(family).U32(3).Bytes(AsBytes("Bad")).U32(1);
  bob.Send(CMDG_FRIEND_GROUP_UPDATE, rename.Get());
  auto answer = bob.Receive(CMDG_FRIEND_GROUP_UPDATE_ANSWER);
  ASSERT_TRUE(answer);
  EXPECT_EQ(U16At(*answer, 16), 2);
  bob.Send(CMDG_FRIEND_GROUP_DELETE, U32Body({5, 1, family}));
  answer = bob.Receive(CMDG_FRIEND_GROUP_DELETE_ANSWER);
  ASSERT_TRUE(answer);
  // This result is four bytes wide, while the rename and move answers hold a u16 at the same
  // offset. Read with U16At, a 3 here would come out as its upper half, 0.
  EXPECT_EQ(U32At(*answer, 16), 3u);
  bob.Send(CMDG_FRIEND_MOVE, U32Body({6, family, 1, kAlice}));
  answer = bob.Receive(CMDG_FRIEND_MOVE_ANSWER);
  ASSERT_TRUE(answer);
  EXPECT_EQ(U16At(*answer, 16), 3);

  alice.Send(CMDG_FRIEND_GROUP_DELETE, U32Body({7, 1, family}));
  answer = alice.Receive(CMDG_FRIEND_GROUP_DELETE_ANSWER);
  ASSERT_TRUE(answer);
  EXPECT_EQ(U32At(*answer, 16), 0u);
  alice.Send(CMDG_FRIEND_GROUPS_REQUEST, U32Body({0}));
  const auto list = alice.Receive(CMDG_FRIEND_GROUPS);
  ASSERT_TRUE(list);
  // One entry, deleted (kind 1): 10 bytes after the count.
  ASSERT_EQ(list->BodySize(), 14u);
  EXPECT_EQ(LoadU32BE(list->Body() + 4), family);
  EXPECT_EQ(LoadU16BE(list->Body() + 8), 1);
}

TEST_F(FriendService, DoNotNotifyListReachesEverySession) {
  RawSession phone(service.LoginPort(), "alice@demo.pelquardo", "demo1234",
                   RawSession::Terminal::kPhone);
  RawSession desk(service.LoginPort(), "alice@demo.pelquardo");
  ASSERT_TRUE(phone.SignedIn() && desk.SignedIn());
  // The words are transaction, operation, count and ids. Operation 0 adds 1002 and 1003 to the
  // first list, 1 adds 2 to the second, and 2 takes 1003 off the first again.
  phone.Send(CMDG_NO_HINT_CHANGE, U32Body({9, 0, 2, kBob, 1003}));
  phone.Send(CMDG_NO_HINT_CHANGE, U32Body({10, 1, 1, 2}));
  phone.Send(CMDG_NO_HINT_CHANGE, U32Body({11, 2, 1, 1003}));
  const auto answer = phone.Receive(CMDG_NO_HINT_CHANGE_ANSWER);
  ASSERT_TRUE(answer);
  EXPECT_EQ(U32At(*answer, 12), 9u);
  EXPECT_EQ(U16At(*answer, 16), 0);
  desk.Send(CMDG_NO_HINT_REQUEST, U32Body({0}));
  std::optional<InboundPacket> list;
  // Each receive replaces the one before, so the fourth list is the one examined. If fewer came,
  // the last receive would leave it empty and the assertion after the loop would fail.
  for (int i = 0; i < 4; ++i)  // three pushed after the changes, the last one asked for
    list = desk.Receive(CMDG_NO_HINT_LIST);
  ASSERT_TRUE(list);
  const auto values = BodyU32s(*list);
  // The leading word is not compared. After it come two lists, each with its count: {1, 1002} and
  // {1, 2}.
  EXPECT_EQ(std::vector<std::uint32_t>(values.begin() + 1, values.end()),
            (std::vector<std::uint32_t>{1, kBob, 1, 2}));

  phone.Send(CMDG_NO_HINT_CHANGE, U32Body({12, 7, 1, kBob}));  // no such operation
  // The answers to 10 and 11 are still queued from above; taking them makes the next one the
  // answer to 12.
  for (int i = 0; i < 2; ++i)
    phone.Receive(CMDG_NO_HINT_CHANGE_ANSWER);
  const auto refused = phone.Receive(CMDG_NO_HINT_CHANGE_ANSWER);
  ASSERT_TRUE(refused);
  EXPECT_EQ(U16At(*refused, 16), 1);
}

TEST_F(FriendService, PersonalSettingsAndTheirRefusal) {
  RawSession alice(service.LoginPort(), "alice@demo.pelquardo");
  alice.Send(CMDG_PERSONAL_SETTINGS_REQUEST, U32Body({0}));
  auto settings = alice.Receive(CMDG_PERSONAL_SETTINGS_LIST);
  ASSERT_TRUE(settings);
  auto values = BodyU32s(*settings);
  // A leading word, the count 10 and ten values make 12. Setting 1 is the first value, at
  // values[2].
  ASSERT_EQ(values.size(), 12u);
  EXPECT_EQ(values[1], 10u);
  EXPECT_EQ(values[2], 1u);  // strangers may chat until told otherwise

  alice.Send(CMDG_PERSONAL_SETTINGS, U32Body({3, 1, 0}));
  auto answer = alice.Receive(CMDG_PERSONAL_SETTINGS_ANSWER);
  ASSERT_TRUE(answer);
  EXPECT_EQ(U32At(*answer, 12), 3u);
  EXPECT_EQ(U32At(*answer, 16), 1u);
  settings = alice.Receive(CMDG_PERSONAL_SETTINGS_LIST);
  ASSERT_TRUE(settings);
  values = BodyU32s(*settings);
  // The list begins with the number that the answer carried at offset 20, which ties this list to
  // this change.
  EXPECT_EQ(values[0], U32At(*answer, 20));
  EXPECT_EQ(values[2], 0u);

  // An unknown setting 9, a value 7 that setting 2 does not take, and a body without its value are
  // each answered with 0, not dropped.
  for (const auto& bad : {U32Body({4, 9, 1}), U32Body({4, 2, 7}), U32Body({4, 1})}) {
    alice.Send(CMDG_PERSONAL_SETTINGS, bad);
    answer = alice.Receive(CMDG_PERSONAL_SETTINGS_ANSWER);
    ASSERT_TRUE(answer);
    EXPECT_EQ(U32At(*answer, 16), 0u);
  }
  alice.Send(CMDG_ORG_SETTINGS_REQUEST, U32Body({0}));
  const auto config = alice.Receive(CMDG_ORG_SETTINGS);
  ASSERT_TRUE(config);
  const auto configValues = BodyU32s(*config);
  EXPECT_EQ(std::vector<std::uint32_t>(configValues.begin() + 1, configValues.end()),
            (std::vector<std::uint32_t>{4, 1, 2, 0, 0}));
}

TEST_F(FriendService, OwnRepliesAreChangedOnlyByTheirOwner) {
  RawSession alice(service.LoginPort(), "alice@demo.pelquardo");
  RawSession bob(service.LoginPort(), "bob@demo.pelquardo");
  // The length covers the terminator: 7 bytes.
  BodyBytes fixed;
  fixed.U32(1).U32(42).U32(7).Bytes(AsBytes("thanks")).Zeros(1);
  alice.Send(CMDG_REPLY_ADD, fixed.Get());
  const auto added = alice.Receive(CMDG_REPLY_ADD_ANSWER);
  ASSERT_TRUE(added);
  // The client's own id, 42, comes back at 16 beside the id given by the service at 20. Later
  // changes name the entry by the second.
  EXPECT_EQ(U32At(*added, 16), 42u);
  EXPECT_EQ(U32At(*added, 24), 0u);
  const std::uint32_t sid = U32At(*added, 20);
  EXPECT_NE(sid, 0u);
  const auto notice = alice.Receive(CMDG_SYNC_NOTICE);
  ASSERT_TRUE(notice);
  EXPECT_EQ(U16At(*notice, 12), 7);

  BodyBytes modify;
  // Both users send these same bytes, so only the sender differs. The length 4 covers "bye" and
  // its terminator.
  modify.U32(2).U32(1).U32(sid).U32(4).Bytes(AsBytes("bye")).Zeros(1).U16(0).U32(1);
  bob.Send(CMDG_REPLY_MODIFY, modify.Get());
  auto changed = bob.Receive(CMDG_REPLY_MODIFY_ANSWER);
  ASSERT_TRUE(changed);
  EXPECT_EQ(U32At(*changed, 20), 1u);
  alice.Send(CMDG_REPLY_MODIFY, modify.Get());
  changed = alice.Receive(CMDG_REPLY_MODIFY_ANSWER);
  ASSERT_TRUE(changed);
  EXPECT_EQ(U32At(*changed, 20), 0u);

  alice.Send(CMDG_PRIVATE_REPLIES_REQUEST, U32Body({0}));
  const auto list = alice.Receive(CMDG_PRIVATE_REPLIES);
  ASSERT_TRUE(list);
  // {count 1; local id, sid, time, state u16, sort, L, "bye\0"}
  ASSERT_EQ(list->BodySize(), 4u + 14 + 8 + 4);
  // The count takes 4 bytes, the ids, time and state 14, and sort and length 8, so the text starts
  // at 26.
  EXPECT_EQ(LoadU32BE(list->Body() + 4), 42u);
  EXPECT_EQ(LoadU32BE(list->Body() + 8), sid);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list->Body() + 26)), "bye");
  bob.Send(CMDG_PRIVATE_REPLIES_REQUEST, U32Body({0}));
  const auto empty = bob.Receive(CMDG_PRIVATE_REPLIES);
  ASSERT_TRUE(empty);
  EXPECT_EQ(BodyU32s(*empty), std::vector<std::uint32_t>{0});
}
