// The TCP way to the peer's addresses: the text lines both ends write and read, what the client
// sends (five registrations on UDP, then its line), how each way the exchange can go wrong ends
// the transfer with its own text, a cancel ending the wait at once, and the stand-in's side.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cerrno>
#include <future>
#include <string>

#include "LocalAddresses.h"
#include "LoopbackServer.h"
#include "PeerDiscovery.h"
#include "PeerLink.h"
#include "PeerRendezvousLines.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "TransferCancel.h"
#include "TransferLimits.h"

namespace {

// Addresses are held as host-order numbers, so this one is 2130706433 in decimal, the form in
// which the replies below give the public address.
constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kHome = 0xC0A80102;  // 192.168.1.2

// Twenty "0" tokens after the given leading LAN tokens.
std::string LanTokens(const std::string& leading, int given) {
  // The leading text must begin with a blank and hold exactly as many tokens as the second
  // argument says. One given token is followed by 19 zeros, and the result can be joined straight
  // onto the ids before it.
  std::string tokens = leading;
  for (int i = given; i < 20; ++i)
    tokens += " 0";
  return tokens;
}

TEST(RendezvousLines, TheClientsLineCarriesEachAddressAsItsStoredBytesReadLittleEndian) {
  PeerRegistration r;
  r.ownId = 1001;
  r.peerId = 1002;
  r.transferId = 77;
  r.lan = {kLoopback, kHome};
  r.lanPort = 4000;
  const std::string line = BuildConnectFileIpLine(r);
  // 127.0.0.1 is the bytes 7f 00 00 01, read little-endian 0x0100007f.
  EXPECT_EQ(line, "connectfileip 77 1001 1002" + LanTokens(" 16777343 33663168", 2) + " 4000\r\n");
  const auto read = ReadConnectFileIpLine(line);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ownId, 1001u);
  EXPECT_EQ(read->peerId, 1002u);
  EXPECT_EQ(read->transferId, 77u);
  // The eighteen "0" tokens that fill the line do not come back as addresses.
  EXPECT_EQ(read->lan, r.lan);
  EXPECT_EQ(read->lanPort, 4000);
}

TEST(RendezvousLines, TheServerTakesOnlyAWholeLineOfNumbersInRange) {
  const std::string good = "connectfileip 77 1001 1002" + LanTokens(" 16777343", 1) + " 4000";
  struct Case {
    std::string line;
    bool taken;
  };
  // The line end is optional, but the count of tokens is not: one more number after the port is
  // refused. A line whose LAN tokens are all zero is refused as well. "connectfileip" has 13
  // characters, so substr(13) leaves the numbers behind a wrong first word. 4294967296 is one more
  // than 32 bits hold, and 65536 one more than a port can be.
  for (const Case& c :
       {Case{good + "\r\n", true}, Case{good, true},
        Case{"connectfileip 77 1001 1002" + LanTokens("", 0) + "\r\n", false},
        Case{good + " 5\r\n", false}, Case{"connectfile" + good.substr(13), false},
        Case{"connectfileip 77 1001 4294967296" + LanTokens("", 0) + " 4000", false},
        Case{"connectfileip 77 1001 1002" + LanTokens(" -1", 1) + " 4000", false},
        Case{good.substr(0, good.size() - 4) + "65536", false},
        Case{"connectfileip 77 1001 1002" + LanTokens(" 1x", 1) + " 4000", false},
        Case{"", false}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ReadConnectFileIpLine(c.line).has_value(), c.taken);
  }
}

TEST(RendezvousLines, TheClientReadsTheReplyFromBothEnds) {
  PeerRegistration peer;
  peer.ownId = 1002;
  peer.lan = {kHome, kLoopback};
  peer.lanPort = 4100;
  // The LAN part of the reply comes from the peer's registration, while the public address and
  // port are passed separately. The reply must give them back unchanged, as the first case checks.
  const std::string built = BuildRendezvousReply(77, 1001, peer, 0x0A000001, 5100);
  // Four leading tokens, thirty addresses and three closing tokens make 37. The LAN port and the
  // public address and port therefore have to be found from the end of the line, not at a fixed
  // place after the twentieth address.
  std::string many = "1 2 3 4";
  for (int i = 1; i <= 30; ++i)
    many += " " + std::to_string(i);
  many += " 4000 2130706433 4001\r\n";
  struct Case {
    const char* name;
    std::string reply;
    bool read;
    PeerLanList lan;
    std::uint16_t lanPort, publicPort;
    std::uint32_t publicAddress;
  };
  for (const Case& c :
       {Case{"the service's reply", built, true, {kHome, kLoopback}, 4100, 5100, 0x0A000001},
        Case{"eight tokens: one LAN address, public port 0 kept for the LAN port",
             "9 9 9 9 16777343 4000 2130706433 0\r\n",
             true,
             {kLoopback},
             4000,
             0,
             kLoopback},
        Case{"blanks repeated",
             "9  9 9 9 16777343  4000 2130706433 7\r\n",
             true,
             {kLoopback},
             4000,
             7,
             kLoopback},
        Case{"thirty LAN addresses: the first twenty taken",
             many,
             true,
             {1u << 24,  2u << 24,  3u << 24,  4u << 24,  5u << 24,  6u << 24,  7u << 24,
              8u << 24,  9u << 24,  10u << 24, 11u << 24, 12u << 24, 13u << 24, 14u << 24,
              15u << 24, 16u << 24, 17u << 24, 18u << 24, 19u << 24, 20u << 24},
             4000,
             4001,
             kLoopback},
        Case{"seven tokens", "9 9 9 16777343 4000 2130706433 0\r\n", false, {}, 0, 0, 0},
        Case{"a word for a LAN address", "9 9 9 9 x 4000 2130706433 0\r\n", false, {}, 0, 0, 0},
        Case{"a port out of range", "9 9 9 9 16777343 65536 2130706433 0\r\n", false, {}, 0, 0, 0},
        Case{"a negative address", "9 9 9 9 16777343 4000 -1 0\r\n", false, {}, 0, 0, 0},
        Case{"empty", "\r\n", false, {}, 0, 0, 0}}) {
    SCOPED_TRACE(c.name);
    const auto a = ReadRendezvousReply(c.reply);
    ASSERT_EQ(a.has_value(), c.read);
    // A refused reply has no fields to compare, and reading through the empty optional would be
    // undefined.
    if (!a) continue;
    EXPECT_EQ(a->lan, c.lan);
    EXPECT_EQ(a->lanPort, c.lanPort);
    EXPECT_EQ(a->publicAddress, c.publicAddress);
    EXPECT_EQ(a->publicPort, c.publicPort);
    EXPECT_EQ(a->relayFlag, 1u);
  }
}

// A UDP socket on loopback that keeps what reaches it, read after the fact.
class UdpSink {
 public:
  UdpSink() {
    // Non-blocking, so that the counting loop ends when the queue is empty instead of waiting for
    // another datagram.
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The port stays zero, which lets the system choose a free one at bind. getsockname then reads
    // back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~UdpSink() { ::close(m_fd); }
  std::uint16_t Port() const { return m_port; }
  // The registrations (31) waiting in the socket.
  int Registrations() {
    // Datagrams wait in the socket until this call, so no reading thread is needed. The call
    // empties the queue, and a second call counts just what came since. A datagram that does not
    // parse as a registration is taken out but not counted.
    int count = 0;
    std::uint8_t buffer[2048];
    for (ssize_t got; (got = ::recv(m_fd, buffer, sizeof buffer, 0)) >= 0;) {
      if (ReadPeerRegistration({buffer, static_cast<std::size_t>(got)})) ++count;
    }
    return count;
  }

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

class TcpRendezvous : public ::testing::Test {
 protected:
  void SetUp() override {
    // With loopback as the one local address, the client's line can be predicted whatever networks
    // the machine has: one token 16777343 and nineteen zeros.
    SetLocalAddressProvider([] { return std::vector<std::uint32_t>{kLoopback}; });
  }
  void TearDown() override {
    // The provider and the limits are not part of the fixture and would outlast it, so both go
    // back to their defaults for the tests that follow.
    SetLocalAddressProvider(nullptr);
    SetTransferLimits(TransferLimits{});
  }

  DiscoveryRequest Request(std::uint16_t tcpPort) const {
    DiscoveryRequest request;
    request.ownId = 1001;
    request.peerId = 1002;
    request.transferId = 77;
    request.size = 10;
    // The TCP port differs from test to test, but the UDP port is that of the fixture's sink,
    // where the registrations can be counted.
    request.rendezvous = DirectTransferAddress{kLoopback, tcpPort, m_udp.Port()};
    return request;
  }

  UdpSink m_udp;
};

// One connection of a rendezvous server that sends the greeting, reads the client's line and
// sends the reply (none: closes).
class ScriptedRendezvous {
 public:
  ScriptedRendezvous(std::string greeting, std::string reply)
      : m_greeting(std::move(greeting)), m_reply(std::move(reply)) {}
  std::uint16_t Port() const { return m_server.Port(); }
  std::string Line() {
    // The server's thread writes m_line, so it has to be finished before the line is read here.
    // Call this once the client is done with the connection, or the join can wait on a client that
    // still has to send.
    m_server.Join();
    return m_line;
  }

 private:
  void Serve(int fd) {
    ::send(fd, m_greeting.data(), m_greeting.size(), MSG_NOSIGNAL);
    char c = 0;
    // Reading byte by byte stops exactly at the line end. The loop also ends when the client
    // closes, which leaves the line empty if the client gave up at the greeting.
    while (!m_line.ends_with("\r\n") && ::recv(fd, &c, 1, 0) == 1)
      m_line += c;
    if (!m_reply.empty()) ::send(fd, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
  }

  std::string m_greeting, m_reply, m_line;
  // Declared last because its thread uses the three strings: they must be constructed before it
  // starts, and they are destroyed after it.
  LoopbackServer m_server{[this](int fd) { Serve(fd); }, 1};
};

TEST_F(TcpRendezvous, EachWayTheExchangeFailsEndsWithItsOwnText) {
  TransferLimits limits;
  limits.lanPhaseMs = 200;
  limits.wanPhaseMs = 200;
  SetTransferLimits(limits);
  struct Case {
    const char* name;
    std::string greeting, reply, failure;
  };
  // The first two cases stop at the greeting and at the missing reply. The last two have a
  // complete reply line that cannot be used, once with too few tokens and once with a word as the
  // public port, and share one text.
  for (const Case& c :
       {Case{"another greeting", "hello\r\n", "", "获取登录连接失败"},
        Case{"closed before the reply", "connect success\r\n", "", "获取连接地址失败"},
        Case{"seven tokens", "connect success\r\n", "9 9 9 16777343 4000 2130706433 0\r\n",
             "获取数据不足"},
        Case{"a word among the numbers", "connect success\r\n",
             "9 9 9 9 16777343 4000 2130706433 x\r\n", "获取数据不足"}}) {
    SCOPED_TRACE(c.name);
    ScriptedRendezvous server(c.greeting, c.reply);
    TransferCancel cancel;
    PeerLink link(cancel, __FILE__);
    QStringList failures;
    EXPECT_FALSE(
        DiscoverPeer(link, Request(server.Port()), [&](const QString& text) { failures << text; }));
    // The whole list is compared, so a second text after the first would fail the test as well.
    EXPECT_EQ(failures, QStringList{QString::fromStdString(c.failure)});
    // The count is the same when the greeting is wrong, so the registrations do not depend on how
    // the TCP exchange goes.
    EXPECT_EQ(m_udp.Registrations(), 5) << "the registration goes five times to the UDP port";
    const std::string line = server.Line();
    if (c.greeting == "hello\r\n") {
      EXPECT_EQ(line, "") << "no line before the greeting";
    } else {
      // The port at the end of the line is the link's own local one, which is not known before the
      // link exists.
      const std::string port = std::to_string(link.LocalPort());
      EXPECT_EQ(line,
                "connectfileip 77 1001 1002" + LanTokens(" 16777343", 1) + " " + port + "\r\n");
    }
  }
}

TEST_F(TcpRendezvous, NobodyListeningFailsTheConnection) {
  TransferCancel cancel;
  PeerLink link(cancel, __FILE__);
  QStringList failures;
  EXPECT_FALSE(
      DiscoverPeer(link, Request(FreePort()), [&](const QString& text) { failures << text; }));
  // A refused connection has a text of its own, different from that of a server which accepts and
  // then sends a wrong greeting.
  EXPECT_EQ(failures, QStringList{"连接服务器失败"});
}

TEST_F(TcpRendezvous, ACancelEndsTheWaitForTheReplyAtOnceAndSilently) {
  // The two promises fix the order: the server reports that the client's line has arrived, and
  // then keeps the connection open until the test lets it go. The cancel therefore comes when the
  // client has nothing left but the reply to wait for.
  std::promise<void> lineRead;
  std::promise<void> release;
  LoopbackServer server(
      [&](int fd) {
        ::send(fd, kRendezvousGreeting.data(), kRendezvousGreeting.size(), MSG_NOSIGNAL);
        std::string line;
        char c = 0;
        while (!line.ends_with("\r\n") && ::recv(fd, &c, 1, 0) == 1)
          line += c;
        lineRead.set_value();
        // Returning here would close the connection, and the client could then end with the text
        // for a missing reply instead of through the cancel.
        release.get_future().wait();
      },
      1);
  TransferCancel cancel;
  QElapsedTimer elapsed;
  elapsed.start();
  // The cancel needs a thread of its own, because DiscoverPeer blocks the test's thread until it
  // returns.
  std::thread canceller([&] {
    lineRead.get_future().wait();
    cancel.Cancel();
  });
  PeerLink link(cancel, __FILE__);
  QStringList failures;
  EXPECT_FALSE(
      DiscoverPeer(link, Request(server.Port()), [&](const QString& text) { failures << text; }));
  canceller.join();
  // Released after DiscoverPeer has returned, so the server cannot be what ended the wait. Without
  // this the server's thread would stay blocked.
  release.set_value();
  EXPECT_TRUE(failures.isEmpty()) << failures.join(",").toStdString();
  // The clock started before the connection was made. Staying under half of the rendezvous limit
  // shows that the cancel ended the wait and not the timeout.
  EXPECT_LT(elapsed.elapsed(), GetTransferLimits().rendezvousMs / 2);
}

// A TCP connection to the stand-in's rendezvous port that has read the greeting.
class RawRendezvous {
 public:
  explicit RawRendezvous(std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Ipv4Address(kLoopback, port);
    // Ten seconds bound each receive, so a service that never answers makes the test fail instead
    // of hang.
    const timeval wait{10, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // After a failed connection m_greeted stays false, which the tests check through Greeted
    // before they send. The destructor closes the socket in this case too.
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
    m_greeted = ReadLine() == kRendezvousGreeting;
  }
  ~RawRendezvous() { ::close(m_fd); }
  bool Greeted() const { return m_greeted; }
  void Send(const std::string& text) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error that the assertion reports.
    // Otherwise SIGPIPE would end the whole test program.
    ASSERT_EQ(::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
  }
  // The next line with its CR LF; what came before the connection closed otherwise.
  std::string ReadLine() {
    std::string line;
    char c = 0;
    while (!line.ends_with("\r\n") && ::recv(m_fd, &c, 1, 0) == 1)
      line += c;
    return line;
  }
  // True when the service closed the connection: it ended, or was reset because the service
  // left bytes unread.
  bool Closed() {
    char c = 0;
    const ssize_t got = ::recv(m_fd, &c, 1, 0);
    // A receive that times out gives a different errno and so counts as still open, as does a byte
    // that arrives. That byte is consumed.
    return got == 0 || (got < 0 && errno == ECONNRESET);
  }

 private:
  int m_fd = -1;
  bool m_greeted = false;
};

TEST(RendezvousService,
     EachSideGetsTheOthersAddressesAndLinesThatAreNotRegistrationsCloseTheConnection) {
  QTemporaryDir dir;
  StandinProcess service(dir.filePath("directory.db").toStdString());
  ASSERT_TRUE(service.Started());
  {
    SCOPED_TRACE("not a registration, and a line longer than a line may be");
    // The 2000 digits have no line end, so the service has to close on length alone and cannot
    // wait for the line to be complete.
    for (const std::string& bad : {std::string("hello\r\n"), std::string(2000, '7')}) {
      RawRendezvous side(service.RendezvousTcpPort());
      ASSERT_TRUE(side.Greeted());
      side.Send(bad);
      EXPECT_TRUE(side.Closed());
    }
  }
  // Alice registered at the UDP port from her transfer socket first; bob did not.
  const PeerRegistration alice{1001, 1002, 9, {kLoopback}, 4001};
  // The two registrations mirror each other: same transfer id, own and peer id exchanged. The
  // different LAN addresses and ports show whose data ends up in which reply.
  const PeerRegistration bob{1002, 1001, 9, {kHome}, 4002};
  // The socket is not bound, so the system gives it a port at the first sendto. That is why
  // getsockname comes after the send, and why the same socket is kept for the queries below.
  const int aliceSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_in udp = Ipv4Address(kLoopback, service.RendezvousUdpPort());
  const auto datagram = BuildPeerRegistration(alice);
  ASSERT_EQ(::sendto(aliceSocket, datagram.data(), datagram.size(), 0,
                     reinterpret_cast<const sockaddr*>(&udp), sizeof udp),
            static_cast<ssize_t>(datagram.size()));
  sockaddr_in source{};
  socklen_t length = sizeof source;
  ::getsockname(aliceSocket, reinterpret_cast<sockaddr*>(&source), &length);
  // The service reads its datagrams on one thread, port by port in each pass: once a second
  // version query sent after the registration is answered, the pass that read the registration
  // is over.
  const sockaddr_in route = Ipv4Address(kLoopback, service.RoutePort());
  const std::uint8_t versionQuery[8] = {0, 8, 0, 106, 0, 0, 0, 0};
  // One answer would not be enough: the pass that gave it may have looked at the registration port
  // before the datagram got there. The second query leaves after the first answer has been
  // received, so it belongs to a later pass.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(::sendto(aliceSocket, versionQuery, sizeof versionQuery, 0,
                       reinterpret_cast<const sockaddr*>(&route), sizeof route),
              8);
    std::uint8_t answer[2048];
    const timeval wait{10, 0};
    ::setsockopt(aliceSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ASSERT_GT(::recv(aliceSocket, answer, sizeof answer, 0), 0);
  }
  RawRendezvous aliceSide(service.RendezvousTcpPort());
  RawRendezvous bobSide(service.RendezvousTcpPort());
  ASSERT_TRUE(aliceSide.Greeted() && bobSide.Greeted());
  // Both lines must be sent before either reply is read. Alice's reply carries the LAN address and
  // port from bob's line, so waiting for it first would run into the receive timeout.
  aliceSide.Send(BuildConnectFileIpLine(alice));
  bobSide.Send(BuildConnectFileIpLine(bob));
  const auto toAlice = ReadRendezvousReply(aliceSide.ReadLine());
  const auto toBob = ReadRendezvousReply(bobSide.ReadLine());
  ASSERT_TRUE(toAlice && toBob);
  EXPECT_EQ(toAlice->lan, bob.lan);
  EXPECT_EQ(toAlice->lanPort, 4002);
  EXPECT_EQ(toAlice->publicAddress, kLoopback) << "bob's TCP address";
  // Zero tells the reader that no public port is known.
  EXPECT_EQ(toAlice->publicPort, 0) << "bob sent no registration: his LAN port holds";
  EXPECT_EQ(toBob->lan, alice.lan);
  EXPECT_EQ(toBob->lanPort, 4001);
  EXPECT_EQ(toBob->publicAddress, kLoopback);
  // Alice's public port comes from her UDP datagram, not from her TCP connection, which has a
  // different local port. It is the port of the transfer socket that bob has to reach.
  EXPECT_EQ(toBob->publicPort, ntohs(source.sin_port)) << "the source of alice's registration";
  ::close(aliceSocket);
}

}  // namespace
