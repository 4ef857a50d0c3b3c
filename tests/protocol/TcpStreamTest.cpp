/*
 * Runs CTcpCommunicate over real loopback connections against a scripted FakeServer, whose lambda
 * plays the remote side. A test connects, calls Read, which fills the fixture's packet buffer and
 * returns the packet's length or -1, and then closes. In the scripts that greet, a final one-byte
 * read holds the server's end open until the client closes, so the end of a connection cannot be
 * mistaken for the result under test. Where timing matters, the tests wait until the reading
 * thread is blocked rather than sleep.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <array>
#include <chrono>
#include <future>
#include <thread>

#include "ByteOrder.h"
#include "FakeServer.h"
#include "PacketBuilder.h"
#include "ProxySettings.h"
#include "TcpCommunicate.h"
#include "TestSupport.h"

namespace {

// CR LF follows the packet and is not counted in its length: a 20-byte packet travels as 22 bytes,
// and Read returns 20.
std::vector<std::uint8_t> Framed(const PacketBytes& packet) {
  std::vector<std::uint8_t> bytes = packet;
  bytes.push_back(0x0D);
  bytes.push_back(0x0A);
  return bytes;
}

// The length includes the 12-byte header, so 20 gives 8 body bytes. Below 12 the unsigned
// subtraction would wrap.
PacketBytes PacketOfLength(std::size_t length, std::uint16_t command = 10) {
  return BuildPacket(command, 1, 0, std::vector<std::uint8_t>(length - 12, 0x5A));
}

// Connects a CTcpCommunicate to a fake login server that greets and then runs the script.
class TcpStream : public ::testing::Test {
 protected:
  void SetUp() override { GetProxySettings() = ProxySettings{}; }
  void Connect(FakeServer& server) {
    ServerTable table;
    table.tcpLogin = ServerEndpoint{INADDR_LOOPBACK, server.port()};
    tcp.SetServers(table);
    ASSERT_TRUE(tcp.Connect());
  }
  long Read() { return tcp.ReadPacket(packet.data()); }

  CTcpCommunicate tcp;
  std::array<std::uint8_t, kMaxTcpPacket> packet{};
};

}  // namespace

TEST_F(TcpStream, TwoPacketsInOneReadAndOneSplitOverTwo) {
  const pid_t reader = CurrentThreadId();
  std::promise<void> twoRead;
  FakeServer server([reader, twoRead = twoRead.get_future().share()](int fd) {
    auto both = Framed(PacketOfLength(20));
    const auto second = Framed(PacketOfLength(30));
    both.insert(both.end(), second.begin(), second.end());
    FakeServer::Write(fd, std::string("connect success\r\n"));
    FakeServer::Write(fd, both);
    const auto third = Framed(PacketOfLength(40));
    // The third frame is 42 bytes long. These 15 hold its header and 3 body bytes; 27 are still to
    // come.
    FakeServer::Write(fd, std::vector<std::uint8_t>(third.begin(), third.begin() + 15));
    // The rest follows once the reader holds the first part and waits for more.
    twoRead.wait();
    // Sending the rest earlier could let both parts arrive in one read, and the split would go
    // untested.
    EXPECT_TRUE(WaitUntilThreadBlocked(reader));
    FakeServer::Write(fd, std::vector<std::uint8_t>(third.begin() + 15, third.end()));
    FakeServer::Read(fd, 1);  // until the client closes
  });
  Connect(server);
  EXPECT_EQ(Read(), 20);
  EXPECT_EQ(Read(), 30);
  // Released after two finished reads, so the blocking the server waits for belongs to the third.
  twoRead.set_value();
  EXPECT_EQ(Read(), 40);
  EXPECT_EQ(LoadU16BE(packet.data()), 40);
  tcp.Close();
}

TEST_F(TcpStream, TheLargestLegalPacketIsRead) {
  FakeServer server([](int fd) {
    FakeServer::Write(fd, std::string("connect success\r\n"));
    for (std::size_t length : {2046u, 2047u, 2048u})
      FakeServer::Write(fd, Framed(PacketOfLength(length)));
    FakeServer::Read(fd, 1);
  });
  Connect(server);
  EXPECT_EQ(Read(), 2046);
  EXPECT_EQ(Read(), 2047);
  EXPECT_EQ(Read(), 2048);
  tcp.Close();
}

TEST_F(TcpStream, BrokenFramesEndTheRead) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Fourteen bytes are a 12-byte header plus room for CR LF. Length 5 is less than the header
  // itself, and 3000 is above the 2048 accepted above.
  std::vector<std::uint8_t> tooShort(14, 0);
  StoreU16BE(tooShort.data(), 5);
  std::vector<std::uint8_t> tooLong(14, 0);
  StoreU16BE(tooLong.data(), 3000);
  auto noCrLf = PacketOfLength(16);
  noCrLf.push_back('x');
  noCrLf.push_back('y');
  const Case cases[] = {{"mLen 5", tooShort}, {"mLen 3000", tooLong}, {"no CR LF", noCrLf}};
  for (const Case& c : cases) {
    FakeServer server([&](int fd) {
      FakeServer::Write(fd, std::string("connect success\r\n"));
      FakeServer::Write(fd, c.bytes);
      FakeServer::Read(fd, 1);
    });
    Connect(server);
    EXPECT_EQ(Read(), -1) << c.name;
    tcp.Close();
  }
}

TEST_F(TcpStream, CloseWakesABlockedRead) {
  FakeServer server([](int fd) {
    FakeServer::Write(fd, std::string("connect success\r\n"));
    FakeServer::Read(fd, 1);
  });
  Connect(server);
  const pid_t reader = CurrentThreadId();
  std::thread closer([&] {
    EXPECT_TRUE(WaitUntilThreadBlocked(reader));
    tcp.Close();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Read(), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  closer.join();
}

TEST_F(TcpStream, AServerThatDoesNotGreetIsRefused) {
  // The greeting is wrong, so the fixture's Connect, which asserts success, cannot be used.
  FakeServer server([](int fd) { FakeServer::Write(fd, std::string("go away\r\n\r\n\r\n")); });
  ServerTable table;
  table.tcpLogin = ServerEndpoint{INADDR_LOOPBACK, server.port()};
  tcp.SetServers(table);
  EXPECT_FALSE(tcp.Connect());
}
