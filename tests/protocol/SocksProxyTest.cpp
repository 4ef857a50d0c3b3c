/*
 * Checks connections made directly, through a SOCKS5 proxy and through an HTTP CONNECT proxy, for
 * streams and datagrams. Fake proxies record the handshake bytes and reply with good, refusing or
 * truncated answers, and the tests compare the exact requests and the resulting error. Once a
 * handshake succeeds, the same socket object carries the user data, so bytes sent right behind the
 * proxy's answer must not be lost. The last tests cover stopping a blocked thread, receive
 * timeouts and plain datagrams.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FakeServer.h"
#include "SocketEx.h"
#include "SocketIo.h"
#include "SocksMessages.h"
#include "SocksProxy.h"
#include "TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kConnectReply = {5, 0, 0, 1, 127, 0, 0, 1, 0x12, 0x34};

// The literal address parses, so the result can be dereferenced. Port 0 lets the system choose a
// free one.
sockaddr_in Loopback(std::uint16_t port) {
  return *MakeIpv4Address(QStringLiteral("127.0.0.1"), port);
}

ProxySettings Proxy(int kind, std::uint16_t port, const QString& user = {},
                    const QString& password = {}) {
  ProxySettings settings;
  settings.kind = kind;
  settings.host = QStringLiteral("127.0.0.1");
  settings.port = port;
  settings.user = user;
  settings.password = password;
  // Credentials count only when both parts are present. A user name alone leaves authentication
  // off.
  settings.useAuthentication = !user.isEmpty() && !password.isEmpty();
  return settings;
}

// The destination of every CONNECT below: 10.1.2.3:6000.
const sockaddr_in kDestination = *MakeIpv4Address(QStringLiteral("10.1.2.3"), 6000);
// Command 1 is CONNECT and type 1 is IPv4. The port is in network order: 0x1770 = 6000.
const Bytes kConnectRequest = {5, 1, 0, 1, 10, 1, 2, 3, 0x17, 0x70};

std::string ReadAll(CSocketEx& socket, std::size_t count) {
  std::string text;
  char buffer[64];
  // A stream may deliver the text in several pieces, so reading goes on until enough has come. The
  // end of the stream or an error returns the shorter text, which then fails the comparison.
  while (text.size() < count) {
    const long n = socket.RecvFrom(buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

TEST(SocksProxy, ConnectWithoutCredentialsKeepsWhatFollowsTheAnswer) {
  Bytes greeting, request;
  FakeServer proxy([&](int fd) {
    greeting = FakeServer::Read(fd, 3);
    FakeServer::Write(fd, Bytes{5, 0});
    request = FakeServer::Read(fd, 10);
    Bytes answer = kConnectReply;
    const std::string hello = "connect success\r\n";
    // The proxy's answer and the server's first words leave in a single write. The handshake may
    // therefore consume only the ten bytes of its answer, or the greeting would be missing later.
    answer.insert(answer.end(), hello.begin(), hello.end());
    FakeServer::Write(fd, answer);
  });
  CSocketEx socket;
  ASSERT_TRUE(socket.Create(CSocketEx::kStream, Proxy(ProxySettings::kSocks5, proxy.port())));
  ASSERT_EQ(socket.Connect(kDestination), 0);
  EXPECT_TRUE(socket.IsOpen());
  EXPECT_EQ(greeting, (Bytes{5, 1, 0}));
  EXPECT_EQ(request, kConnectRequest);
  EXPECT_EQ(ReadAll(socket, 17), "connect success\r\n");
}

TEST(SocksProxy, ConnectWithUserAndPassword) {
  Bytes greeting, auth;
  FakeServer proxy([&](int fd) {
    greeting = FakeServer::Read(fd, 4);
    FakeServer::Write(fd, Bytes{5, 2});
    // Version, name length, "alice", password length, "secret": 1 + 1 + 5 + 1 + 6 = 14 bytes.
    auth = FakeServer::Read(fd, 1 + 1 + 5 + 1 + 6);
    FakeServer::Write(fd, Bytes{1, 0});
    FakeServer::Read(fd, 10);
    FakeServer::Write(fd, kConnectReply);
  });
  CSocketEx socket;
  ASSERT_TRUE(socket.Create(CSocketEx::kStream,
                            Proxy(ProxySettings::kSocks5, proxy.port(), "alice", "secret")));
  EXPECT_EQ(socket.Connect(kDestination), 0);
  // Two methods are offered, user and password (2) before none (0). Without credentials the
  // greeting is one byte shorter.
  EXPECT_EQ(greeting, (Bytes{5, 2, 2, 0}));
  EXPECT_EQ(auth, (Bytes{1, 5, 'a', 'l', 'i', 'c', 'e', 6, 's', 'e', 'c', 'r', 'e', 't'}));
}

TEST(SocksProxy, RefusalsAndMalformedAnswersAreFailures) {
  struct Case {
    const char* name;
    Bytes greetingAnswer;
    Bytes authAnswer;  // sent after reading the authentication, when not empty
    Bytes requestAnswer;
    bool credentials;
    ProxyError error;
  };
  const Case cases[] = {
      {"user refused", {5, 2}, {1, 1}, {}, true, ProxyError::kAuthRefused},
      {"credentials asked, none set", {5, 2}, {}, {}, false, ProxyError::kNoCredentials},
      {"no acceptable method", {5, 0xFF}, {}, {}, false, ProxyError::kNoMethod},
      {"version 4", {4, 0}, {}, {}, false, ProxyError::kBadVersion},
      {"request refused",
       {5, 0},
       {},
       {5, 5, 0, 1, 0, 0, 0, 0, 0, 0},
       false,
       ProxyError::kSendFailed},
      {"unknown address type",
       {5, 0},
       {},
       {5, 0, 0, 9, 0, 0, 0, 0, 0, 0},
       false,
       ProxyError::kSendFailed},
      {"answer cut short", {5, 0}, {}, {5, 0, 0, 1, 127}, false, ProxyError::kSendFailed},
      {"greeting answer cut short", {5}, {}, {}, false, ProxyError::kSendFailed},
  };
  for (const auto& c : cases) {
    FakeServer proxy([&](int fd) {
      // The greeting has four bytes with credentials and three without. Reading the wrong number
      // would block the fake proxy or leave a byte for the next step.
      FakeServer::Read(fd, c.credentials ? 4 : 3);
      FakeServer::Write(fd, c.greetingAnswer);
      if (!c.authAnswer.empty()) {
        // With the one-letter name "u" and password "p" the authentication is five bytes long.
        FakeServer::Read(fd, 1 + 1 + 1 + 1 + 1);
        FakeServer::Write(fd, c.authAnswer);
      }
      // When no answer is prepared the handler ends here, as the client should already have given
      // up.
      if (!c.requestAnswer.empty()) {
        FakeServer::Read(fd, 10);
        FakeServer::Write(fd, c.requestAnswer);
      }
    });
    CSocksProxy socks;
    if (c.credentials) {
      ASSERT_EQ(socks.SetProxyWithCredentials("127.0.0.1", "u", "p", proxy.port()), 0);
    } else {
      ASSERT_EQ(socks.SetProxy("127.0.0.1", proxy.port()), 0);
    }
    socks.SetDestination("10.1.2.3");
    socks.SetDestinationPort(6000);
    EXPECT_FALSE(socks.Open(CSocksProxy::kSocksConnect)) << c.name;
    EXPECT_EQ(socks.Error(), c.error) << c.name;
    // A failed handshake must not leave a socket behind for the caller to use.
    EXPECT_EQ(socks.TcpSocket(), -1) << c.name;
  }
}

TEST(SocksProxy, SettingsAreChecked) {
  CSocksProxy socks;
  EXPECT_EQ(socks.SetProxy("", 1080), -1);
  EXPECT_EQ(socks.SetProxy("h", 0), -1);
  // Ports run from 1 to 65535, so both neighbours of that range are refused.
  EXPECT_EQ(socks.SetProxy("h", 65536), -1);
  EXPECT_EQ(socks.SetProxyWithCredentials("h", "", "p", 1080), -1);
  EXPECT_EQ(socks.SetProxyWithCredentials("h", "u", "", 1080), -1);
  EXPECT_EQ(socks.SetProxyWithCredentials("h", "u", "p", 1080), 0);
  // The proxy settings are valid at this point, so the failure comes from the mode value alone.
  EXPECT_FALSE(socks.Open(static_cast<CSocksProxy::Mode>(2)));
  EXPECT_EQ(socks.ErrorText(), "Error Invalid Socks Version");
  // Setting the proxy succeeds because the name is looked up only on opening. The top-level name
  // "invalid" is reserved and does not resolve.
  ASSERT_EQ(socks.SetProxy("host.invalid", 1080), 0);
  EXPECT_FALSE(socks.Open(CSocksProxy::kSocksConnect));
  EXPECT_EQ(socks.Error(), ProxyError::kResolveProxy);
  EXPECT_EQ(socks.ErrorText(), "Error found resolving Socks host infor(socks)");
}

// With SOCKS5 configured but only a user name, no credentials are offered; a host text that
// ends in ":port" names the port actually used.
TEST(SocksProxy, OnlyAUserNameOffersNoCredentialsAndHostPortWins) {
  Bytes greeting;
  FakeServer proxy([&](int fd) {
    greeting = FakeServer::Read(fd, 3);
    FakeServer::Write(fd, Bytes{5, 0});
    FakeServer::Read(fd, 10);
    FakeServer::Write(fd, kConnectReply);
  });
  // Port 1 is deliberately not the proxy's port. The connection can succeed only if the port in
  // the host text takes precedence.
  ProxySettings settings = Proxy(ProxySettings::kSocks5, 1, "onlyuser");
  settings.host = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
  CSocketEx socket;
  ASSERT_TRUE(socket.Create(CSocketEx::kStream, settings));
  EXPECT_EQ(socket.Connect(kDestination), 0);
  EXPECT_EQ(greeting, (Bytes{5, 1, 0}));
}

TEST(HttpConnect, StatusLineDecides) {
  struct Case {
    const char* name;
    std::string answer;
    bool ok;
  };
  const Case cases[] = {
      {"200", "HTTP/1.1 200 Connection established\r\n\r\nconnect success\r\n", true},
      {"407", "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", false},
      {"garbage", "SSH-2.0-x\r\n\r\n", false},
      {"closed", "", false},
  };
  for (const auto& c : cases) {
    std::string request;
    FakeServer proxy([&](int fd) {
      request = FakeServer::ReadHeader(fd);
      // In the "closed" case nothing is written, so the client sees the connection end without a
      // status line. That counts as a refusal, like a wrong status.
      FakeServer::Write(fd, c.answer);
    });
    CSocketEx socket;
    ASSERT_TRUE(
        socket.Create(CSocketEx::kStream, Proxy(ProxySettings::kHttp, proxy.port(), "u", "p")));
    EXPECT_EQ(socket.Connect(kDestination) == 0, c.ok) << c.name;
    // The request is the same in all cases, since it is sent before any answer. "dTpw" is the
    // Base64 form of "u:p".
    EXPECT_EQ(request,
              "CONNECT 10.1.2.3:6000 HTTP/1.1\r\nHost: 10.1.2.3:6000\r\n"
              "Proxy-Authorization: Basic dTpw\r\n\r\n")
        << c.name;
    // The text after the empty line is already user data and must still be readable from the
    // socket.
    if (c.ok) {
      EXPECT_EQ(ReadAll(socket, 17), "connect success\r\n");
    } else {
      EXPECT_EQ(socket.Proxy().Error(), ProxyError::kHttpRefused) << c.name;
    }
  }
}

TEST(HttpConnect, LongCredentialsStayOnOneHeaderLine) {
  // Name, colon and password make 121 characters, or 164 in Base64. That is beyond the 76 at which
  // MIME encoders break lines, and a break inside the header would damage the request.
  const QString user(60, u'x');
  const std::string request = BuildHttpConnect("h", 1, &user, &user);
  EXPECT_EQ(request.find("\r\n\r\n"), request.size() - 4);
  // Without credentials the authorization line is left out altogether.
  EXPECT_EQ(BuildHttpConnect("h", 80, nullptr, nullptr),
            "CONNECT h:80 HTTP/1.1\r\nHost: h:80\r\n\r\n");
}

TEST(SocksUdp, HeaderParsingChecksLengths) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
    std::size_t offset;
  };
  // The data offset is 4 + 4 + 2 = 10 for IPv4. For the two-letter name it is 4 + 1 + 2 + 2 = 9,
  // the extra byte being the name's length. A header with no data behind it is still valid.
  const Case cases[] = {
      {"ipv4", {0, 0, 0, 1, 127, 0, 0, 1, 0, 80, 'x'}, true, 10},
      {"ipv4 without data", {0, 0, 0, 1, 127, 0, 0, 1, 0, 80}, true, 10},
      {"ipv4 short", {0, 0, 0, 1, 127, 0, 0, 1, 0}, false, 0},
      {"name", {0, 0, 0, 3, 2, 'a', 'b', 0, 80, 'x'}, true, 9},
      {"name longer than datagram", {0, 0, 0, 3, 200, 'a', 'b', 0, 80}, false, 0},
      {"name without length", {0, 0, 0, 3}, false, 0},
      {"ipv6", Bytes(30, 0), false, 0},
      {"empty", {}, false, 0},
  };
  for (auto c : cases) {
    // Thirty bytes would be enough for an IPv6 header of 22, so this case is refused for its
    // address type and not for its length.
    if (std::string_view(c.name) == "ipv6") c.bytes[3] = 4;
    auto parsed = ParseSocksUdpHeader(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(parsed.has_value(), c.ok) << c.name;
    if (parsed) {
      EXPECT_EQ(parsed->dataOffset, c.offset) << c.name;
    }
  }
}

// A UDP association: datagrams go to the relay with the SOCKS header; answers from the relay
// come back without it, with their source. Datagrams from elsewhere or with a broken header
// are skipped.
TEST(SocksUdp, AssociateSendsAndReceivesThroughTheRelay) {
  const int relay = socket(AF_INET, SOCK_DGRAM, 0);
  // The relay is bound to a free port, and getsockname then reports the port that the fake proxy
  // has to announce.
  sockaddr_in relayAddress = Loopback(0);
  ASSERT_EQ(bind(relay, reinterpret_cast<sockaddr*>(&relayAddress), sizeof relayAddress), 0);
  socklen_t length = sizeof relayAddress;
  getsockname(relay, reinterpret_cast<sockaddr*>(&relayAddress), &length);

  Bytes request;
  std::atomic<bool> done{false};
  FakeServer proxy([&](int fd) {
    FakeServer::Read(fd, 3);
    FakeServer::Write(fd, Bytes{5, 0});
    request = FakeServer::Read(fd, 10);
    Bytes answer = {5, 0, 0, 1, 127, 0, 0, 1};
    // The port goes out high byte first, after sin_port has been turned into host order.
    answer.push_back(static_cast<std::uint8_t>(ntohs(relayAddress.sin_port) >> 8));
    answer.push_back(static_cast<std::uint8_t>(ntohs(relayAddress.sin_port)));
    FakeServer::Write(fd, answer);
    // The association lives as long as the control connection.
    FakeServer::Read(fd, 1);
  });
  CSocketEx socket;
  ASSERT_TRUE(socket.Create(CSocketEx::kDatagram, Proxy(ProxySettings::kSocks5, proxy.port())));
  EXPECT_TRUE(socket.IsOpen());
  // The handle shown to callers is the datagram socket, not the control connection to the proxy.
  EXPECT_EQ(socket.Handle(), socket.Proxy().UdpSocket());
  // Command 3 asks for a UDP association. The address is left at zero, but the port is the
  // client's real local one.
  EXPECT_EQ(Bytes(request.begin(), request.begin() + 8), (Bytes{5, 3, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ((request[8] << 8) | request[9], socket.LocalPort());

  // The result counts only the caller's four bytes, not the ten of the header put in front of
  // them.
  ASSERT_EQ(socket.SendTo("ping", 4, kDestination), 4);
  std::uint8_t datagram[64];
  sockaddr_in client{};
  length = sizeof client;
  // Besides the datagram this yields the client's address, which the sends below need as their
  // target.
  const ssize_t n =
      recvfrom(relay, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&client), &length);
  ASSERT_EQ(n, 14);
  EXPECT_EQ(Bytes(datagram, datagram + 14),
            (Bytes{0, 0, 0, 1, 10, 1, 2, 3, 0x17, 0x70, 'p', 'i', 'n', 'g'}));

  // From elsewhere: skipped.
  const int stranger = ::socket(AF_INET, SOCK_DGRAM, 0);
  // The header is well formed and names the expected destination, so only the sender's address can
  // give this datagram away.
  const Bytes forged = {0, 0, 0, 1, 10, 1, 2, 3, 0x17, 0x70, 'b', 'a', 'd'};
  sendto(stranger, forged.data(), forged.size(), 0, reinterpret_cast<sockaddr*>(&client),
         sizeof client);
  // From the relay with a header longer than the datagram: skipped.
  const Bytes broken = {0, 0, 0, 3, 50, 'x'};
  sendto(relay, broken.data(), broken.size(), 0, reinterpret_cast<sockaddr*>(&client),
         sizeof client);
  const Bytes answer = {0, 0, 0, 1, 10, 1, 2, 3, 0x17, 0x70, 'p', 'o', 'n', 'g'};
  sendto(relay, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&client),
         sizeof client);

  char buffer[64];
  sockaddr_in from{};
  // If the good datagram were skipped as well, the receive would end after two seconds instead of
  // hanging the test.
  ASSERT_EQ(socket.SetRecvTimeout(2000), 0);
  // Two unwanted datagrams were sent before this one, yet a single call returns "pong": skipping
  // happens inside the receive.
  ASSERT_EQ(socket.RecvFrom(buffer, sizeof buffer, &from), 4);
  EXPECT_EQ(std::string(buffer, 4), "pong");
  EXPECT_EQ(from.sin_addr.s_addr, kDestination.sin_addr.s_addr);
  EXPECT_EQ(from.sin_port, kDestination.sin_port);
  socket.Close();
  close(stranger);
  close(relay);
}

// A proxy that never answers does not hold the connecting thread once the owner stops.
TEST(SocksProxy, StopEndsAHandshakeAtOnce) {
  FakeServer proxy([](int fd) {
    FakeServer::Read(fd, 3);
    FakeServer::Read(fd, 1);  // until the client gives up
  });
  CSocketEx socket;
  ASSERT_TRUE(socket.Create(CSocketEx::kStream, Proxy(ProxySettings::kSocks5, proxy.port())));
  // Connect runs on this thread, so its id is fetched here and not inside the helper thread.
  const pid_t connecting = CurrentThreadId();
  std::thread stopper([&] {
    // Stopping only after the thread has blocked makes sure that a running wait is interrupted,
    // not one that has yet to begin.
    EXPECT_TRUE(WaitUntilThreadBlocked(connecting));  // waiting for the proxy's answer
    socket.Stop();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(socket.Connect(kDestination), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  stopper.join();
  EXPECT_EQ(socket.Proxy().Error(), ProxyError::kStopped);
}

TEST(SocketEx, HttpProxyLeavesDatagramsDirect) {
  CSocketEx socket;
  // Nothing needs to listen on port 3128. HTTP CONNECT carries streams only, so a datagram socket
  // drops the proxy and opens directly.
  ASSERT_TRUE(socket.Create(CSocketEx::kDatagram, Proxy(ProxySettings::kHttp, 3128)));
  EXPECT_EQ(socket.ProxyKind(), ProxySettings::kNone);
  EXPECT_TRUE(socket.IsOpen());
}

TEST(SocketEx, StopWakesABlockedReceiveAtOnce) {
  // Close and Stop must both wake the receiver, so the same steps run once for each.
  for (bool useClose : {false, true}) {
    CSocketEx socket;
    ASSERT_TRUE(socket.Create(CSocketEx::kDatagram, ProxySettings{}));
    ASSERT_EQ(socket.Bind(Loopback(0)), 0);
    std::atomic<pid_t> receiving{0};
    long result = 0;
    std::chrono::steady_clock::time_point stopped, returned;
    std::thread receiver([&] {
      char buffer[16];
      receiving = CurrentThreadId();
      result = socket.RecvFrom(buffer, sizeof buffer);
      returned = std::chrono::steady_clock::now();
    });
    // The id stays 0 until the receiver has started. Only then is there a thread whose blocked
    // state can be awaited.
    EXPECT_TRUE(WaitUntil([&] { return receiving != 0; }));
    EXPECT_TRUE(WaitUntilThreadBlocked(receiving));  // blocked in the wait
    stopped = std::chrono::steady_clock::now();
    if (useClose) {
      socket.Close();
    } else {
      socket.Stop();
    }
    // The result and the return time are ordinary variables written by the receiver, so they may
    // be read only after the join.
    receiver.join();
    EXPECT_EQ(result, -1);
    EXPECT_LT(returned - stopped, std::chrono::milliseconds(100)) << useClose;
    // The answer is -1 for stopped, as opposed to 0 for a wait that merely ran out.
    EXPECT_EQ(socket.WaitReadable(1000), -1) << "a stopped socket waits no more";
  }
}

TEST(SocketEx, DatagramRoundTripAndTimeout) {
  CSocketEx a, b;
  ASSERT_TRUE(a.Create(CSocketEx::kDatagram, ProxySettings{}));
  ASSERT_TRUE(b.Create(CSocketEx::kDatagram, ProxySettings{}));
  ASSERT_EQ(b.Bind(Loopback(0)), 0);
  // The sender was never bound. Only the receiver needs a known port, which it got by binding to
  // port 0.
  ASSERT_EQ(a.SendTo("hi", 2, Loopback(b.LocalPort())), 2);
  EXPECT_EQ(b.WaitReadable(1000), 1);
  char buffer[8];
  sockaddr_in from{};
  ASSERT_EQ(b.RecvFrom(buffer, sizeof buffer, &from), 2);
  EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  // With nothing left to read, the receive fails with EAGAIN after 20 ms, whereas the plain wait
  // below reports its timeout as 0.
  ASSERT_EQ(b.SetRecvTimeout(20), 0);
  EXPECT_EQ(b.RecvFrom(buffer, sizeof buffer), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(b.WaitReadable(10), 0);
}

}  // namespace
