// The chat family of the stand-in service: numbered acknowledgements of the last part,
// relaying by kind with the true sender, send restrictions, and kept messages delivered again
// on request 209.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "ByteOrder.h"
#include "ChatTextLimit.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "InProcessService.h"
#include "MessagePacket.h"
#include "PacketBuilder.h"
#include "PersonSettings.h"
#include "RawSession.h"
#include "SendRestrictions.h"
#include "Session.h"
#include "SqlStatement.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes U32s(std::initializer_list<std::uint32_t> values) {
  Bytes bytes;
  for (std::uint32_t value : values) {
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  }
  return bytes;
}

// A chat body: kind, sender, receivers, reserved, an 80-byte font, the text, no pictures.
Bytes ChatBody(std::uint32_t kind, std::uint32_t sender, std::initializer_list<std::uint32_t> to,
               const std::string& text, bool reserved = true) {
  Bytes body = U32s({kind, sender, static_cast<std::uint32_t>(to.size())});
  for (std::uint32_t id : to) {
    const Bytes one = U32s({id});
    body.insert(body.end(), one.begin(), one.end());
  }
  Bytes rest = U32s({80});
  if (reserved) rest.insert(rest.begin(), 4, 0);
  body.insert(body.end(), rest.begin(), rest.end());
  for (int i = 0; i < 80; ++i)
    body.push_back(static_cast<std::uint8_t>(i * 3));  // little-endian font bytes, kept as is
  const Bytes length = U32s({static_cast<std::uint32_t>(text.size())});
  body.insert(body.end(), length.begin(), length.end());
  body.insert(body.end(), text.begin(), text.end());
  const Bytes count = U32s({0});
  body.insert(body.end(), count.begin(), count.end());
  return body;
}

std::uint64_t LittleEndian64(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

Bytes BodyOf(const InboundPacket& message) {
  return Bytes(message.Body(), message.Body() + message.BodySize());
}

// What a relayed live copy carries after its 12-byte prefix.
Bytes Relayed(const InboundPacket& message) {
  const Bytes body = BodyOf(message);
  return body.size() < 12 ? Bytes{} : Bytes(body.begin() + 12, body.end());
}

// The messages of one answer to 209 (210 bodies, 74 bodies among them in arrival order), up to
// the 210 of 32 zero bytes that ends it; nothing when the end did not come.
std::optional<std::vector<Bytes>> MissedAnswer(RawSession& session) {
  std::vector<Bytes> messages;
  while (auto message = session.Receive(CMDG_MISSED_MESSAGE)) {
    Bytes body = BodyOf(*message);
    if (body == Bytes(32, 0)) return messages;
    messages.push_back(std::move(body));
  }
  return std::nullopt;
}

constexpr std::uint32_t kKey = 0x5A5A1234;

class SessionAcknowledgements : public ::testing::Test {
 protected:
  SessionAcknowledgements()
      : session(
            1001, kKey, Session::Transport::kUdp,
            [this](std::span<const std::uint8_t> packet) {
              sent.emplace_back(packet.begin(), packet.end());
            },
            ServiceOptions{}, 0) {}

  // Feeds the client's parts of a message numbered from counter; what OnPacket returned last.
  std::optional<InboundPacket> Feed(std::uint16_t command, const Bytes& body,
                                    std::uint32_t counter) {
    std::optional<InboundPacket> message;
    for (const PacketBytes& part : BuildParts(command, body, counter, kKey, 1001))
      message = session.OnPacket(part.data(), part.size(), 0);
    return message;
  }

  Session session;
  std::vector<Bytes> sent;
};

TEST_F(SessionAcknowledgements, TheLastPartOfAChatMessageWaitsForItsNumber) {
  const auto message = Feed(CMDG_CHAT, Bytes(1500, 7), 1);  // two parts, counters 1 and 2
  ASSERT_TRUE(message);
  ASSERT_EQ(sent.size(), 1u);  // the first part at once, the last one held
  EXPECT_EQ(LoadU16BE(sent[0].data() + 2), CMDG_ACK);
  EXPECT_EQ(LoadU32BE(sent[0].data() + 4), 1u);

  session.NumberAcknowledgement(0x0000000100000002ULL, 1700000000);
  session.SendPendingAcknowledgement();
  ASSERT_EQ(sent.size(), 2u);
  const Bytes numbered = sent[1];
  ASSERT_EQ(numbered.size(), 24u);
  EXPECT_EQ(LoadU16BE(numbered.data()), 24);
  EXPECT_EQ(LoadU16BE(numbered.data() + 2), CMDG_ACK_WITH_NUMBER);
  EXPECT_EQ(LoadU32BE(numbered.data() + 4), 2u);  // the counter of the last part
  EXPECT_EQ(Bytes(numbered.begin() + 12, numbered.end()), U32s({1, 2, 1700000000}));

  // The client resends the last part (the 208 was lost): the same 208 again, nothing handed on.
  const auto resend = BuildParts(CMDG_CHAT, Bytes(1500, 7), 1, kKey, 1001);
  EXPECT_FALSE(session.OnPacket(resend[1].data(), resend[1].size(), 0));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2], numbered);
}

TEST_F(SessionAcknowledgements, OtherPacketsAndUnnumberedMessagesGetPlainAcknowledgements) {
  // A message no family numbered: a plain acknowledgement once it was handled.
  ASSERT_TRUE(Feed(CMDG_BROADCAST, Bytes(10, 1), 1));
  EXPECT_TRUE(sent.empty());
  session.SendPendingAcknowledgement();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 2), CMDG_ACK);
  EXPECT_EQ(LoadU32BE(sent[0].data() + 4), 1u);
  // A number given outside a held message changes nothing.
  session.NumberAcknowledgement(5, 5);
  ASSERT_TRUE(
      Feed(CMDG_FILE_NOTICE, Bytes(10, 1), 2));  // another part command: acknowledged at once
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(LoadU16BE(sent[1].data() + 2), CMDG_ACK);
  // A held acknowledgement that nobody finished goes out with the next packet.
  ASSERT_TRUE(Feed(CMDG_CHAT, Bytes(10, 1), 3));
  const PacketBytes heartbeat = BuildPacket(CMDG_HEARTBEAT, kKey, 1001);
  session.OnPacket(heartbeat.data(), heartbeat.size(), 0);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(LoadU32BE(sent[2].data() + 4), 3u);
  EXPECT_EQ(LoadU32BE(sent[3].data() + 4), 0u);  // the heartbeat's own acknowledgement
}

// The client takes a server packet, the log-off notice too, only as the number after the last
// one it took: the notice waits behind the packet in flight and takes the number after it,
// and what waited behind that is dropped.
TEST_F(SessionAcknowledgements, TheLogOffNoticeFollowsThePacketInFlightInNumber) {
  ASSERT_TRUE(session.Send(CMDG_PRESENCE, U32s({1}), 0));  // 1, in flight
  ASSERT_TRUE(session.Send(CMDG_PRESENCE, U32s({2}), 0));  // 2 and 3 wait
  ASSERT_TRUE(session.Send(CMDG_PRESENCE, U32s({3}), 0));
  ASSERT_EQ(sent.size(), 1u);
  session.SendLogoff(6, 0);
  EXPECT_EQ(sent.size(), 1u);  // nothing overtakes the packet in flight
  const PacketBytes ack = BuildAck(1, kKey, 1001);
  session.OnPacket(ack.data(), ack.size(), 0);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(LoadU16BE(sent[1].data() + 2), CMDG_LOGOFF);
  EXPECT_EQ(LoadU32BE(sent[1].data() + 4), 2u);
  EXPECT_EQ(LoadU32BE(sent[1].data() + 8), 1001u);
  EXPECT_EQ(LoadU32BE(sent[1].data() + 12), 6u);
  EXPECT_EQ(session.GetState(), Session::State::kClosing);
  const PacketBytes noticeAck = BuildAck(2, kKey, 1001);
  session.OnPacket(noticeAck.data(), noticeAck.size(), 0);
  EXPECT_EQ(session.GetState(), Session::State::kEnded);
  EXPECT_EQ(sent.size(), 2u);

  // With nothing in flight the notice goes at once as the next number.
  Session idle(
      1001, kKey, Session::Transport::kUdp,
      [this](std::span<const std::uint8_t> packet) {
        sent.emplace_back(packet.begin(), packet.end());
      },
      ServiceOptions{}, 0);
  sent.clear();
  ASSERT_TRUE(idle.Send(CMDG_PRESENCE, U32s({1}), 0));
  const PacketBytes first = BuildAck(1, kKey, 1001);
  idle.OnPacket(first.data(), first.size(), 0);
  idle.SendLogoff(6, 0);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(LoadU16BE(sent[1].data() + 2), CMDG_LOGOFF);
  EXPECT_EQ(LoadU32BE(sent[1].data() + 4), 2u);
}

class ChatRelayTest : public ::testing::Test {
 protected:
  RawSession Member(const std::string& name) {
    return RawSession(service.LoginPort(), name + "@demo.pelquardo");
  }
  InProcessService service;
};

TEST_F(ChatRelayTest, MessagesReachTheirReceiversWithTheTrueSender) {
  RawSession alice = Member("alice");
  RawSession bob = Member("bob");
  RawSession carol = Member("carol");
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn() && carol.SignedIn());

  // Kind 1, the body claiming erin (1005) as its sender.
  alice.Send(CMDG_CHAT, ChatBody(1, 1005, {1002}, "hi bob"));
  auto received = bob.Receive(CMDG_CHAT);
  ASSERT_TRUE(received);
  EXPECT_EQ(Relayed(*received), ChatBody(1, 1001, {1002}, "hi bob"));
  const std::uint64_t first = LittleEndian64(received->Body());
  EXPECT_NE(first, 0u);
  EXPECT_TRUE(carol.Silent(CMDG_CHAT));

  // Kind 2: every member after [creator, conversation] but the sender.
  alice.Send(CMDG_CHAT, ChatBody(2, 1001, {1001, 55, 1002, 1003, 1001}, "all of us"));
  for (RawSession* member : {&bob, &carol}) {
    received = member->Receive(CMDG_CHAT);
    ASSERT_TRUE(received);
    EXPECT_EQ(Relayed(*received), ChatBody(2, 1001, {1001, 55, 1002, 1003, 1001}, "all of us"));
    EXPECT_GT(LittleEndian64(received->Body()), first);
  }
  EXPECT_TRUE(alice.Silent(CMDG_CHAT));

  // Kind 5: the members of group 10002 (carol, bob, erin); alice is none of them.
  carol.Send(CMDG_CHAT, ChatBody(5, 1003, {10002}, "group"));
  ASSERT_TRUE(bob.Receive(CMDG_CHAT));
  EXPECT_TRUE(alice.Silent(CMDG_CHAT));
  alice.Send(CMDG_CHAT, ChatBody(5, 1001, {10002}, "not mine"));
  EXPECT_TRUE(bob.Silent(CMDG_CHAT));

  // Broadcasts: kind 3 relayed, a system message (kind 4) from a member refused.
  alice.Send(CMDG_BROADCAST, ChatBody(3, 1009, {1002, 1003}, "notice", false));
  for (RawSession* receiver : {&bob, &carol}) {
    received = receiver->Receive(CMDG_BROADCAST);
    ASSERT_TRUE(received);
    EXPECT_EQ(Relayed(*received), ChatBody(3, 1001, {1002, 1003}, "notice", false));
  }
  alice.Send(CMDG_BROADCAST, ChatBody(4, 1001, {1002}, "fake system", false));
  EXPECT_TRUE(bob.Silent(CMDG_BROADCAST));
  // A body too short to name its receivers goes nowhere.
  alice.Send(CMDG_CHAT, U32s({1, 1001, 5, 1002}));
  EXPECT_TRUE(bob.Silent(CMDG_CHAT));
}

TEST_F(ChatRelayTest, KeptMessagesComeBackOnceForTheNewestIdGiven) {
  {
    RawSession alice = Member("alice");
    ASSERT_TRUE(alice.SignedIn());
    alice.Send(CMDG_CHAT, ChatBody(1, 1001, {1008}, "one"));  // heidi is offline
    alice.Send(CMDG_BROADCAST, ChatBody(3, 1001, {1008}, "two", false));
    alice.Send(CMDG_CHAT, ChatBody(7, 1001, {3}, "to my phone"));
    alice.Send(CMDG_MESSAGES_SINCE, U32s({1001, 0, 0}));
    const auto own = MissedAnswer(alice);
    ASSERT_TRUE(own);
    ASSERT_EQ(own->size(), 1u);
    const Bytes& body = own->front();
    EXPECT_EQ(LoadU32BE(body.data() + 4), 18u);  // data line kind 7
    EXPECT_EQ(LoadU32BE(body.data() + 28), 1u);  // the user's own message
    EXPECT_EQ(Bytes(body.begin() + 32, body.end()), ChatBody(7, 1001, {3}, "to my phone"));
  }
  RawSession heidi = Member("heidi");
  ASSERT_TRUE(heidi.SignedIn());
  heidi.Send(CMDG_MESSAGES_SINCE, U32s({1008, 0, 0}));
  const auto answer = MissedAnswer(heidi);
  ASSERT_TRUE(answer);
  const std::vector<Bytes>& missed = *answer;
  ASSERT_EQ(missed.size(), 2u);
  EXPECT_EQ(LoadU32BE(missed[0].data() + 4), 1u);
  EXPECT_EQ(LoadU32BE(missed[1].data() + 4), 8u);
  for (const Bytes& body : missed) {
    EXPECT_EQ(LittleEndian64(body.data() + 8), LittleEndian64(body.data() + 16));
    EXPECT_EQ(LoadU32BE(body.data() + 28), 0u);
  }
  EXPECT_EQ(Bytes(missed[0].begin() + 32, missed[0].end()), ChatBody(1, 1001, {1008}, "one"));
  EXPECT_EQ(Bytes(missed[1].begin() + 32, missed[1].end()),
            ChatBody(3, 1001, {1008}, "two", false));
  // Asking again with the newest id held: only the end; with the first: only the second.
  const std::uint64_t firstId = LittleEndian64(missed[0].data() + 16);
  const std::uint64_t secondId = LittleEndian64(missed[1].data() + 16);
  ASSERT_GT(secondId, firstId);
  heidi.Send(CMDG_MESSAGES_SINCE, U32s({1008, static_cast<std::uint32_t>(secondId >> 32),
                                        static_cast<std::uint32_t>(secondId)}));
  const auto none = MissedAnswer(heidi);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  heidi.Send(CMDG_MESSAGES_SINCE, U32s({1008, static_cast<std::uint32_t>(firstId >> 32),
                                        static_cast<std::uint32_t>(firstId)}));
  const auto again = MissedAnswer(heidi);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->size(), 1u);
  EXPECT_EQ(LittleEndian64(again->front().data() + 16), secondId);
}

// Data-line text between two terminals of one account: each text reaches the other terminal
// once and never comes back to its sender; a terminal that was signed off asks for what came
// meanwhile with the newest id it held and gets just that, marked as the user's own.
TEST_F(ChatRelayTest, DataLineTextReachesTheOtherTerminalOnceAndWaitsForOneSignedOff) {
  RawSession computer = Member("alice");
  std::optional<RawSession> phone;
  phone.emplace(service.LoginPort(), "alice@demo.pelquardo", "demo1234",
                RawSession::Terminal::kPhone);
  ASSERT_TRUE(computer.SignedIn() && phone->SignedIn());

  struct Case {
    RawSession* from;
    RawSession* to;
    std::uint32_t kind;
    std::string text;
  };
  const Case cases[] = {{&computer, &*phone, 7, "to my phone"},
                        {&*phone, &computer, 9, "to my pc"}};
  std::uint64_t newest = 0;
  for (const Case& c : cases) {
    c.from->Send(CMDG_CHAT, ChatBody(c.kind, 1001, {1001}, c.text));
    const auto received = c.to->Receive(CMDG_CHAT);
    ASSERT_TRUE(received) << c.text;
    EXPECT_EQ(Relayed(*received), ChatBody(c.kind, 1001, {1001}, c.text));
    newest = std::max(newest, LittleEndian64(received->Body()));
    EXPECT_TRUE(c.to->Silent(CMDG_CHAT)) << c.text;    // once
    EXPECT_TRUE(c.from->Silent(CMDG_CHAT)) << c.text;  // no echo
  }

  phone->Logoff();
  phone.reset();
  computer.Send(CMDG_CHAT, ChatBody(7, 1001, {1001}, "while you were away"));
  EXPECT_TRUE(computer.Silent(CMDG_CHAT));
  phone.emplace(service.LoginPort(), "alice@demo.pelquardo", "demo1234",
                RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone->SignedIn());
  phone->Send(CMDG_MESSAGES_SINCE, U32s({1001, static_cast<std::uint32_t>(newest >> 32),
                                         static_cast<std::uint32_t>(newest)}));
  const auto missed = MissedAnswer(*phone);
  ASSERT_TRUE(missed);
  ASSERT_EQ(missed->size(), 1u);
  const Bytes& body = missed->front();
  EXPECT_EQ(LoadU32BE(body.data() + 4), 18u);  // data line kind 7
  EXPECT_EQ(LoadU32BE(body.data() + 28), 1u);  // the user's own text, not a new message
  EXPECT_EQ(Bytes(body.begin() + 32, body.end()), ChatBody(7, 1001, {1001}, "while you were away"));
  EXPECT_TRUE(phone->Silent(CMDG_CHAT));
}

// Messages made to arrive amid an answer: kept at once, their live copies held for the
// receiver's next 209 and sent to the asking session spread among the answer's messages,
// before its end.
TEST_F(ChatRelayTest, LiveCopiesHeldForTheNextAnswerComeAmidItsMessages) {
  ASSERT_EQ(service.Hook("chat-from alice@demo.pelquardo heidi@demo.pelquardo 0 6 kept"), "ok 0");
  ASSERT_EQ(service.Hook("chat-from alice@demo.pelquardo heidi@demo.pelquardo 100 2 amid-missed"),
            "ok 0");
  RawSession heidi = Member("heidi");
  ASSERT_TRUE(heidi.SignedIn());
  EXPECT_TRUE(heidi.Silent(CMDG_CHAT));  // held, not sent at once
  heidi.Send(CMDG_MESSAGES_SINCE, U32s({1008, 0, 0}));
  // 8 kept (the 2 held among them, newest): a live copy after the 2nd and after the 4th.
  std::vector<std::uint16_t> commands;
  std::vector<std::uint64_t> answered;
  std::vector<std::uint64_t> live;
  while (true) {
    const auto message = heidi.ReceiveOneOf({CMDG_MISSED_MESSAGE, CMDG_CHAT});
    ASSERT_TRUE(message) << "the answer did not end";
    const Bytes body = BodyOf(*message);
    if (message->Command() == CMDG_MISSED_MESSAGE && body == Bytes(32, 0)) break;
    commands.push_back(message->Command());
    ASSERT_GE(body.size(), 24u);
    (message->Command() == CMDG_CHAT ? live : answered)
        .push_back(LittleEndian64(body.data() + (message->Command() == CMDG_CHAT ? 0 : 16)));
  }
  const std::uint16_t m = CMDG_MISSED_MESSAGE;
  EXPECT_EQ(commands, (std::vector<std::uint16_t>{m, m, CMDG_CHAT, m, m, CMDG_CHAT, m, m, m, m}));
  ASSERT_EQ(answered.size(), 8u);
  EXPECT_TRUE(std::is_sorted(answered.begin(), answered.end()));
  // The live copies are those of the two newest kept messages.
  EXPECT_EQ(live, (std::vector<std::uint64_t>{answered[6], answered[7]}));
  // They were held for one answer only.
  heidi.Send(CMDG_MESSAGES_SINCE, U32s({1008, 0, 0}));
  const auto again = MissedAnswer(heidi);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->size(), 8u);
  EXPECT_TRUE(heidi.Silent(CMDG_CHAT));
}

TEST_F(ChatRelayTest, SendRestrictionsBarReceivers) {
  {
    auto directory = Directory::Open(service.DirectoryPath(), {});
    EnsureRestrictionTables(*directory);
    SetRestrictionSet(*directory, 1001, 1, {1002});
  }
  RawSession alice = Member("alice");
  RawSession bob = Member("bob");
  RawSession carol = Member("carol");
  alice.Send(CMDG_CHAT, ChatBody(2, 1001, {1001, 9, 1002, 1003}, "who gets it"));
  EXPECT_TRUE(carol.Receive(CMDG_CHAT));
  EXPECT_TRUE(bob.Silent(CMDG_CHAT));
  // A broadcast to both: carol gets it, bob neither live nor kept for a later sign-in.
  alice.Send(CMDG_BROADCAST, ChatBody(3, 1001, {1002, 1003}, "to both", false));
  EXPECT_TRUE(carol.Receive(CMDG_BROADCAST));
  EXPECT_TRUE(bob.Silent(CMDG_BROADCAST));
  bob.Send(CMDG_MESSAGES_SINCE, U32s({1002, 0, 0}));
  const auto kept = MissedAnswer(bob);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->empty());
}

// Bob takes no message from strangers: alice's one-to-one message is refused with 75 {bob, 1}
// and never reaches him, a multi-person message still does, and once bob holds alice as a
// friend her messages reach him again.
TEST_F(ChatRelayTest, AReceiverWhoRefusesStrangersGetsNothingAndTheSenderIsTold) {
  {
    auto directory = Directory::Open(service.DirectoryPath(), {});
    PersonSetting closed;
    closed.allowTempChat = 0;
    PersonSettings(*directory).Save(1002, closed);
  }
  RawSession alice = Member("alice");
  RawSession bob = Member("bob");
  alice.Send(CMDG_CHAT, ChatBody(1, 1001, {1002}, "hello stranger"));
  const auto refusal = alice.Receive(CMDG_SYNC_ANSWER);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(BodyOf(*refusal), U32s({1002, 1}));
  EXPECT_TRUE(bob.Silent(CMDG_CHAT));

  alice.Send(CMDG_CHAT, ChatBody(2, 1001, {1001, 9, 1002}, "in a group"));
  EXPECT_TRUE(bob.Receive(CMDG_CHAT));

  {
    auto directory = Directory::Open(service.DirectoryPath(), {});
    SqlStatement befriend(directory->Database(),
                          "INSERT INTO friendship(owner_id,friend_id,group_id,state,update_time) "
                          "VALUES(1002,1001,0,1,1700000000)");
    befriend.Step();
  }
  alice.Send(CMDG_CHAT, ChatBody(1, 1001, {1002}, "hello friend"));
  const auto delivered = bob.Receive(CMDG_CHAT);
  ASSERT_TRUE(delivered);
  const Bytes copy = Relayed(*delivered);
  EXPECT_EQ(std::string(copy.end() - 4 - 12, copy.end() - 4), "hello friend");
  EXPECT_TRUE(alice.Silent(CMDG_SYNC_ANSWER));
}

}  // namespace

// The text of a relayed chat message: after its 12-byte prefix, the head {kind, sender, n,
// n receivers, reserved, font length 80, font}, then the text's length and the text.
std::string TextOf(const InboundPacket& message) {
  const Bytes body = Relayed(message);
  if (body.size() < 12) return {};
  const std::size_t head = 12 + 4 * std::size_t{LoadU32BE(body.data() + 8)} + 8 + 80;
  if (body.size() < head + 4) return {};
  const std::uint32_t length = LoadU32BE(body.data() + head);
  if (body.size() < head + 4 + length) return {};
  return std::string(body.begin() + static_cast<std::ptrdiff_t>(head + 4),
                     body.begin() + static_cast<std::ptrdiff_t>(head + 4 + length));
}

void WaitHandled(RawSession& session);

// A multi-person conversation that no invitation announced is learnt from its creator's first
// message; later messages reach its members only and come only from them, also after a member
// left. A refused message is shown not to arrive by the allowed one that follows it arriving
// first.
TEST_F(ChatRelayTest, AConversationLearntFromItsFirstMessageReachesItsMembersOnly) {
  RawSession alice = Member("alice");
  RawSession bob = Member("bob");
  RawSession carol = Member("carol");
  RawSession erin = Member("erin");
  for (RawSession* session : {&alice, &bob, &carol, &erin})
    ASSERT_TRUE(session->SignedIn());
  struct Step {
    const char* what;
    RawSession* from;
    std::uint32_t sender;
    std::vector<std::uint32_t> to;
    std::string text;
    std::vector<RawSession*> reached;
  };
  // Conversation (1001, 77): alice created it.
  const Step steps[] = {
      {"bob cannot open alice's conversation", &bob, 1002, {1001, 77, 1001, 1005}, "not mine", {}},
      {"alice's first message names bob and carol",
       &alice,
       1001,
       {1001, 77, 1002, 1003},
       "hello both",
       {&bob, &carol}},
      {"bob answers the members, not erin whom he lists",
       &bob,
       1002,
       {1001, 77, 1001, 1003, 1005},
       "hi alice",
       {&alice, &carol}},
      {"erin is no member", &erin, 1005, {1001, 77, 1001}, "let me in", {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Bytes body = U32s({2, step.sender, static_cast<std::uint32_t>(step.to.size())});
    const Bytes chat = ChatBody(2, step.sender, {}, step.text);
    Bytes ids;
    for (std::uint32_t id : step.to) {
      const Bytes one = U32s({id});
      ids.insert(ids.end(), one.begin(), one.end());
    }
    body.insert(body.end(), ids.begin(), ids.end());
    body.insert(body.end(), chat.begin() + 12, chat.end());
    step.from->Send(CMDG_CHAT, body);
    WaitHandled(*step.from);
    // What a session does not get here is shown by the next message it does get.
    for (RawSession* session : {&alice, &bob, &carol, &erin}) {
      if (session == step.from) continue;
      const bool reached =
          std::find(step.reached.begin(), step.reached.end(), session) != step.reached.end();
      if (reached) {
        const auto received = session->Receive(CMDG_CHAT);
        ASSERT_TRUE(received);
        EXPECT_EQ(TextOf(*received), step.text);
      }
    }
  }
  // Markers: the next chat message each non-reached session gets is the marker, so nothing
  // refused was waiting before it.
  carol.Send(CMDG_CHAT, ChatBody(1, 1003, {1005}, "marker"));
  const auto toErin = erin.Receive(CMDG_CHAT);
  ASSERT_TRUE(toErin);
  EXPECT_EQ(TextOf(*toErin), "marker");

  // Carol leaves; her messages no longer reach anybody, and bob hears of her leaving.
  carol.Send(CMDG_MULTICHAT_LEAVE, U32s({1001, 77, 1, 1003}));
  ASSERT_TRUE(bob.Receive(CMDG_MULTICHAT_LEAVE));
  WaitHandled(carol);
  carol.Send(CMDG_CHAT, ChatBody(2, 1003, {1001, 77, 1001, 1002}, "still here?"));
  WaitHandled(carol);
  alice.Send(CMDG_CHAT, ChatBody(1, 1001, {1002}, "marker"));
  const auto toBob = bob.Receive(CMDG_CHAT);
  ASSERT_TRUE(toBob);
  EXPECT_EQ(TextOf(*toBob), "marker");
}

// Waits until the service handled what the session sent before (its answer to a signal
// request comes after).
void WaitHandled(RawSession& session) {
  session.Send(CMDG_SIGNAL_REQUEST, {});
  ASSERT_TRUE(session.Receive(CMDG_SIGNAL));
}

// A public group's message addressed as the conversation window does it, [0, group]: the
// group's members get it; a non-member's message goes nowhere.
TEST_F(ChatRelayTest, GroupMessagesAddressedByCreatorZeroReachTheGroup) {
  RawSession alice = Member("alice");
  RawSession bob = Member("bob");
  RawSession carol = Member("carol");
  // All hands (10001): alice, bob, carol and others.
  alice.Send(CMDG_CHAT, ChatBody(2, 1001, {0, 10001}, "to all hands"));
  for (RawSession* member : {&bob, &carol}) {
    const auto received = member->Receive(CMDG_CHAT);
    ASSERT_TRUE(received);
    EXPECT_EQ(TextOf(*received), "to all hands");
  }
  bob.Send(CMDG_CHAT, ChatBody(2, 1002, {0, 10001}, "from bob"));
  const auto toAlice = alice.Receive(CMDG_CHAT);
  ASSERT_TRUE(toAlice);
  EXPECT_EQ(TextOf(*toAlice), "from bob");
  // Platform team (10002): carol, bob, erin; alice is not a member.
  alice.Send(CMDG_CHAT, ChatBody(2, 1001, {0, 10002}, "not my team"));
  WaitHandled(alice);
  carol.Send(CMDG_CHAT, ChatBody(2, 1003, {0, 10002}, "team marker"));
  const auto toBob = bob.Receive(CMDG_CHAT);
  ASSERT_TRUE(toBob);
  EXPECT_EQ(TextOf(*toBob), "team marker");
}

// A text longer than any conversation window sends is not relayed, as a chat message or as a
// broadcast; one of the longest length a window sends is. A refused text is shown not to
// arrive by the marker that follows it arriving first.
TEST_F(ChatRelayTest, TextsOverTheChatTextLimitAreNotRelayed) {
  RawSession alice = Member("alice");
  RawSession bob = Member("bob");
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn());
  const std::string longest(kMaxChatTextBytes, 'x');
  const std::string over(kMaxChatTextBytes + 1, 'x');
  struct Case {
    const char* name;
    std::uint16_t command;
    std::uint32_t kind;
    bool reserved;
  };
  const Case cases[] = {{"chat message", CMDG_CHAT, 1, true},
                        {"broadcast", CMDG_BROADCAST, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alice.Send(c.command, ChatBody(c.kind, 1001, {1002}, over, c.reserved));
    WaitHandled(alice);
    alice.Send(c.command, ChatBody(c.kind, 1001, {1002}, "marker", c.reserved));
    auto received = bob.Receive(c.command);
    ASSERT_TRUE(received);
    EXPECT_EQ(Relayed(*received), ChatBody(c.kind, 1001, {1002}, "marker", c.reserved));
    alice.Send(c.command, ChatBody(c.kind, 1001, {1002}, longest, c.reserved));
    received = bob.Receive(c.command);
    ASSERT_TRUE(received);
    EXPECT_EQ(Relayed(*received), ChatBody(c.kind, 1001, {1002}, longest, c.reserved));
  }
}
