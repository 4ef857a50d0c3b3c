// A broadcast to 5,000 receivers against the stand-in service with a generated organisation of
// 5,001 people: from the sender's request sent (17, kind 3, laid out as the client sends it: the
// receivers' ids, the font record and a text of 1,000 characters) to its arrival at one signed-in
// receiver late in the receivers' ids (the service delivers in the ids' order; the bench prints
// its place), the others offline (the service keeps a copy for each of them), beside a one-to-one
// message (16, kind 1) of the same text from the same sender to the same receiver in the same
// run (aim 2 times). Both go through raw sessions, so the figure is the service's relay.
//
//   broadcast_bench [runs]      (default 10; the median and the extremes are printed)
//
// The program exits 1 when the aim is missed or a message does not arrive.
//
// Measured (Release, pinned to two of 15 shared cores, load 11-15, three runs of 2-3): the
// one-to-one message 1.6-1.8 ms; the broadcast at its last receiver 9.0-23.2 s (7.8-27.0 s
// each), thousands of times the aim. The bound is the stand-in's, not the client's: for each
// receiver in turn it keeps a copy of the whole body (20 KB of ids with the text) in its own
// commit before it delivers to the next, 5,000 commits and 100 MB a broadcast; a receiver early
// in the order has it in 2.4 ms. Keeping the copies in one transaction after the deliveries
// would bring the last receiver near the first.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchMeasures.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "RawSession.h"
#include "StandinProcess.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kReceivers = 5'000;
constexpr double kAim = 2;

void Append(Bytes& bytes, std::uint32_t value) {
  bytes.resize(bytes.size() + 4);
  StoreU32BE(bytes.data() + bytes.size() - 4, value);
}

// A chat body: kind, sender, receivers, (one-to-one: reserved), the 80-byte font record, the
// text, no pictures.
Bytes ChatBody(std::uint32_t kind, std::uint32_t sender, const std::vector<std::uint32_t>& to,
               const std::string& text) {
  Bytes body;
  Append(body, kind);
  Append(body, sender);
  Append(body, static_cast<std::uint32_t>(to.size()));
  for (std::uint32_t id : to)
    Append(body, id);
  if (kind != 3) Append(body, 0);
  Append(body, 80);
  for (int i = 0; i < 80; ++i)
    body.push_back(static_cast<std::uint8_t>(i * 3));
  Append(body, static_cast<std::uint32_t>(text.size()));
  body.insert(body.end(), text.begin(), text.end());
  Append(body, 0);
  return body;
}

// The people's ids of the directory, lowest first.
std::vector<std::uint32_t> PeopleIds(const std::string& directory) {
  std::vector<std::uint32_t> ids;
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open(directory.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT id FROM person ORDER BY id", -1, &statement, nullptr) ==
          SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW)
      ids.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0)));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return ids;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 10);
  if (std::getenv("PQ_TEST_BINARY_DIR") == nullptr) setenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR, 1);
  QTemporaryDir data;
  const std::string directory = data.filePath(QStringLiteral("directory.db")).toStdString();
  QProcess generator;
  generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  generator.start(QString::fromStdString(StandinProcess::ProgramPath()),
                  {QStringLiteral("--generate-org"), QString::number(kReceivers + 1),
                   QStringLiteral("--db"), QString::fromStdString(directory)});
  if (!generator.waitForFinished(120'000) || generator.exitCode() != 0) {
    std::printf("the organisation could not be generated\n");
    return 1;
  }
  StandinProcess service(directory);
  if (!service.Started()) {
    std::printf("the stand-in service did not start\n");
    return 1;
  }
  RawSession sender(service.LoginPort(), "user00001@bench.pelquardo", "bench1234");
  RawSession receiver(service.LoginPort(), "user05001@bench.pelquardo", "bench1234");
  if (!sender.SignedIn() || !receiver.SignedIn()) {
    std::printf("the accounts did not sign in\n");
    return 1;
  }
  std::vector<std::uint32_t> receivers{receiver.UserId()};
  for (std::uint32_t id : PeopleIds(directory))
    if (id != sender.UserId() && id != receiver.UserId() &&
        receivers.size() < std::size_t(kReceivers))
      receivers.push_back(id);
  if (receivers.size() != std::size_t(kReceivers)) {
    std::printf("only %zu receivers in the organisation\n", receivers.size());
    return 1;
  }
  const std::string text(1'000, 'x');
  const Bytes broadcast = ChatBody(3, sender.UserId(), receivers, text);
  const Bytes single = ChatBody(1, sender.UserId(), {receiver.UserId()}, text);
  std::sort(receivers.begin(), receivers.end());
  std::printf("the signed-in receiver is number %zu of the %d in the service's order\n",
              std::size_t(std::find(receivers.begin(), receivers.end(), receiver.UserId()) -
                          receivers.begin()) +
                  1,
              kReceivers);
  bool arrived = true;
  // Each run starts once the service has done with the one before: a one-to-one message sent
  // after it has arrived (the service handles its requests in order).
  const auto settle = [&] {
    sender.Send(CMDG_CHAT, single);
    arrived = receiver.Receive(CMDG_CHAT, 120'000).has_value() && arrived;
  };
  const auto timed = [&](const char* what, std::uint16_t command, const Bytes& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      settle();
      const auto start = BenchMeasures::Clock::now();
      sender.Send(command, body);
      arrived = receiver.Receive(command, 120'000).has_value() && arrived;
      times.push_back(BenchMeasures::Seconds(start) * 1000);
    }
    settle();
    std::printf("%s: median %.2f ms (%.2f ... %.2f) over %d runs\n", what,
                BenchMeasures::Median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), runs);
    return BenchMeasures::Median(times);
  };
  const double one = timed("a one-to-one message sent to its arrival", CMDG_CHAT, single);
  const double many = timed("a broadcast to 5,000 sent to its arrival at the last receiver",
                            CMDG_BROADCAST, broadcast);
  if (!arrived) {
    std::printf("a message did not arrive\n");
    return 1;
  }
  std::printf("the broadcast is %.1f times the one-to-one message: %s the aim of %.0f times\n",
              many / one, many / one <= kAim ? "meets" : "MISSES", kAim);
  return many / one <= kAim ? 0 : 1;
}
