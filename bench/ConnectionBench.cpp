// Requests per second over the session connection on loopback, against the stand-in service,
// beside the bound the protocol itself sets: with one packet in flight (stop and wait) no
// connection can do better than one request per round trip. The round trip is measured in
// the same run as the mean of UDP request/answer exchanges with the same service (the version
// query). The client adds no waiting of its own, so the ratio should stay above 0.8.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "AppPaths.h"
#include "ByteOrder.h"
#include "Communicate.h"
#include "ConnectionValues.h"
#include "Md5.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RecvThread.h"
#include "ServiceTestClient.h"
#include "SignInPackets.h"
#include "SignInValues.h"
#include "StandinProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kAccount = "alice@demo.pelquardo";

// The mean round trip of a version query (106 -> 107) with the service's route server.
double MeasureRoundTripSeconds(std::uint16_t routePort, int exchanges) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(routePort);
  const auto request = BuildVersionRequest();
  std::uint8_t buffer[4096];
  const auto start = Clock::now();
  for (int i = 0; i < exchanges; ++i) {
    sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // The answer may come in several parts; the last one has bit 2 in its flags.
    for (;;) {
      const ssize_t received = recv(fd, buffer, sizeof buffer, 0);
      if (received < 16 || (LoadU16BE(buffer + 8) & 2) != 0) break;
    }
  }
  close(fd);
  return std::chrono::duration<double>(Clock::now() - start).count() / exchanges;
}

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
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (ConnectionState == 1 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  bool SignedIn() const { return ConnectionState == 3; }
  std::uint16_t RoutePort() const { return m_service->RoutePort(); }

  long Handled() {
    std::istringstream answer(
        HookCommand(m_service->PhonePort(), std::string("session ") + kAccount));
    std::string ok, transport;
    long handled = -1;
    answer >> ok >> transport >> handled;
    return handled;
  }

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<StandinProcess> m_service;
  CRecvThread m_thread;
};

void BM_RequestsOverTheConnection(benchmark::State& state) {
  static Connection connection;
  if (!connection.SignedIn()) {
    state.SkipWithError("the stand-in service could not be signed in to");
    return;
  }
  const int batch = static_cast<int>(state.range(0));
  double roundTrip = MeasureRoundTripSeconds(connection.RoutePort(), 500);
  std::int64_t requests = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    const long before = connection.Handled();
    for (int i = 0; i < batch; ++i)
      CCommunicate::SendU32(static_cast<std::uint32_t>(i), 151);
    // The service is asked how far it got only every few milliseconds.
    while (connection.Handled() < before + batch)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    requests += batch;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  roundTrip = (roundTrip + MeasureRoundTripSeconds(connection.RoutePort(), 500)) / 2;
  state.counters["ratio_to_bound"] = static_cast<double>(requests) / elapsed * roundTrip;
  state.counters["requests_per_s"] =
      benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate);
  state.counters["bound_per_s"] = 1.0 / roundTrip;
  state.counters["round_trip_us"] = roundTrip * 1e6;
}
BENCHMARK(BM_RequestsOverTheConnection)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
