// The built service under a small descriptor limit and under password guessing: idle TCP
// connections are closed, and so are TCP login connections that do not sign in in time, one
// address holds a few login connections at most, a full descriptor table neither spins the
// loop nor ends the service, and repeated wrong passwords are slowed per account and per
// address.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "PacketBuilder.h"
#include "ServiceTestClient.h"
#include "StandinProcess.h"

namespace {

const std::string kGreeting = "connect success\r\n";

// The CPU time (user and system) the process has used, in milliseconds.
long CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name (which may hold blanks) start behind its ')'.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n)
    if (n == 14 || n == 15) ticks += std::stol(field);
  return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// The sockets the process holds open (its listeners, its UDP sockets and its connections).
int OpenSockets(pid_t pid) {
  const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
  int sockets = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
    sockets += target.starts_with("socket:") ? 1 : 0;
  }
  return sockets;
}

// A TCP connection to a loopback port from 127.0.0.host, closed with the object.
class Connection {
 public:
  explicit Connection(std::uint16_t port, std::uint8_t host = 1) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(0x7f000000u | host);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
        connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~Connection() {
    if (m_fd >= 0) close(m_fd);
  }
  bool Connected() const { return m_fd >= 0; }
  // What arrives before the peer closes or the time passes: the bytes, and whether it closed.
  std::pair<std::string, bool> Await(std::size_t wanted, int timeoutMs) const {
    std::string got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < wanted) {
      pollfd p{m_fd, POLLIN, 0};
      const int left = timeoutMs - int(clock.elapsed());
      if (left <= 0 || poll(&p, 1, left) <= 0) return {got, false};
      char buffer[256];
      const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) return {got, true};
      got.append(buffer, std::size_t(n));
    }
    return {got, false};
  }
  bool Send(const std::string& text) const {
    return send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
  }

 private:
  int m_fd = -1;
};

// A UDP socket bound to a loopback address of its own (127.0.0.x).
class UdpFrom {
 public:
  explicit UdpFrom(std::uint8_t host) {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7f000000u | host);
    bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ~UdpFrom() { close(m_fd); }
  // The result of a login request (the u32 at 12 of the reply), -1 without a reply.
  long SignIn(std::uint16_t port, const std::string& account, const std::string& password) const {
    const PacketBytes request = LoginRequest(account, PasswordCredential(password));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(m_fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return -1;
    std::uint8_t reply[2048];
    const ssize_t n = recv(m_fd, reply, sizeof reply, 0);
    return n >= 16 ? long(LoadU32BE(reply + 12)) : -1;
  }

 private:
  int m_fd = -1;
};

class StandinLimitsTest : public ::testing::Test {
 protected:
  std::string Db() const { return m_dir.filePath("directory.db").toStdString(); }
  QTemporaryDir m_dir;
};

TEST_F(StandinLimitsTest, IdleConnectionsOfEveryServerAreClosedAndTalkingOnesStay) {
  StandinProcess process(Db(), {"--idle-timeout-ms", "400"});
  ASSERT_TRUE(process.Started());
  // Started before the connections: none can be closed as idle before 400 ms from here.
  QElapsedTimer clock;
  clock.start();
  const Connection login(process.LoginPort());
  const Connection avatar(process.AvatarPort());
  const Connection phone(process.PhonePort());
  const Connection talking(process.PhonePort());
  ASSERT_EQ(login.Await(kGreeting.size(), 5000).first, kGreeting);
  ASSERT_EQ(avatar.Await(kGreeting.size(), 5000).first, kGreeting);
  // The talking connection asks something while the others wait for their end.
  bool loginClosed = false;
  while (!loginClosed && clock.elapsed() < 10000) {
    ASSERT_TRUE(talking.Send("codes\n"));
    ASSERT_EQ(talking.Await(3, 5000).first, "ok\n");
    loginClosed = login.Await(1, 100).second;
  }
  EXPECT_TRUE(loginClosed);
  EXPECT_GE(clock.elapsed(), 300);
  EXPECT_TRUE(avatar.Await(1, 5000).second);
  EXPECT_TRUE(phone.Await(1, 5000).second);
  ASSERT_TRUE(talking.Send("codes\n"));
  EXPECT_EQ(talking.Await(3, 5000).first, "ok\n");
}

// With 64 descriptors (the service holds about 31 of its own) it holds a few connections; the
// rest are closed at once instead of waiting in a backlog that the loop would poll in vain.
// Meanwhile a sign-in is answered, the loop does not spin, and once the held connections are
// idle long enough it serves again.
TEST_F(StandinLimitsTest, AtTheDescriptorLimitItStaysResponsiveAndDoesNotSpin) {
  StandinProcess process(Db(), {"--idle-timeout-ms", "2000"}, 64);
  ASSERT_TRUE(process.Started());
  QElapsedTimer clock;
  clock.start();
  const long cpuBefore = CpuMs(process.Pid());

  std::vector<std::unique_ptr<Connection>> held;
  int served = 0;
  int refused = 0;
  for (const std::uint16_t port : {process.LoginPort(), process.AvatarPort()}) {
    for (int n = 0; n < 40; ++n) {
      auto connection = std::make_unique<Connection>(port);
      ASSERT_TRUE(connection->Connected());
      const auto [bytes, closed] = connection->Await(kGreeting.size(), 5000);
      if (bytes == kGreeting) {
        ++served;
        held.push_back(std::move(connection));
      } else {
        EXPECT_TRUE(closed) << "neither served nor closed";
        ++refused;
      }
    }
  }
  EXPECT_GT(served, 0);
  EXPECT_GT(refused, 0);

  // A sign-in at the limit is accepted: the service kept descriptors for its own needs.
  const UdpFrom udp(1);
  const long result = udp.SignIn(process.LoginPort(), "carol@demo.pelquardo", "demo1234");
  EXPECT_EQ(result, 1);

  // The held connections are closed once idle; the service then serves again.
  for (const auto& connection : held)
    EXPECT_TRUE(connection->Await(1, 10000).second);
  const long cpu = CpuMs(process.Pid()) - cpuBefore;
  const qint64 wall = clock.elapsed();
  EXPECT_GE(wall, 2000);
  EXPECT_LT(cpu * 4, wall) << cpu << " ms of CPU in " << wall << " ms";
  EXPECT_EQ(HookCommand(process.PhonePort(), "codes"), "ok");
  const Connection fresh(process.LoginPort());
  EXPECT_EQ(fresh.Await(kGreeting.size(), 5000).first, kGreeting);
  EXPECT_EQ(udp.SignIn(process.LoginPort(), "bob@demo.pelquardo", "demo1234"), 1);

  const int status = process.Stop();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The web server and the file servers take connections through the same gate: more of them
// than the descriptor limit allows are closed (at once or once idle) without the service
// spinning on a listener it cannot serve, sign-ins go on, and the web server answers again.
TEST_F(StandinLimitsTest, TheWebAndFileServersAtTheDescriptorLimitNeitherSpinNorStarveSignIns) {
  StandinProcess process(Db(), {"--idle-timeout-ms", "2000"}, 64);
  ASSERT_TRUE(process.Started());
  QElapsedTimer clock;
  clock.start();
  const long cpuBefore = CpuMs(process.Pid());
  const int socketsBefore = OpenSockets(process.Pid());
  std::vector<std::unique_ptr<Connection>> connections;
  for (const std::uint16_t port :
       {process.HttpPort(), process.AttachmentPort(), process.OfflineFilePort()}) {
    for (int n = 0; n < 30; ++n) {
      connections.push_back(std::make_unique<Connection>(port));
      ASSERT_TRUE(connections.back()->Connected());
    }
  }
  const UdpFrom udp(1);
  EXPECT_EQ(udp.SignIn(process.LoginPort(), "carol@demo.pelquardo", "demo1234"), 1);
  // Every connection that sends nothing is closed by the service in the end, and its descriptor
  // is free by the time its peer sees the end: none waits for the next connection to the same
  // server, so the web server below finds one.
  for (const auto& connection : connections)
    EXPECT_TRUE(connection->Await(1, 20000).second);
  EXPECT_EQ(OpenSockets(process.Pid()), socketsBefore);
  const long cpu = CpuMs(process.Pid()) - cpuBefore;
  const qint64 wall = clock.elapsed();
  // Some were held until they were idle too long: the time covers the service at its limit.
  EXPECT_GE(wall, 2000);
  EXPECT_LT(cpu * 4, wall) << cpu << " ms of CPU in " << wall << " ms";
  const Connection web(process.HttpPort());
  ASSERT_TRUE(web.Send("GET / HTTP/1.0\r\n\r\n"));
  EXPECT_EQ(web.Await(5, 5000).first.substr(0, 5), "HTTP/");
  EXPECT_EQ(udp.SignIn(process.LoginPort(), "bob@demo.pelquardo", "demo1234"), 1);
  const int status = process.Stop();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A login packet with its CR LF, as the TCP login server takes it.
std::string TcpFrame(const PacketBytes& packet) {
  return std::string(packet.begin(), packet.end()) + "\r\n";
}

// A TCP login connection that does not sign in is closed at the sign-in deadline, however it
// keeps itself busy: a login trickled a byte at a time, whole packets that are no login, or a
// refused login followed by heartbeats; one that signs in stays.
TEST_F(StandinLimitsTest, ATcpLoginConnectionThatDoesNotSignInInTimeIsClosed) {
  constexpr int kIdleMs = 6000;
  constexpr int kSignInMs = 600;
  StandinProcess process(Db(), {"--idle-timeout-ms", std::to_string(kIdleMs),
                                "--sign-in-timeout-ms", std::to_string(kSignInMs)});
  ASSERT_TRUE(process.Started());
  const std::string login =
      TcpFrame(LoginRequest("alice@demo.pelquardo", PasswordCredential("demo1234")));
  const std::string refused =
      TcpFrame(LoginRequest("bob@demo.pelquardo", PasswordCredential("wrong")));
  const std::string heartbeat = TcpFrame(BuildHeartbeat(0, 1001));
  struct Case {
    const char* name;
    std::string first;     // sent whole at once
    std::string repeated;  // then sent again and again, a part every 50 ms
    std::size_t step;      // bytes of it at a time
  };
  const Case cases[] = {
      {"a login trickled a byte at a time", "", login, 1},
      {"whole packets but no login", "", heartbeat, heartbeat.size()},
      {"a refused login, then heartbeats", refused, heartbeat, heartbeat.size()},
  };
  const Connection signedIn(process.LoginPort(), 2);
  ASSERT_EQ(signedIn.Await(kGreeting.size(), 5000).first, kGreeting);
  ASSERT_TRUE(signedIn.Send(login));
  const std::string reply = signedIn.Await(56 + 2, 5000).first;
  ASSERT_EQ(reply.size(), 58u);
  EXPECT_EQ(LoadU32BE(reinterpret_cast<const std::uint8_t*>(reply.data()) + 12), 1u);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Connection busy(process.LoginPort(), 3);
    ASSERT_EQ(busy.Await(kGreeting.size(), 5000).first, kGreeting);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(busy.Send(c.first));
    bool closed = false;
    // Fed well beyond the idle time-out if the service lets it.
    for (std::size_t at = 0; !closed && clock.elapsed() < 2 * kIdleMs; at += c.step) {
      if (!busy.Send(c.repeated.substr(at % c.repeated.size(), c.step))) break;
      closed = busy.Await(1 << 20, 50).second;
    }
    closed = closed || busy.Await(1 << 20, 1000).second;
    EXPECT_TRUE(closed);
    EXPECT_GE(clock.elapsed(), kSignInMs - 100);
    EXPECT_LT(clock.elapsed(), kIdleMs);
  }
  // The signed-in connection outlived every deadline above; it is open still.
  EXPECT_FALSE(signedIn.Await(1 << 20, 100).second);
}

// One address holds a few TCP login connections at a time; a further one is closed before its
// greeting, and another address signs in meanwhile.
TEST_F(StandinLimitsTest, OneAddressHoldsAFewTcpLoginConnectionsAndOthersSignIn) {
  constexpr int kPerAddress = 4;
  StandinProcess process(Db(), {"--login-connections-per-address", std::to_string(kPerAddress)});
  ASSERT_TRUE(process.Started());
  std::vector<std::unique_ptr<Connection>> held;
  for (int n = 0; n < kPerAddress; ++n) {
    held.push_back(std::make_unique<Connection>(process.LoginPort(), 4));
    ASSERT_EQ(held.back()->Await(kGreeting.size(), 5000).first, kGreeting) << n;
  }
  for (int n = 0; n < 3; ++n) {
    const Connection over(process.LoginPort(), 4);
    ASSERT_TRUE(over.Connected());
    EXPECT_EQ(over.Await(kGreeting.size(), 5000), std::make_pair(std::string(), true)) << n;
  }
  const Connection other(process.LoginPort(), 5);
  ASSERT_EQ(other.Await(kGreeting.size(), 5000).first, kGreeting);
  ASSERT_TRUE(
      other.Send(TcpFrame(LoginRequest("carol@demo.pelquardo", PasswordCredential("demo1234")))));
  const std::string reply = other.Await(56 + 2, 5000).first;
  ASSERT_EQ(reply.size(), 58u);
  EXPECT_EQ(LoadU32BE(reinterpret_cast<const std::uint8_t*>(reply.data()) + 12), 1u);
  for (const auto& connection : held)
    EXPECT_FALSE(connection->Await(1, 100).second) << "the held ones stay";
}

TEST_F(StandinLimitsTest, RepeatedWrongPasswordsAreSlowedPerAccountAndPerAddress) {
  // A lock long enough that the attempts below all fall within it.
  StandinProcess process(Db(), {"--sign-in-lock-ms", "60000"});
  ASSERT_TRUE(process.Started());
  const std::uint16_t port = process.LoginPort();
  const UdpFrom home(1);
  const UdpFrom away(2);

  // Five wrong passwords are checked; then the account is refused at once, the right password
  // included, from any address.
  std::vector<long> results;
  for (int n = 0; n < 20; ++n)
    results.push_back(home.SignIn(port, "alice@demo.pelquardo", "guess" + std::to_string(n)));
  EXPECT_EQ(std::vector<long>(results.begin(), results.begin() + 5), std::vector<long>(5, 0));
  EXPECT_EQ(std::vector<long>(results.begin() + 5, results.end()), std::vector<long>(15, 5));
  EXPECT_EQ(home.SignIn(port, "alice@demo.pelquardo", "demo1234"), 5);
  EXPECT_EQ(away.SignIn(port, "alice@demo.pelquardo", "demo1234"), 5);
  // Another account of the same address is not slowed by it.
  EXPECT_EQ(home.SignIn(port, "bob@demo.pelquardo", "demo1234"), 1);

  // Twenty failures from one address over many accounts lock the address.
  for (int n = 0; n < 20; ++n)
    EXPECT_EQ(away.SignIn(port, "nobody" + std::to_string(n) + "@demo.pelquardo", "x"), 2) << n;
  EXPECT_EQ(away.SignIn(port, "carol@demo.pelquardo", "demo1234"), 5);
  EXPECT_EQ(home.SignIn(port, "carol@demo.pelquardo", "demo1234"), 1);
  // The loop was never held up: the hook answers.
  EXPECT_EQ(HookCommand(process.PhonePort(), "codes"), "ok");
}

// The rule's numbers are options: fewer free failures lock sooner, and a rule that makes no
// sense (no free failure, a longest lock shorter than the first) keeps the service from starting.
TEST_F(StandinLimitsTest, TheWrongPasswordRuleFollowsItsOptions) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int accountFailures;  // -1: the service refuses the options
    int addressFailures;
  };
  const Case cases[] = {
      {"two per account", {"--sign-in-account-failures", "2"}, 2, 20},
      {"three per address", {"--sign-in-address-failures", "3"}, 5, 3},
      {"no free failure", {"--sign-in-account-failures", "0"}, -1, -1},
      {"longest lock below the first", {"--sign-in-max-lock-ms", "10"}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = c.options;
    if (c.accountFailures > 0) options.insert(options.end(), {"--sign-in-lock-ms", "60000"});
    QTemporaryDir dir;
    StandinProcess process(dir.filePath("directory.db").toStdString(), options);
    ASSERT_EQ(process.Started(), c.accountFailures > 0);
    if (!process.Started()) continue;
    const std::uint16_t port = process.LoginPort();
    const UdpFrom home(1);
    const UdpFrom away(2);
    // The free failures of an account, each from an address of its own, are checked (0); the
    // next attempt is refused (5).
    for (int n = 0; n < c.accountFailures; ++n)
      EXPECT_EQ(UdpFrom(std::uint8_t(10 + n)).SignIn(port, "alice@demo.pelquardo", "guess"), 0)
          << n;
    EXPECT_EQ(home.SignIn(port, "alice@demo.pelquardo", "demo1234"), 5);
    // The free failures of an address over unknown accounts (2), then even a right one is
    // refused from there, not from elsewhere.
    for (int n = 0; n < c.addressFailures; ++n)
      EXPECT_EQ(away.SignIn(port, "nobody" + std::to_string(n) + "@demo.pelquardo", "x"), 2) << n;
    EXPECT_EQ(away.SignIn(port, "carol@demo.pelquardo", "demo1234"), 5);
    EXPECT_EQ(home.SignIn(port, "carol@demo.pelquardo", "demo1234"), 1);
  }
}

}  // namespace
