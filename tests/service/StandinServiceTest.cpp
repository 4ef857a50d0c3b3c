// The stand-in service driven in-process over loopback with raw UDP and TCP clients.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <thread>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "Md5.h"
#include "MessagePacket.h"
#include "PacketBuilder.h"
#include "ServiceTestClient.h"
#include "SocketIo.h"
#include "StandinService.h"
#include "TestSupport.h"

namespace {

// The account most tests sign in as. Its user id is 1001, so it appears in packet bodies as 00 00
// 03 e9.
const std::string kAlice = "alice@demo.pelquardo";
const std::string kPassword = "demo1234";

// Packets start with a 12-byte big-endian header: length at 0, command at 2, sequence number at 4,
// user id at 8. The body follows at 12. These readers check no bounds, so a test must know the
// packet is long enough before it uses them.
std::uint16_t Cmd(const PacketBytes& p) {
  return LoadU16BE(p.data() + 2);
}
std::uint32_t Seq(const PacketBytes& p) {
  return LoadU32BE(p.data() + 4);
}
std::uint32_t U32At(const PacketBytes& p, std::size_t offset) {
  return LoadU32BE(p.data() + offset);
}

// A zeroed packet of size bytes whose header carries its length and command.
PacketBytes RawPacket(std::uint16_t size, std::uint16_t command) {
  // The size must be at least 4, because the two stores below write the first four bytes whatever
  // the size.
  PacketBytes packet(size, 0);
  StoreU16BE(packet.data(), size);
  StoreU16BE(packet.data() + 2, command);
  return packet;
}

// The next packet numbered above `after`: resends of earlier ones that crossed an
// acknowledgement are skipped.
std::optional<PacketBytes> ReceiveAfter(const UdpTestClient& client, std::uint32_t after) {
  // Each turn waits afresh, so the loop ends with the first newer packet or with the first wait
  // that brings nothing; the caller then gets an empty optional.
  for (;;) {
    auto packet = client.Receive();
    if (!packet || Seq(*packet) > after) return packet;
  }
}

// What a client needs after signing in: the id that goes into every header, and the key that is
// XORed into its request counters.
struct SignedIn {
  std::uint32_t userId = 0;
  std::uint32_t key = 0;
};

// Runs a real service on a thread of its own while the test thread talks to it through sockets
// only. Hook lines to the phone port look into the service or make it act. A derived fixture
// changes m_options and then calls Start itself, because the options are read only there.
class StandinServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { Halt(); }

  // Open runs on the test thread before Run gets its own. Nothing waits for Run to begin, and the
  // tests read Ports() as soon as Start returns, so the ports have to be settled by then.
  void Start() {
    ASSERT_TRUE(m_dir.isValid());
    ServiceOptions options = m_options;
    // The path goes into a copy, and the folder belongs to this fixture object. GoogleTest makes a
    // new fixture for each test, so no test sees another's sign-ins.
    options.dbPath = m_dir.filePath("directory.db").toStdString();
    m_service = std::make_unique<StandinService>(options);
    m_service->Open();
    m_thread = std::thread([this] { m_service->Run(); });
  }
  void Halt() {
    // There is no service when Start failed before making one. Otherwise the order matters: Run
    // must have returned before the service is destroyed, and a thread still joinable at its
    // destruction would terminate the program.
    if (!m_service) return;
    m_service->Stop();
    m_thread.join();
    m_service.reset();
  }
  const ServicePorts& Ports() const { return m_service->Ports(); }
  // Sends one command line and returns the answer line, such as "ok 1" or "error not signed in".
  std::string Hook(const std::string& line) const { return HookCommand(Ports().phone, line); }

  PacketBytes Login(const UdpTestClient& client, const PacketBytes& request) {
    client.Send(Ports().login, request);
    auto reply = client.Receive();
    EXPECT_TRUE(reply);
    // Without a reply the failure is recorded and 56 zero bytes are returned, so callers can still
    // read the fixed offsets: the key field at 38 is 18 bytes long and ends at 56.
    return reply.value_or(PacketBytes(56, 0));
  }
  SignedIn SignIn(const UdpTestClient& client, const std::string& account = kAlice) {
    const PacketBytes reply = Login(client, LoginRequest(account, PasswordCredential(kPassword)));
    EXPECT_EQ(U32At(reply, 12), 1u);
    // The reply holds the user id as a number at 8 but the key as decimal text at 38, ended by a
    // zero byte where strtoul stops.
    return {U32At(reply, 8), static_cast<std::uint32_t>(std::strtoul(
                                 reinterpret_cast<const char*>(reply.data() + 38), nullptr, 10))};
  }
  // Sends a request with counter c and checks its acknowledgement.
  void SendRequest(const UdpTestClient& client, const SignedIn& s, std::uint32_t counter,
                   std::uint16_t command, std::span<const std::uint8_t> body = {}) {
    // The counter travels XORed with the session key and the acknowledgement returns it plain.
    // With key 1000, counter 1 is sent as 1001 and acknowledged as 1.
    client.Send(Ports().login, BuildPacket(command, counter ^ s.key, s.userId, body));
    const auto ack = client.Receive();
    ASSERT_TRUE(ack);
    // An acknowledgement is a bare header with command 0. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    EXPECT_EQ(ack->size(), 12u);
    EXPECT_EQ(Cmd(*ack), 0);
    EXPECT_EQ(Seq(*ack), counter);
  }

  ServiceOptions m_options = [] {
    ServiceOptions o;
    // A short interval keeps the tests that wait for resends quick. It also means that a packet
    // acknowledged late may arrive twice, which is why ReceiveAfter exists.
    o.resendMs = 150;
    return o;
  }();
  // Declared before the service, so the folder is removed only after the service that uses the
  // file in it is gone.
  QTemporaryDir m_dir;
  std::unique_ptr<StandinService> m_service;
  std::thread m_thread;
};

TEST_F(StandinServiceTest, RouteAnswerPointsAtThisProcess) {
  UdpTestClient client;
  PacketBytes query = RawPacket(280, 222);
  StoreU16BE(query.data() + 8, 14);
  // The 20 characters are copied without a terminator; the zeroed packet supplies it. The capitals
  // show that the lookup ignores case. The account field runs for 260 bytes from 16 to 276, where
  // the last word stands.
  std::memcpy(query.data() + 16, "ALICE@demo.pelquardo", 20);
  StoreU16BE(query.data() + 276, 1);
  client.Send(Ports().route, query);
  const auto answer = client.Receive();
  ASSERT_TRUE(answer);
  // 12 header bytes, 14 entries of 6 bytes up to offset 96, then a 16-byte trailer.
  ASSERT_EQ(answer->size(), 112u);
  EXPECT_EQ(U32At(*answer, 8), 14u);
  for (std::size_t k = 0; k < 14; ++k) {
    // An entry is a 4-byte address followed by a 2-byte port. Entry 3, for example, has its
    // address at 30 and its port at 34.
    const std::uint32_t address = U32At(*answer, 12 + 6 * k);
    const std::uint16_t port = LoadU16BE(answer->data() + 16 + 6 * k);
    SCOPED_TRACE(k);
    // Entry 3 carries a location code in place of an address, and its port stays 0.
    if (k == 3) {
      EXPECT_EQ(address, RouteServer::kLocationCode);
    } else {
      EXPECT_EQ(address, 0x7F000001u);
    }
    // Entries not named below are expected to have port 0.
    std::uint16_t expected = 0;
    if (k == 0 || k == 6) expected = Ports().login;
    if (k == 1) expected = Ports().fileRelay;
    if (k == 2) expected = Ports().offlineFile;
    if (k == 9) expected = Ports().attachment;
    if (k == 4) expected = Ports().rendezvousTcp;
    if (k == 5) expected = Ports().rendezvousUdp;
    if (k == 13) expected = Ports().assistRelay;
    // Comparing with Ports() alone would also pass if a server had no port, since both sides would
    // be 0.
    if (k == 2 || k == 9 || k == 4 || k == 5 || k == 13) {
      EXPECT_NE(expected, 0) << "the file servers, the rendezvous and the assistance relay listen";
    }
    EXPECT_EQ(port, expected);
  }
  EXPECT_EQ(U32At(*answer, 96), 3u);   // trailer length word
  EXPECT_EQ(U32At(*answer, 100), 1u);  // the account stays a mail address

  // The query is used again, so the whole account field is cleared before the next name goes in.
  std::memset(query.data() + 16, 0, 260);
  std::memcpy(query.data() + 16, "nobody@demo.pelquardo", 21);
  client.Send(Ports().route, query);
  const auto error = client.Receive();
  ASSERT_TRUE(error);
  // A refusal is told from an answer by its size: 12 bytes, with the code at 8, where the answer
  // has its entry count.
  ASSERT_EQ(error->size(), 12u);
  EXPECT_EQ(LoadU16BE(error->data() + 8), 2);
}

TEST_F(StandinServiceTest, VersionTableAndQrLocator) {
  UdpTestClient client;
  PacketBytes version = RawPacket(8, 106);
  StoreU32BE(version.data() + 4, 1);
  client.Send(Ports().route, version);
  const auto table = client.Receive();
  ASSERT_TRUE(table);
  EXPECT_EQ(LoadU16BE(table->data()), table->size());
  EXPECT_EQ(Cmd(*table), 107);
  EXPECT_EQ(LoadU16BE(table->data() + 8) & 2, 2);
  EXPECT_EQ(LoadU16BE(table->data() + 12), 1);
  const std::uint16_t records = LoadU16BE(table->data() + 14);
  ASSERT_GT(records, 0);
  std::size_t at = 16;
  // A record is 8 fixed bytes and a text ended by a zero byte. A record at 16 with the text "ab"
  // has its text at 24, its zero byte at 26, and the next record at 27. The bound is checked first
  // so that the search never starts beyond the packet.
  for (std::uint16_t r = 0; r < records; ++r) {
    ASSERT_LE(at + 8, table->size());
    const auto end =
        std::find(table->begin() + static_cast<std::ptrdiff_t>(at + 8), table->end(), 0);
    ASSERT_NE(end, table->end());
    at = static_cast<std::size_t>(end - table->begin()) + 1;
  }
  // The last record must end exactly at the end of the packet, so a wrong count or stray bytes
  // fail here.
  EXPECT_EQ(at, table->size());

  client.Send(Ports().route, BuildPacket(CMDG_QR_LOCATE, 0, 0));
  const auto locator = client.Receive();
  ASSERT_TRUE(locator);
  ASSERT_EQ(locator->size(), 68u);
  const std::uint8_t* a = locator->data();
  EXPECT_EQ(std::uint32_t(a[8]) | a[9] << 8 | a[10] << 16 | std::uint32_t(a[11]) << 24,
            0x7F000001u);
  EXPECT_EQ(std::uint32_t(a[48]) | a[49] << 8 | a[50] << 16 | std::uint32_t(a[51]) << 24,
            Ports().qr);
}

TEST_F(StandinServiceTest, LoginResultCodes) {
  const std::string good = PasswordCredential(kPassword);
  // The cases cover result 1 for success with any letter case, 0 for a wrong or empty credential,
  // 2 for an unknown account, 3 for dave's account and 8 for level 17 where the others send 18.
  const struct {
    std::string account;
    std::string credential;
    std::uint32_t level;
    std::uint32_t result;
  } cases[] = {
      {kAlice, good, 18, 1},
      {"Alice@Demo.Pelquardo", good, 18, 1},
      {kAlice, PasswordCredential("wrong"), 18, 0},
      {kAlice, "", 18, 0},
      {"nobody@demo.pelquardo", good, 18, 2},
      {"dave@demo.pelquardo", good, 18, 3},
      {"bob@demo.pelquardo", good, 17, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account + " " + std::to_string(c.result));
    // A socket of its own for each case: a second sign-in of alice sends a logoff notice to the
    // first session's address, which must not be read here as the login reply.
    UdpTestClient client;
    const PacketBytes reply = Login(client, LoginRequest(c.account, c.credential, 3, c.level));
    ASSERT_EQ(reply.size(), 56u);
    EXPECT_EQ(LoadU16BE(reply.data()), 56);
    EXPECT_EQ(Cmd(reply), 4);
    EXPECT_EQ(U32At(reply, 12), c.result);
    if (c.result == 1) {
      EXPECT_EQ(U32At(reply, 8), 1001u);
      EXPECT_EQ(U32At(reply, 28), 0x7F000001u);  // the address the server saw
      const char* key = reinterpret_cast<const char*>(reply.data() + 38);
      // Shows that the key text ends within its 18 bytes before strtoul runs over it.
      ASSERT_LT(strnlen(key, 18), 18u);
      EXPECT_GT(std::strtoul(key, nullptr, 10), 0u);
    } else {
      EXPECT_EQ(U32At(reply, 8), 0u);
    }
  }
}

TEST_F(StandinServiceTest, RepeatedLoginRequestGetsTheSameKey) {
  UdpTestClient client;
  const PacketBytes request = LoginRequest(kAlice, PasswordCredential(kPassword));
  const PacketBytes first = Login(client, request);
  const PacketBytes second = Login(client, request);
  // A client that lost the first reply sends the same request again. If that made a new key, the
  // two sides could disagree on the key that hides the counters.
  EXPECT_EQ(first, second);
}

TEST_F(StandinServiceTest, EveryDatagramAcknowledgedDuplicatesProcessedOnce) {
  UdpTestClient client;
  const SignedIn s = SignIn(client);
  // A presence change: with nobody else signed in it draws no answer of its own.
  const std::uint8_t body[] = {0, 0, 0x03, 0xe9, 0, 0, 0, 2};
  SendRequest(client, s, 1, 15, body);
  SendRequest(client, s, 1, 15, body);  // the client's resend
  // The hook line gives the transport, then the number, command, body length and body MD5 of the
  // last handled request. The number is still 1 after the resend.
  EXPECT_EQ(Hook("session " + kAlice).substr(0, 12), "ok udp 1 15 ");
  SendRequest(client, s, 2, 295);  // a command this service does not know
  EXPECT_EQ(Hook("session " + kAlice).substr(0, 13), "ok udp 2 295 ");

  client.Send(Ports().login, BuildHeartbeat(s.key, s.userId));
  const auto ack = client.Receive();
  ASSERT_TRUE(ack);
  EXPECT_EQ(Cmd(*ack), 0);
  // A heartbeat is acknowledged with number 0 and leaves the last handled request as it was.
  EXPECT_EQ(Seq(*ack), 0u);
  EXPECT_EQ(Hook("session " + kAlice).substr(0, 13), "ok udp 2 295 ");
  // The handled commands in order, the resend and the heartbeat not among them.
  EXPECT_EQ(Hook("commands " + kAlice), "ok 15 295");
  EXPECT_EQ(Hook("commands nobody@demo.pelquardo"), "error not signed in");

  // A datagram of another address for the same user belongs to no session.
  UdpTestClient stranger;
  // The user id, the key and the next counter are all right, so the sender's address alone makes
  // the service ignore this packet.
  stranger.Send(Ports().login, BuildPacket(CMDG_PRESENCE, 3 ^ s.key, s.userId, body));
  EXPECT_FALSE(stranger.Receive(300));
}

TEST_F(StandinServiceTest, ServerResendsUntilAcknowledgedThenSendsTheNext) {
  UdpTestClient client;
  const SignedIn s = SignIn(client);
  EXPECT_EQ(Hook("push " + kAlice + " 118"), "ok 1");
  // Queued while the first push is still unacknowledged. It must wait: the test sees number 1
  // twice before number 2.
  EXPECT_EQ(Hook("push " + kAlice + " 65 000003e9"), "ok 1");
  const auto first = client.Receive();
  ASSERT_TRUE(first);
  EXPECT_EQ(Cmd(*first), 118);
  EXPECT_EQ(Seq(*first), 1u);
  EXPECT_EQ(U32At(*first, 8), s.userId);
  const auto again = client.Receive();  // no acknowledgement: the same packet again
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  client.Send(Ports().login, BuildAck(1, s.key, s.userId));
  // Another copy of number 1 may have been sent before the acknowledgement arrived, so it is
  // skipped.
  const auto next = ReceiveAfter(client, 1);
  ASSERT_TRUE(next);
  EXPECT_EQ(Cmd(*next), 65);
  EXPECT_EQ(Seq(*next), 2u);
  EXPECT_EQ(U32At(*next, 12), 1001u);
}

TEST_F(StandinServiceTest, ServerGivesUpAfterTheResendBound) {
  UdpTestClient client;
  SignIn(client);
  ASSERT_EQ(Hook("push " + kAlice + " 118"), "ok 1");
  int copies = 0;
  // A silence of 1000 ms, much longer than the 150 ms resend interval, is taken as the end of the
  // copies.
  while (client.Receive(1000))
    ++copies;
  // The first sending plus maxResends repeats. After that the service ends the session itself, as
  // the hook shows.
  EXPECT_EQ(copies, 1 + m_options.maxResends);
  EXPECT_EQ(Hook("session " + kAlice), "error not signed in");
}

TEST_F(StandinServiceTest, MessagesInPartsBothWays) {
  UdpTestClient client;
  const SignedIn s = SignIn(client);
  std::vector<std::uint8_t> chat(3000);
  // A varying pattern makes the MD5 depend on the order of the bytes as well as their number. The
  // cast keeps the low byte: i = 37 gives 259, stored as 3.
  for (std::size_t i = 0; i < chat.size(); ++i)
    chat[i] = static_cast<std::uint8_t>(i * 7);
  std::uint32_t counter = 1;
  for (const auto& part : BuildParts(CMDG_CHAT, chat, 1, s.key, s.userId)) {
    client.Send(Ports().login, part);
    const auto ack = client.Receive();
    ASSERT_TRUE(ack);
    EXPECT_EQ(Seq(*ack), counter++);
  }
  const std::string description = Hook("session " + kAlice);
  // The joined message is described once, under the number of its first part, with its full length
  // of 3000. The prefix is 17 characters long, and the MD5 of the whole body follows it.
  EXPECT_EQ(description.substr(0, 17), "ok udp 1 74 3000 ");
  EXPECT_EQ(description.substr(17), Md5Hex(Md5Of(QByteArrayView(chat.data(), 3000))).toStdString());

  // Server to client: part commands always in parts, even a short body.
  std::string hex;
  for (int i = 0; i < 2000; ++i)
    hex += "ab";
  ASSERT_EQ(Hook("push " + kAlice + " 10 " + hex), "ok 1");
  ASSERT_EQ(Hook("push " + kAlice + " 14 000003e900000001"), "ok 1");
  const struct {
    std::uint16_t cmd, flags, length;
  } expected[] = {{10, 5, 1400}, {10, 2, 600}, {14, 3, 8}};
  std::uint32_t number = 1;
  for (const auto& e : expected) {
    // Every part has a sequence number of its own and is acknowledged before the next is awaited.
    const auto part = ReceiveAfter(client, number - 1);
    ASSERT_TRUE(part);
    const auto decoded = DecodePart(part->data(), part->size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->header.mCmd, e.cmd);
    EXPECT_EQ(decoded->header.mSeqNum, number);
    EXPECT_EQ(decoded->mFlags, e.flags);
    EXPECT_EQ(decoded->mPartLen, e.length);
    client.Send(Ports().login, BuildAck(number, s.key, s.userId));
    ++number;
  }
}

TEST_F(StandinServiceTest, TcpGreetingFramingAndNoAcknowledgements) {
  TcpTestClient tcp(Ports().login);
  // The greeting is plain text without a packet header, 15 characters and a line end. It has to be
  // read off first, or ReadPacket would take it for a packet.
  const auto greeting = tcp.Read(17);
  ASSERT_TRUE(greeting);
  EXPECT_EQ(std::string(greeting->begin(), greeting->end()), "connect success\r\n");
  tcp.SendPacket(LoginRequest(kAlice, PasswordCredential(kPassword)));
  const auto reply = tcp.ReadPacket();
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->size(), 56u);
  EXPECT_EQ(U32At(*reply, 12), 1u);
  const std::uint32_t key = static_cast<std::uint32_t>(
      std::strtoul(reinterpret_cast<const char*>(reply->data() + 38), nullptr, 10));

  const std::uint8_t body[] = {0, 0, 0x03, 0xe9, 0, 0, 0, 2};  // a presence change
  tcp.SendPacket(BuildPacket(CMDG_PRESENCE, 1 ^ key, 1001, body));
  tcp.SendPacket(BuildHeartbeat(key, 1001));
  EXPECT_FALSE(tcp.ReadPacket(300));  // nothing is acknowledged over TCP
  // With no acknowledgement over TCP, the hook is the only proof that the request was handled. The
  // heartbeat after it has not changed the last request.
  EXPECT_EQ(Hook("session " + kAlice).substr(0, 12), "ok tcp 1 15 ");

  ASSERT_EQ(Hook("push " + kAlice + " 118"), "ok 1");
  ASSERT_EQ(Hook("push " + kAlice + " 14 000003e900000001"), "ok 1");
  // Both pushes arrive though neither is acknowledged, still numbered 1 and 2 as over UDP.
  const auto first = tcp.ReadPacket();
  const auto second = tcp.ReadPacket();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(Seq(*first), 1u);
  EXPECT_EQ(Seq(*second), 2u);
  EXPECT_EQ(LoadU16BE(second->data() + 12), 3);  // one part

  // The length is given because the text begins with a zero byte, at which a plain C string would
  // end. The first two bytes announce a packet of 5 bytes.
  tcp.SendRaw(std::string("\x00\x05xxx\r\n", 7));  // mLen below 12 breaks the stream
  EXPECT_TRUE(tcp.Closed());
  EXPECT_EQ(Hook("session " + kAlice), "error not signed in");
}

TEST_F(StandinServiceTest, LogoffNoticeCarriesEachReason) {
  for (std::uint32_t reason : {1u, 3u, 4u, 5u, 6u, 8u, 13u}) {
    SCOPED_TRACE(reason);
    // Each notice ends the session, so each reason needs a new sign-in. The new socket keeps late
    // copies of the previous notice out of it.
    UdpTestClient client;
    const SignedIn s = SignIn(client);
    ASSERT_EQ(Hook("logoff " + kAlice + " " + std::to_string(reason)), "ok 1");
    const auto notice = client.Receive();
    ASSERT_TRUE(notice);
    ASSERT_EQ(notice->size(), 16u);
    EXPECT_EQ(Cmd(*notice), 5);
    EXPECT_EQ(U32At(*notice, 12), reason);
    client.Send(Ports().login, BuildAck(Seq(*notice), s.key, s.userId));
    EXPECT_EQ(Hook("session " + kAlice), "error not signed in");
  }
}

TEST_F(StandinServiceTest, SignInElsewhereForcesTheFirstSessionOff) {
  UdpTestClient first;
  SignIn(first);
  UdpTestClient second;
  SignIn(second);
  const auto notice = first.Receive();
  ASSERT_TRUE(notice);
  EXPECT_EQ(Cmd(*notice), 5);
  // Reason 6 is what a session gets when its account signs in elsewhere. The newer session stays
  // and hears nothing of it.
  EXPECT_EQ(U32At(*notice, 12), 6u);
  EXPECT_FALSE(second.Receive(300));
  EXPECT_EQ(Hook("session " + kAlice).substr(0, 6), "ok udp");
}

TEST_F(StandinServiceTest, ClientLogoffEndsTheSession) {
  UdpTestClient client;
  const SignedIn s = SignIn(client);
  // Command 5 is also the number of the server's own logoff notice. The request is still
  // acknowledged before the session is gone.
  SendRequest(client, s, 1, 5);
  EXPECT_EQ(Hook("session " + kAlice), "error not signed in");
}

TEST_F(StandinServiceTest, QrSignInWithOneTimeToken) {
  EXPECT_EQ(Hook("scan nosuchcode"), "error no such code");
  UdpTestClient qr;
  PacketBytes request = RawPacket(16, 20001);
  StoreU16BE(request.data() + 12, 13);
  qr.Send(Ports().qr, request);
  const auto code = qr.Receive();
  ASSERT_TRUE(code);
  EXPECT_EQ(LoadU16BE(code->data() + 2), 20002);
  EXPECT_EQ(Seq(*code), 1u);
  EXPECT_EQ(U32At(*code, 12), 0u);
  // The code's id stands where other packets have the user id, and each acknowledgement must carry
  // it. No session key exists yet, so the numbers travel plain.
  const std::uint32_t codeId = U32At(*code, 8);
  const std::string codeText(reinterpret_cast<const char*>(code->data() + 16));
  ASSERT_GE(codeText.size(), 11u);
  EXPECT_EQ(Hook("codes"), "ok " + codeText);
  qr.Send(Ports().qr, BuildPacket(CMDG_ACK, 1, codeId));  // acknowledged with seq and id echoed

  EXPECT_EQ(Hook("scan " + codeText), "ok");
  // The three packets of one code are numbered 1 to 3. A late copy of the one before may still
  // arrive, hence ReceiveAfter at each step.
  const auto scanned = ReceiveAfter(qr, 1);
  ASSERT_TRUE(scanned);
  EXPECT_EQ(LoadU16BE(scanned->data() + 2), 20004);
  EXPECT_EQ(Seq(*scanned), 2u);
  qr.Send(Ports().qr, BuildPacket(CMDG_ACK, 2, codeId));

  EXPECT_EQ(Hook("confirm " + codeText + " " + kAlice), "ok");
  const auto confirmed = ReceiveAfter(qr, 2);
  ASSERT_TRUE(confirmed);
  ASSERT_EQ(confirmed->size(), 320u);
  EXPECT_EQ(LoadU16BE(confirmed->data() + 2), 20006);
  EXPECT_EQ(Seq(*confirmed), 3u);
  qr.Send(Ports().qr, BuildPacket(CMDG_ACK, 3, codeId));
  // The account field is 260 bytes long, so the token starts at 23 + 260 = 283. Its 32 characters
  // and the zero byte end at 316, inside the 320-byte packet.
  const std::string account(reinterpret_cast<const char*>(confirmed->data() + 23));
  const std::string token(reinterpret_cast<const char*>(confirmed->data() + 283));
  EXPECT_EQ(account, kAlice);
  EXPECT_EQ(token.size(), 32u);
  EXPECT_NE(token, PasswordCredential(kPassword));
  EXPECT_EQ(Hook("scan " + codeText), "error no such code");  // used up

  UdpTestClient client;
  // The third argument 219 has the credential checked as a QR token; the password cases above pass
  // 3.
  EXPECT_EQ(U32At(Login(client, LoginRequest(account, token, 219)), 12), 1u);
  // A new socket with the same token is a new sign-in, not a resend that would get the first reply
  // again. The token was used up by the sign-in above, so the result is 0.
  UdpTestClient again;
  EXPECT_EQ(U32At(Login(again, LoginRequest(account, token, 219)), 12), 0u);
  UdpTestClient password;  // a password credential is no QR token
  EXPECT_EQ(U32At(Login(password, LoginRequest(kAlice, PasswordCredential(kPassword), 219)), 12),
            0u);
}

// A small output bound and a small receive buffer on the peer's side, so that a peer that does
// not read is dropped after a few hundred kilobytes, however slowly the machine runs.
class StandinOutputBoundTest : public StandinServiceTest {
 protected:
  // Replaces the base SetUp without calling it, since that would start a service before the bound
  // is set.
  void SetUp() override {
    m_options.maxPendingOutput = 16 << 10;
    Start();
  }
};

TEST_F(StandinOutputBoundTest, APeerThatDoesNotReadIsDropped) {
  // A hook client sends commands as fast as it can and never reads the answers. The service
  // keeps at most its output bound for it and then drops it; the test gives up after 256 MiB
  // or 120 s.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  const int receiveBuffer = 4096;
  // Set before connect, so that the small buffer limits the receive window from the start of the
  // connection.
  ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer), 0);
  const sockaddr_in to = LoopbackAddress(Ports().phone);
  ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
  std::string block;
  // A line is 29 bytes, so the block ends up with 2260 commands in 65540 bytes. One send can thus
  // ask for far more output than the 16384-byte bound.
  while (block.size() < 65536)
    block += "session " + kAlice + "\n";  // answered "error not signed in"
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::size_t sent = 0;
  bool dropped = false;
  while (!dropped && sent < (std::size_t{256} << 20) &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd writable{fd, POLLOUT, 0};
    // A timeout or an interrupted poll goes back to the loop condition, so the deadline is checked
    // at least about once a second.
    if (poll(&writable, 1, 1000) <= 0) continue;
    // MSG_DONTWAIT keeps a full send buffer from blocking the test past its deadline. MSG_NOSIGNAL
    // turns a closed connection into an error return instead of a SIGPIPE that would end the test
    // program.
    const ssize_t n = send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) sent += static_cast<std::size_t>(n);
    // A drop shows either as a failed send or as an error or hang-up from poll. The excepted errno
    // values only mean that the send should be tried again.
    dropped = (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ||
              (writable.revents & (POLLERR | POLLHUP)) != 0;
  }
  close(fd);
  EXPECT_TRUE(dropped) << sent << " bytes sent";
  // The service serves everyone else as before.
  EXPECT_EQ(Hook("session " + kAlice), "error not signed in");
}

class StandinTimingTest : public StandinServiceTest {
 protected:
  void SetUp() override {
    // Short enough to be waited out in a test, and set before Start because the service takes its
    // options there.
    m_options.sessionTimeoutMs = 1500;
    m_options.qrCodeLifetimeMs = 200;
    Start();
  }
};

TEST_F(StandinTimingTest, IdleSessionTimesOutAndCodeExpires) {
  UdpTestClient client;
  SignIn(client);
  EXPECT_EQ(Hook("session " + kAlice).substr(0, 6), "ok udp");
  // The hook is asked again and again until the session is gone, so asking about a session must
  // not count as activity that keeps it alive.
  EXPECT_TRUE(
      WaitUntil([this] { return Hook("session " + kAlice) == "error not signed in"; }, 10000));

  UdpTestClient qr;
  PacketBytes request = RawPacket(16, 20001);
  qr.Send(Ports().qr, request);
  const auto code = qr.Receive();
  ASSERT_TRUE(code);
  // Without this acknowledgement the next Receive could return a resend of the code instead of its
  // expiry.
  qr.Send(Ports().qr, BuildPacket(CMDG_ACK, 1, U32At(*code, 8)));
  const auto expired = qr.Receive();
  ASSERT_TRUE(expired);
  // The expiry is a bare header with command 20007. Afterwards the hook lists no code at all.
  EXPECT_EQ(LoadU16BE(expired->data() + 2), 20007);
  EXPECT_EQ(expired->size(), 12u);
  EXPECT_EQ(Hook("codes"), "ok");
}

TEST(DirectoryTest, StoresSaltedVerifiersAndGeneratesOrganisations) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("bench.db").toStdString();
  Directory::Generate(path, 120);
  auto directory = Directory::Open(path, "");
  // Generated accounts are numbered from 1 with five digits, so 120 people end at user00120 and
  // user00121 must not exist.
  const auto last = directory->FindAccount("user00120@bench.pelquardo");
  ASSERT_TRUE(last);
  const std::string credential = PasswordCredential(std::string(Directory::kGeneratedPassword));
  EXPECT_TRUE(Directory::VerifyCredential(*last, credential));
  EXPECT_FALSE(Directory::VerifyCredential(*last, PasswordCredential("other")));
  // The stored verifier must differ from the credential a client sends, so reading the file does
  // not directly give a usable one.
  EXPECT_NE(last->verifier, credential);
  const auto first = directory->FindAccount("user00001@bench.pelquardo");
  ASSERT_TRUE(first);
  // Both people have the same generated password; different salts keep that from showing in their
  // verifiers.
  EXPECT_NE(first->salt, last->salt);
  EXPECT_FALSE(directory->FindAccount("user00121@bench.pelquardo"));
}

}  // namespace
