// File offers, offline files, folders, remote assistance and voice signalling as the stand-in
// service relays them between raw signed-in sessions.

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "InProcessService.h"
#include "RawSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;
constexpr std::uint32_t kErin = 1005;  // never signed in here

using Bytes = std::vector<std::uint8_t>;

Bytes U32s(std::initializer_list<std::uint32_t> values) {
  Bytes bytes;
  for (std::uint32_t value : values) {
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  }
  return bytes;
}

Bytes Concat(std::initializer_list<Bytes> pieces) {
  Bytes all;
  for (const auto& piece : pieces)
    all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

Bytes Offer(std::uint32_t sender, std::uint32_t receiver, std::uint32_t id) {
  Bytes body = U32s({sender, receiver, id, 0, 4096});
  const std::string name = "plan.txt";
  body.insert(body.end(), name.begin(), name.end());
  body.resize(1044, 0);
  return body;
}

Bytes Notice(std::uint32_t sender, const std::vector<std::uint32_t>& receivers) {
  Bytes body = U32s({sender, static_cast<std::uint32_t>(receivers.size())});
  for (std::uint32_t r : receivers)
    body = Concat({body, U32s({r})});
  return Concat(
      {body, U32s({4 + 24 + 6, 0, kAlice, 31, 8, 0, 99, 6}), Bytes{'a', '.', 't', 'x', 't', 0}});
}

Bytes BodyOf(const InboundPacket& message) {
  return Bytes(message.Body(), message.Body() + message.BodySize());
}

std::uint32_t U32At(const InboundPacket& message, std::size_t offset) {
  return LoadU32BE(message.Body() + offset);
}

std::uint32_t LittleU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// Registers a control connection for the key at the remote-assistance relay: the relay's
// answer, or nothing when it closed the connection unanswered.
std::optional<Bytes> RegisterAtRelay(std::uint16_t port, std::uint32_t high, std::uint32_t low) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::optional<Bytes> answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    // Register: length 28, channel 2, the version mark 1001, command 21, key, kind 0, role 0.
    Bytes message = Concat({Bytes{0, 28, 0, 2}, U32s({0, 1001}), Bytes{0, 21, 0, 0},
                            U32s({high, low}), Bytes{0, 0, 0, 0}});
    if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) == 28) {
      Bytes got(24);
      std::size_t done = 0;
      pollfd entry{fd, POLLIN, 0};
      while (done < got.size() && ::poll(&entry, 1, 10000) == 1) {
        const ssize_t n = ::recv(fd, got.data() + done, got.size() - done, 0);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      if (done == got.size()) answer = got;
    }
  }
  ::close(fd);
  return answer;
}

class SignallingRelayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(alice.SignedIn() && bob.SignedIn() && carol.SignedIn()); }

  InProcessService service;
  RawSession alice{service.LoginPort(), "alice@demo.pelquardo"};
  RawSession bob{service.LoginPort(), "bob@demo.pelquardo"};
  RawSession carol{service.LoginPort(), "carol@demo.pelquardo"};
};

TEST_F(SignallingRelayTest, OfferAndAnswersGoToTheOtherParty) {
  alice.Send(CMDG_FILE_REQUEST, Offer(kAlice, kBob, 5));
  const auto offer = bob.Receive(CMDG_FILE_REQUEST);
  ASSERT_TRUE(offer);
  EXPECT_EQ(BodyOf(*offer), Offer(kAlice, kBob, 5));

  const struct {
    RawSession* from;
    RawSession* to;
    std::uint16_t command;
  } answers[] = {{&bob, &alice, 29},
                 {&alice, &bob, 113},
                 {&bob, &alice, 27},
                 {&alice, &bob, 51},
                 {&bob, &alice, 53}};
  for (const auto& a : answers) {
    a.from->Send(a.command, U32s({kAlice, kBob, 5}));
    const auto relayed = a.to->Receive(a.command);
    ASSERT_TRUE(relayed) << a.command;
    EXPECT_EQ(BodyOf(*relayed), U32s({kAlice, kBob, 5}));
  }
  EXPECT_TRUE(carol.Silent(CMDG_FILE_ACCEPT));
}

TEST_F(SignallingRelayTest, ForgedOrMisplacedSignallingIsRefused) {
  alice.Send(CMDG_FILE_REQUEST, Offer(kCarol, kBob, 5));  // claims to be carol
  alice.Send(CMDG_FOLDER_REQUEST, Offer(kCarol, kBob, 6));
  const Bytes whole = Offer(kAlice, kBob, 7);
  alice.Send(CMDG_FILE_REQUEST, Bytes(whole.begin(), whole.begin() + 100));
  EXPECT_TRUE(bob.Silent(CMDG_FILE_REQUEST));
  EXPECT_TRUE(bob.Silent(CMDG_FOLDER_REQUEST));

  alice.Send(CMDG_FILE_ACCEPT, U32s({kCarol, kBob, 5}));    // alice is neither party
  alice.Send(CMDG_FILE_ACCEPT, U32s({kAlice, kBob, 5}));    // only the receiver accepts
  bob.Send(CMDG_FILE_TO_OFFLINE, U32s({kAlice, kBob, 5}));  // only the sender switches to offline
  bob.Send(CMDG_FILE_CANCEL, U32s({kAlice, kBob}));         // short
  EXPECT_TRUE(bob.Silent(CMDG_FILE_ACCEPT));
  EXPECT_TRUE(carol.Silent(CMDG_FILE_ACCEPT));
  EXPECT_TRUE(alice.Silent(CMDG_FILE_TO_OFFLINE));
  EXPECT_TRUE(alice.Silent(CMDG_FILE_CANCEL));

  alice.Send(CMDG_FILE_NOTICE, Notice(kCarol, {kBob}));
  Bytes cut = Notice(kAlice, {kBob});
  cut.pop_back();
  alice.Send(CMDG_FILE_NOTICE, cut);
  EXPECT_TRUE(bob.Silent(CMDG_FILE_NOTICE));
}

TEST_F(SignallingRelayTest, OfferToAnAbsentUserComesBackRefused) {
  alice.Send(CMDG_FILE_REQUEST, Offer(kAlice, kErin, 9));
  const auto refused = alice.Receive(CMDG_FILE_CANCEL);
  ASSERT_TRUE(refused);
  EXPECT_EQ(BodyOf(*refused), U32s({kAlice, kErin, 9}));
  alice.Send(CMDG_FOLDER_REQUEST, Offer(kAlice, kErin, 10));
  const auto folder = alice.Receive(CMDG_FOLDER_CANCEL);
  ASSERT_TRUE(folder);
  EXPECT_EQ(BodyOf(*folder), U32s({kAlice, kErin, 10}));
}

TEST_F(SignallingRelayTest, NoticesReachTheListedReceivers) {
  alice.Send(CMDG_FILE_NOTICE, Notice(kAlice, {kBob, kCarol, kAlice}));
  for (RawSession* member : {&bob, &carol}) {
    const auto notice = member->Receive(CMDG_FILE_NOTICE);
    ASSERT_TRUE(notice);
    EXPECT_EQ(BodyOf(*notice), Notice(kAlice, {kBob, kCarol, kAlice}));
  }
  EXPECT_TRUE(alice.Silent(CMDG_FILE_NOTICE));

  // 43 carries one new message id (little-endian, as chat messages do) and the time in front.
  alice.Send(CMDG_OFFLINE_FILE_NOTICE, Notice(kAlice, {kBob, kCarol}));
  const auto toBob = bob.Receive(CMDG_OFFLINE_FILE_NOTICE);
  const auto toCarol = carol.Receive(CMDG_OFFLINE_FILE_NOTICE);
  ASSERT_TRUE(toBob && toCarol);
  const Bytes bobBody = BodyOf(*toBob);
  EXPECT_EQ(Bytes(bobBody.begin() + 12, bobBody.end()), Notice(kAlice, {kBob, kCarol}));
  EXPECT_EQ(Bytes(bobBody.begin(), bobBody.begin() + 8),
            Bytes(toCarol->Body(), toCarol->Body() + 8));
  EXPECT_NE(Bytes(bobBody.begin(), bobBody.begin() + 8), Bytes(8, 0));
  EXPECT_NEAR(U32At(*toBob, 8), std::time(nullptr), 5);

  alice.Send(CMDG_FOLDER_NOTICE, Notice(kAlice, {kCarol}));
  ASSERT_TRUE(carol.Receive(CMDG_FOLDER_NOTICE));
  EXPECT_TRUE(bob.Silent(CMDG_FOLDER_NOTICE));
}

TEST_F(SignallingRelayTest, OfflineFileArrivesWithItsIdHighWordFirst) {
  alice.Send(CMDG_OFFLINE_FILE, Offer(kAlice, kBob, 12));
  const auto file = bob.Receive(CMDG_OFFLINE_FILE);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->Size(), 12u + 12 + 1044);  // a single packet
  EXPECT_NE((std::uint64_t{U32At(*file, 0)} << 32) | U32At(*file, 4), 0u);
  EXPECT_NEAR(U32At(*file, 8), std::time(nullptr), 5);
  EXPECT_EQ(Bytes(file->Body() + 12, file->Body() + file->BodySize()), Offer(kAlice, kBob, 12));
  alice.Send(CMDG_VISITOR_OFFLINE_FILE, Offer(kAlice, kBob, 13));  // no visitor side
  EXPECT_TRUE(bob.Silent(CMDG_VISITOR_OFFLINE_FILE));
}

TEST_F(SignallingRelayTest, AssistanceIdIsGivenByTheServiceAndChecked) {
  alice.Send(CMDG_REMOTE_ASSIST_REQUEST,
             Concat({U32s({0xFFFFFFFF, 0xFFFFFFFF, kAlice, kBob}), Bytes{0, 1, 0xEE, 0xEE}}));
  const auto request = bob.Receive(CMDG_REMOTE_ASSIST_REQUEST);
  ASSERT_TRUE(request);
  const std::uint32_t high = U32At(*request, 0);
  const std::uint32_t low = U32At(*request, 4);
  EXPECT_NE((std::uint64_t{high} << 32) | low, 0xFFFFFFFFFFFFFFFFULL);
  EXPECT_EQ(BodyOf(*request), Concat({U32s({high, low, kAlice, kBob}), Bytes{0, 1, 0, 0}}));
  // The asking user is given the id, as an answer of the peer with code 10.
  const auto issued = alice.Receive(CMDG_REMOTE_ASSIST_REPLY);
  ASSERT_TRUE(issued);
  EXPECT_EQ(BodyOf(*issued), U32s({high, low, kBob, kAlice, 10}));

  // The asking user cannot accept the request himself: not relayed.
  alice.Send(CMDG_REMOTE_ASSIST_REPLY, U32s({high, low, kAlice, kBob, 1}));
  EXPECT_TRUE(bob.Silent(CMDG_REMOTE_ASSIST_REPLY));
  carol.Send(CMDG_REMOTE_ASSIST_REPLY, U32s({high, low, kCarol, kAlice, 1}));  // not a party
  bob.Send(CMDG_REMOTE_ASSIST_REPLY, U32s({high, low + 1, kBob, kAlice, 1}));  // no such id
  alice.Send(CMDG_REMOTE_ASSIST_REQUEST, U32s({0, 0, kCarol, kBob, 0}));       // forged requester
  EXPECT_TRUE(alice.Silent(CMDG_REMOTE_ASSIST_REPLY));
  EXPECT_TRUE(bob.Silent(CMDG_REMOTE_ASSIST_REQUEST));

  // Until the peer accepts, the id opens nothing at the remote-assistance relay.
  EXPECT_FALSE(RegisterAtRelay(service.AssistRelayPort(), high, low));
  bob.Send(CMDG_REMOTE_ASSIST_REPLY, U32s({high, low, kBob, kAlice, 1}));  // accepted
  ASSERT_TRUE(alice.Receive(CMDG_REMOTE_ASSIST_REPLY));
  // Now it is a session key there: the relay acknowledges the registration (sub-command 100,
  // the fields little-endian as the relay delivers them).
  const auto acknowledged = RegisterAtRelay(service.AssistRelayPort(), high, low);
  ASSERT_TRUE(acknowledged);
  EXPECT_EQ(Bytes(acknowledged->begin(), acknowledged->begin() + 4), (Bytes{24, 0, 1, 0}));
  EXPECT_EQ(LittleU32(acknowledged->data() + 12), high);
  EXPECT_EQ(LittleU32(acknowledged->data() + 16), low);
  EXPECT_EQ(Bytes(acknowledged->begin() + 20, acknowledged->end()), (Bytes{0, 0, 100, 0}));
  alice.Send(CMDG_REMOTE_ASSIST_REPLY, U32s({high, low, kAlice, kBob, 3}));  // ended by either side
  const auto ended = bob.Receive(CMDG_REMOTE_ASSIST_REPLY);
  ASSERT_TRUE(ended);
  EXPECT_EQ(U32At(*ended, 16), 3u);
  bob.Send(CMDG_REMOTE_ASSIST_REPLY, U32s({high, low, kBob, kAlice, 3}));  // the id is gone
  EXPECT_TRUE(alice.Silent(CMDG_REMOTE_ASSIST_REPLY));
  EXPECT_FALSE(RegisterAtRelay(service.AssistRelayPort(), high, low));
}

TEST_F(SignallingRelayTest, CallInvitationGetsACallIdAndControlsAreRelayed) {
  alice.Send(CMDG_VOICE_INVITE, Concat({U32s({7, 7, 7, kAlice, kBob, 7}), Bytes{0, 7, 0, 0}}));
  const auto invite = bob.Receive(CMDG_VOICE_INVITE);
  ASSERT_TRUE(invite);
  ASSERT_EQ(invite->Size(), 40u);
  const std::uint32_t high = U32At(*invite, 0);
  const std::uint32_t low = U32At(*invite, 4);
  EXPECT_NE((std::uint64_t{high} << 32) | low, 0x0000000700000007ULL);
  EXPECT_NEAR(U32At(*invite, 8), std::time(nullptr), 5);
  EXPECT_EQ(U32At(*invite, 12), kAlice);
  EXPECT_EQ(U32At(*invite, 16), kBob);
  // The voice server the callee will name when it accepts.
  EXPECT_EQ(U32At(*invite, 20), 0x7F000001u);
  EXPECT_EQ(LoadU16BE(invite->Body() + 24), service.VoicePort());
  // The inviter has the session id before any answer.
  const auto session = alice.Receive(CMDG_VOICE_CONTROL);
  ASSERT_TRUE(session);
  EXPECT_EQ(BodyOf(*session), Concat({U32s({high, low, kBob, kAlice, 22, 0x7F000001u}),
                                      Bytes{std::uint8_t(service.VoicePort() >> 8),
                                            std::uint8_t(service.VoicePort()), 0, 0}}));

  alice.Send(CMDG_VOICE_INVITE,
             Concat({U32s({0, 0, 0, kCarol, kBob, 0}), Bytes(4, 0)}));  // forged inviter
  EXPECT_TRUE(bob.Silent(CMDG_VOICE_INVITE));

  const Bytes control = Concat({U32s({high, low, kBob, kAlice, 1, 42}), Bytes{0, 9, 0, 0}});
  bob.Send(CMDG_VOICE_CONTROL, control);
  const auto answer = alice.Receive(CMDG_VOICE_CONTROL);
  ASSERT_TRUE(answer);
  EXPECT_EQ(BodyOf(*answer), control);
  carol.Send(CMDG_VOICE_CONTROL, control);  // claims to be bob
  EXPECT_TRUE(alice.Silent(CMDG_VOICE_CONTROL));
}

// A meeting of alice's conversation 31 as the clients' panels drive it: alice opens it as host,
// invites bob and carol, both ask for its state and join; then the password, a kick, a leave
// and the dissolution, each reaching whom the panels expect it to.
class MeetingSignallingTest : public SignallingRelayTest {
 protected:
  static Bytes Request(std::uint16_t code) {
    return Concat({U32s({kAlice, 31}), Bytes{std::uint8_t(code >> 8), std::uint8_t(code), 0, 0}});
  }
  Bytes VoicePort() const {
    return {std::uint8_t(service.VoicePort() >> 8), std::uint8_t(service.VoicePort())};
  }
  // The state answer of a running meeting: host, address, number, port, password, members.
  Bytes State(const std::string& password, std::initializer_list<std::uint32_t> members) const {
    Bytes body =
        Concat({U32s({kAlice, 31, 0, kAlice, 0x7F000001u, 31}), VoicePort(), Bytes{0, 0},
                U32s({std::uint32_t(password.size())}), Bytes(password.begin(), password.end()),
                U32s({std::uint32_t(members.size())})});
    for (std::uint32_t member : members)
      body = Concat({body, U32s({member})});
    return body;
  }
  std::optional<Bytes> Answer(RawSession& session, std::uint16_t command, const Bytes& body) {
    session.Send(command, body);
    const auto answer =
        session.Receive(command == CMDG_CONFERENCE_REQUEST ? CMDG_CONFERENCE_ANSWER : command);
    return answer ? std::optional(BodyOf(*answer)) : std::nullopt;
  }
  static Bytes MemberChange(std::uint32_t user, std::uint16_t change) {
    return Concat({U32s({user, kAlice, 31}), Bytes{0, std::uint8_t(change)}});
  }
  // Opens the meeting with alice joined and bob and carol invited.
  void Open() {
    ASSERT_EQ(Answer(alice, CMDG_CONFERENCE_REQUEST, Request(0)),
              Concat({U32s({kAlice, 31, kAlice, 0x7F000001u, 31}), Bytes{0, 1}, VoicePort()}));
    const auto joined = Answer(alice, CMDG_CONFERENCE_JOIN, Request(0));
    ASSERT_TRUE(joined);
    EXPECT_EQ(Bytes(joined->begin() + 16, joined->end()), Concat({U32s({1}), Bytes{0, 0, 0, 0}}));
    const Bytes members = Concat({U32s({kAlice, 31}), Bytes{0, 0}, U32s({3, kAlice, kBob, kCarol}),
                                  U32s({2, kBob, kCarol})});
    alice.Send(CMDG_CONFERENCE_MEMBERS, members);
    for (RawSession* member : {&bob, &carol}) {
      const auto invited = member->Receive(CMDG_CONFERENCE_MEMBERS);
      ASSERT_TRUE(invited);
      EXPECT_EQ(BodyOf(*invited), members);
    }
  }
  // The member asks for the state and joins: the members in already hear of it.
  void Join(RawSession& member, std::uint32_t id, std::initializer_list<RawSession*> in) {
    EXPECT_TRUE(Answer(member, CMDG_CONFERENCE_CREATE, U32s({kAlice, 31})));
    const auto joined = Answer(member, CMDG_CONFERENCE_JOIN, Request(0));
    ASSERT_TRUE(joined);
    EXPECT_EQ(Bytes(joined->begin(), joined->begin() + 12), U32s({kAlice, 31, id}));
    EXPECT_EQ(Bytes(joined->end() - 2, joined->end()), (Bytes{0, 0}));  // not refused
    for (RawSession* other : in) {
      const auto told = other->Receive(CMDG_CONFERENCE_MEMBER_STATE);
      ASSERT_TRUE(told);
      EXPECT_EQ(BodyOf(*told), MemberChange(id, 0));
    }
  }
};

TEST_F(MeetingSignallingTest, TheAnswersNameTheHostTheVoiceServerAndTheMembers) {
  // Before it runs: no state, no join, nobody may invite or dissolve.
  EXPECT_EQ(Answer(bob, CMDG_CONFERENCE_CREATE, U32s({kAlice, 31})), U32s({kAlice, 31, 1}));
  const auto refused = Answer(bob, CMDG_CONFERENCE_JOIN, Request(0));
  ASSERT_TRUE(refused);
  EXPECT_EQ(Bytes(refused->end() - 2, refused->end()), (Bytes{0, 1}));
  ASSERT_NO_FATAL_FAILURE(Open());
  // A second opening names the host and that the meeting ran already.
  EXPECT_EQ(Answer(bob, CMDG_CONFERENCE_REQUEST, Request(0)),
            Concat({U32s({kAlice, 31, kAlice, 0x7F000001u, 31}), Bytes{0, 0}, VoicePort()}));
  // Only the members who joined are in the state: the invited are not yet.
  EXPECT_EQ(Answer(bob, CMDG_CONFERENCE_CREATE, U32s({kAlice, 31})), State("", {kAlice}));
  ASSERT_NO_FATAL_FAILURE(Join(bob, kBob, {&alice}));
  // The host's password reaches the members and the invited, and the state carries it.
  const Bytes password = Concat({U32s({kAlice, 31}), Bytes{'o', 'p', 'e', 'n'}, Bytes(32, 0)});
  alice.Send(CMDG_CONFERENCE_REQUEST, password);
  for (RawSession* member : {&bob, &carol}) {
    const auto told = member->Receive(CMDG_CONFERENCE_REQUEST);
    ASSERT_TRUE(told);
    EXPECT_EQ(BodyOf(*told), password);
  }
  bob.Send(CMDG_CONFERENCE_REQUEST, password);  // not the host's
  EXPECT_TRUE(carol.Silent(CMDG_CONFERENCE_REQUEST));
  EXPECT_EQ(Answer(carol, CMDG_CONFERENCE_CREATE, U32s({kAlice, 31})),
            State("open", {kAlice, kBob}));
  ASSERT_NO_FATAL_FAILURE(Join(carol, kCarol, {&alice, &bob}));
  // An update reaches the users it lists, and changes no membership.
  const Bytes update = U32s({kAlice, 31, 2, kBob, kCarol});
  alice.Send(CMDG_CONFERENCE_UPDATE, update);
  for (RawSession* member : {&bob, &carol}) {
    const auto told = member->Receive(CMDG_CONFERENCE_UPDATE);
    ASSERT_TRUE(told);
    EXPECT_EQ(BodyOf(*told), update);
  }
  EXPECT_EQ(Answer(bob, CMDG_CONFERENCE_CREATE, U32s({kAlice, 31})),
            State("open", {kAlice, kBob, kCarol}));
}

TEST_F(MeetingSignallingTest, AKickALeaveAndTheDissolutionReachWhomTheyConcern) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Join(bob, kBob, {&alice}));
  ASSERT_NO_FATAL_FAILURE(Join(carol, kCarol, {&alice, &bob}));
  // Only the host removes another member, and never itself.
  bob.Send(CMDG_CONFERENCE_END, U32s({kCarol, kAlice, 31}));
  alice.Send(CMDG_CONFERENCE_END, U32s({kAlice, kAlice, 31}));
  EXPECT_TRUE(carol.Silent(CMDG_CONFERENCE_END));
  // The host removes carol: she is told, the members hear that she left.
  alice.Send(CMDG_CONFERENCE_END, U32s({kCarol, kAlice, 31}));
  const auto removed = carol.Receive(CMDG_CONFERENCE_END);
  ASSERT_TRUE(removed);
  EXPECT_EQ(BodyOf(*removed), U32s({kCarol, kAlice, 31}));
  for (RawSession* member : {&alice, &bob}) {
    const auto left = member->Receive(CMDG_CONFERENCE_MEMBER_STATE);
    ASSERT_TRUE(left);
    EXPECT_EQ(BodyOf(*left), MemberChange(kCarol, 1));
  }
  EXPECT_TRUE(bob.Silent(CMDG_CONFERENCE_END));
  EXPECT_EQ(Answer(carol, CMDG_CONFERENCE_CREATE, U32s({kAlice, 31})), State("", {kAlice, kBob}));
  // Bob leaves: alice hears it.
  bob.Send(CMDG_CONFERENCE_JOIN, Request(1));
  const auto gone = alice.Receive(CMDG_CONFERENCE_MEMBER_STATE);
  ASSERT_TRUE(gone);
  EXPECT_EQ(BodyOf(*gone), MemberChange(kBob, 1));
  ASSERT_NO_FATAL_FAILURE(Join(bob, kBob, {&alice}));
  // Only the host dissolves; then every member and invited user hears that it ended (carol,
  // removed, is neither any longer).
  bob.Send(CMDG_CONFERENCE_REQUEST, Request(3));
  alice.Send(CMDG_CONFERENCE_REQUEST, Request(3));
  const auto ended = bob.Receive(CMDG_CONFERENCE_CREATE);
  ASSERT_TRUE(ended);
  EXPECT_EQ(BodyOf(*ended), U32s({kAlice, 31, 1}));
  EXPECT_TRUE(carol.Silent(CMDG_CONFERENCE_CREATE));
  EXPECT_TRUE(alice.Silent(CMDG_CONFERENCE_CREATE));
  EXPECT_EQ(Answer(bob, CMDG_CONFERENCE_CREATE, U32s({kAlice, 31})), U32s({kAlice, 31, 1}));
}

TEST_F(MeetingSignallingTest, AHostSigningOutEndsTheMeetingAndAMemberLeavesIt) {
  {
    RawSession erin(service.LoginPort(), "erin@demo.pelquardo");
    ASSERT_TRUE(erin.SignedIn());
    const std::uint32_t id = erin.UserId();
    // Erin hosts the meeting of her conversation 40 with bob in it.
    const Bytes open = Concat({U32s({id, 40}), Bytes{0, 0, 0, 0}});
    erin.Send(CMDG_CONFERENCE_REQUEST, open);
    ASSERT_TRUE(erin.Receive(CMDG_CONFERENCE_ANSWER));
    erin.Send(CMDG_CONFERENCE_JOIN, open);
    ASSERT_TRUE(erin.Receive(CMDG_CONFERENCE_JOIN));
    bob.Send(CMDG_CONFERENCE_JOIN, open);
    ASSERT_TRUE(bob.Receive(CMDG_CONFERENCE_JOIN));
    ASSERT_TRUE(erin.Receive(CMDG_CONFERENCE_MEMBER_STATE));
    erin.Logoff();
    const auto ended = bob.Receive(CMDG_CONFERENCE_CREATE);
    ASSERT_TRUE(ended);
    EXPECT_EQ(BodyOf(*ended), U32s({id, 40, 1}));
  }
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Join(bob, kBob, {&alice}));
  bob.Logoff();
  const auto left = alice.Receive(CMDG_CONFERENCE_MEMBER_STATE);
  ASSERT_TRUE(left);
  EXPECT_EQ(BodyOf(*left), MemberChange(kBob, 1));
}

}  // namespace
