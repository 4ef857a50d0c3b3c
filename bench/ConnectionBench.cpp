// Packets per second over the session connection on loopback, against the stand-in service,
// beside the bound the protocol itself sets: with one packet in flight (stop and wait) no
// connection can do better than one packet per round trip. The round trip is measured in the
// same run, on the same path with the same packet: a second account signed in to the same
// service sends that packet on its own session and waits for its acknowledgement, with nothing
// else in the loop. The client adds no waiting of its own, so the ratio should stay close to
// (and below) 1.
//
// The packet is the 12-byte keep-alive (command 7): the service acknowledges it and does
// nothing else with it, so neither loop pays for a handler, an answer or a log line. The
// timed loop learns that a batch is through from the process thread's count of acknowledged
// packets; it never asks the service. Every wait has a deadline.
//
// What it needs: three cores of its own. In the timed loop two threads hand each packet to one
// another, the service's loop and the client's receive thread (which sends the next packet as
// soon as it has the acknowledgement); the bench's thread is woken once a batch, and the
// client's process thread only by its timers. The bound's loop is the same two-thread hand-over
// (the bench's thread and the service). With fewer free cores than that, each hand-over waits
// for a core that other work holds, and the ratio measures the machine rather than the client.
// The bench prints the cores it may run on and the load average, and warns below three. Run it
// pinned to three cores that nothing else uses, e.g. `taskset -c 5-7 connection_bench`.
//
// Measured (Release) on 8 cores at load 68-69, where no core was free: pinned to three cores
// 0.56, 0.90 and 0.98 of the bound, to two 0.97 and 1.02; with the bench and the stand-in on
// two shared cores before, 0.19-0.68. The waiting bench thread used to be woken at every
// acknowledgement, one more thread for the same cores per packet; it is now woken once a batch.
// Pinned to three cores at load 37-38: 0.85 and 0.99 of the bound, and once 3.44 when the
// bound's own round trip was slowed (103 us against 26-28 us in the other runs).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "AppPaths.h"
#include "ByteOrder.h"
#include "ConnectionValues.h"
#include "Md5.h"
#include "MessagePacket.h"
#include "PacketBuilder.h"
#include "ProcessThread.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RecvThread.h"
#include "SendQueue.h"
#include "ServiceTestClient.h"
#include "SignInPackets.h"
#include "SignInValues.h"
#include "StandinProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCoresNeeded = 3;
constexpr const char* kAccount = "alice@demo.pelquardo";
constexpr const char* kBoundAccount = "bob@demo.pelquardo";
constexpr int kAnswerTimeoutMs = 2000;
constexpr auto kSignInTimeout = std::chrono::seconds(20);
constexpr auto kBatchTimeout = std::chrono::seconds(60);

// The cores this process may run on.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

double LoadAverage() {
  double load = 0;
  return getloadavg(&load, 1) == 1 ? load : -1;
}

// A session signed in over UDP by hand, on which the bound is measured.
class BoundSession {
 public:
  BoundSession(std::uint16_t loginPort, const std::string& account) {
    m_fd = socket(AF_INET, SOCK_DGRAM, 0);
    m_server.sin_family = AF_INET;
    m_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_server.sin_port = htons(loginPort);
    const PacketBytes login = LoginRequest(account, PasswordCredential("demo1234"));
    Send(login);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      const auto packet = Receive();
      if (!packet) return;
      const auto reply = ParseLoginReply(packet->data(), packet->size());
      if (reply && IsLoginAccepted(reply->result)) {
        m_userId = reply->userId;
        m_loginKey = reply->loginKey;
        return;
      }
    }
  }
  ~BoundSession() {
    if (SignedIn()) Send(BuildPacket(CMDG_LOGOFF, ++m_counter ^ m_loginKey, m_userId));
    close(m_fd);
  }
  BoundSession(const BoundSession&) = delete;
  BoundSession& operator=(const BoundSession&) = delete;

  bool SignedIn() const { return m_userId != 0; }

  // The mean round trip of `count` packets, each sent when the previous one was
  // acknowledged; nothing when an acknowledgement did not come in time.
  std::optional<double> MeanRoundTripSeconds(int count) {
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
      const std::uint32_t counter = ++m_counter;
      Send(BuildPacket(CMDG_HEARTBEAT, counter ^ m_loginKey, m_userId));
      if (!AwaitAcknowledgement(counter)) return std::nullopt;
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / count;
  }

 private:
  void Send(const PacketBytes& packet) const {
    sendto(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&m_server),
           sizeof m_server);
  }
  std::optional<PacketBytes> Receive() const {
    pollfd fd{m_fd, POLLIN, 0};
    if (poll(&fd, 1, kAnswerTimeoutMs) <= 0) return std::nullopt;
    PacketBytes bytes(2048);
    const ssize_t received = recv(m_fd, bytes.data(), bytes.size(), 0);
    if (received < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(received));
    return bytes;
  }
  // Waits for the acknowledgement of that counter; a message the service pushes meanwhile
  // (a colleague's presence) is acknowledged in turn.
  bool AwaitAcknowledgement(std::uint32_t counter) {
    for (;;) {
      const auto packet = Receive();
      if (!packet) return false;
      const auto header = DecodeHeader(packet->data(), packet->size());
      if (!header) continue;
      if (header->mCmd == CMDG_ACK) {
        if (header->mSeqNum == counter) return true;
        continue;
      }
      Send(BuildAck(header->mSeqNum, m_loginKey, m_userId));
    }
  }

  int m_fd = -1;
  sockaddr_in m_server{};
  std::uint32_t m_userId = 0;
  std::uint32_t m_loginKey = 0;
  std::uint32_t m_counter = 0;
};

// The client signed in to a stand-in service of its own, and the bound's session beside it.
class Connection {
 public:
  Connection() {
    if (std::getenv("PQ_TEST_BINARY_DIR") == nullptr)
      setenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR, 1);
    AppPaths::SetDataFolder(m_dir.path());
    QDir().mkpath(m_dir.filePath(QStringLiteral("conf")));
    m_service = std::make_unique<StandinProcess>(m_dir.filePath("directory.db").toStdString());
    if (!m_service->Started()) return;
    const QString file = ServerSettingsFile();
    ProfileIni::WriteString(file, QStringLiteral("kiv"), QStringLiteral("Host"),
                            QStringLiteral("127.0.0.1"));
    ProfileIni::WriteString(file, QStringLiteral("kiv"), QStringLiteral("Port"),
                            QString::number(m_service->RoutePort()));
    ProfileIni::WriteString(AppPaths::MapPath(QStringLiteral("fordebug.ini")),
                            QStringLiteral("debug"), QStringLiteral("resetserver"),
                            QStringLiteral("1"));
    QString digest;
    Md5HexUtf8(QStringLiteral("demo1234"), digest);
    SignInValues::SetEnteredAccount(QString::fromLatin1(kAccount));
    m_thread.SetAccount(QString::fromLatin1(kAccount));
    m_thread.SetPassword(digest);
    ConnectionState = 1;
    m_thread.Start();
    // Not measured: the sign-in, polled until it is done or its deadline passed.
    const auto deadline = Clock::now() + kSignInTimeout;
    while (ConnectionState == 1 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ConnectionState == 3)
      m_bound = std::make_unique<BoundSession>(m_service->LoginPort(), kBoundAccount);
  }

  bool Ready() const {
    return ConnectionState == 3 && m_thread.ProcessThread() != nullptr && m_bound &&
           m_bound->SignedIn();
  }
  CProcessThread& Process() { return *m_thread.ProcessThread(); }
  BoundSession& Bound() { return *m_bound; }

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<StandinProcess> m_service;
  CRecvThread m_thread;
  std::unique_ptr<BoundSession> m_bound;
};

void BM_PacketsOverTheConnection(benchmark::State& state) {
  static Connection connection;
  if (!connection.Ready()) {
    state.SkipWithError("the stand-in service could not be signed in to");
    return;
  }
  const int batch = static_cast<int>(state.range(0));
  const auto boundBefore = connection.Bound().MeanRoundTripSeconds(batch);
  std::int64_t packets = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    const std::uint64_t target = connection.Process().AcknowledgedCount() + batch;
    for (int i = 0; i < batch; ++i)
      SendQueue.QueueRequest(CMDG_HEARTBEAT);
    if (!connection.Process().WaitForAcknowledged(target, Clock::now() + kBatchTimeout)) {
      state.SkipWithError("the connection stopped acknowledging");
      return;
    }
    packets += batch;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const auto boundAfter = connection.Bound().MeanRoundTripSeconds(batch);
  if (!boundBefore || !boundAfter) {
    state.SkipWithError("the bound's session stopped acknowledging");
    return;
  }
  const double roundTrip = (*boundBefore + *boundAfter) / 2;
  state.counters["ratio_to_bound"] = static_cast<double>(packets) / elapsed * roundTrip;
  state.counters["packets_per_s"] =
      benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
  state.counters["bound_per_s"] = 1.0 / roundTrip;
  state.counters["round_trip_us"] = roundTrip * 1e6;
  state.counters["cores"] = UsableCores();
  state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_PacketsOverTheConnection)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int cores = UsableCores();
  std::printf("cores usable: %d (needed: %d), load average %.1f\n", cores, kCoresNeeded,
              LoadAverage());
  if (cores < kCoresNeeded) {
    std::printf(
        "warning: fewer cores than the loop needs; the ratio measures the machine, not the "
        "client\n");
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
