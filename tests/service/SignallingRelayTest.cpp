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

TEST_F(SignallingRelayTest, MeetingSignallingReachesItsMembers) {
  alice.Send(CMDG_CONFERENCE_CREATE, U32s({kAlice, 31}));
  const auto created = alice.Receive(CMDG_CONFERENCE_CREATE);
  ASSERT_TRUE(created);
  EXPECT_EQ(U32At(*created, 8), 0u);  // result
  EXPECT_EQ(U32At(*created, 12), kAlice);
  EXPECT_EQ(Bytes(created->Body() + 28, created->Body() + created->BodySize()),
            U32s({0, 1, kAlice}));  // no text, one member

  const Bytes members =
      Concat({U32s({kAlice, 31}), Bytes{0, 0}, U32s({2, kBob, kCarol}), U32s({2, kBob, kCarol})});
  alice.Send(CMDG_CONFERENCE_MEMBERS, members);
  for (RawSession* member : {&bob, &carol}) {
    const auto invited = member->Receive(CMDG_CONFERENCE_MEMBERS);
    ASSERT_TRUE(invited);
    EXPECT_EQ(BodyOf(*invited), members);
  }

  bob.Send(CMDG_CONFERENCE_JOIN, Concat({U32s({kAlice, 31}), Bytes{0, 1, 0, 0}}));
  for (RawSession* member : {&alice, &carol}) {
    const auto joined = member->Receive(CMDG_CONFERENCE_JOIN);
    ASSERT_TRUE(joined);
    EXPECT_EQ(U32At(*joined, 8), kBob);
    EXPECT_EQ(U32At(*joined, 16), 3u);  // members
    EXPECT_EQ(LoadU16BE(joined->Body() + 20), 1);
  }
  EXPECT_TRUE(bob.Silent(CMDG_CONFERENCE_JOIN));

  carol.Send(CMDG_CONFERENCE_END, U32s({kBob, kAlice, 31}));  // only the starter removes others
  EXPECT_TRUE(bob.Silent(CMDG_CONFERENCE_END));
  bob.Send(CMDG_CONFERENCE_END, U32s({kBob, kAlice, 31}));  // leaves
  EXPECT_TRUE(alice.Receive(CMDG_CONFERENCE_END));
  EXPECT_TRUE(carol.Receive(CMDG_CONFERENCE_END));

  bob.Send(CMDG_CONFERENCE_JOIN,
           Concat({U32s({kAlice, 31}), Bytes{0, 1, 0, 0}}));  // no longer a member
  bob.Send(CMDG_CONFERENCE_UPDATE, U32s({kAlice, 31, 1, kBob}));
  EXPECT_TRUE(alice.Silent(CMDG_CONFERENCE_JOIN));
  EXPECT_TRUE(carol.Silent(CMDG_CONFERENCE_UPDATE));

  alice.Send(CMDG_CONFERENCE_UPDATE, U32s({kAlice, 31, 1, kCarol}));
  const auto update = carol.Receive(CMDG_CONFERENCE_UPDATE);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->Size(), 12u + 16);  // a single packet
  EXPECT_EQ(BodyOf(*update), U32s({kAlice, 31, 1, kCarol}));

  carol.Send(CMDG_CONFERENCE_REQUEST, Concat({U32s({kAlice, 31}), Bytes{0, 0, 0, 0}}));
  EXPECT_TRUE(alice.Receive(CMDG_CONFERENCE_REQUEST));
}

}  // namespace
