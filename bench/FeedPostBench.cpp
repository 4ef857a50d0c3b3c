// Feed posts between two whole clients on the stand-in service, each a process of this program
// running the client as the program does (offscreen, a data folder of its own, driven through
// its input: tests/integration/client/ScriptedClient.h). Alice posts 100 times, each post
// mentioning bob:
// - mark: from alice's post asked for until bob's home tab shows it ("首页(1)"), read by asking
//   bob's client for the caption over and over (each answer stamped with the client's own
//   steady clock, so the figure holds up to one question's round trip too much);
// - listed: bob then opens his feed tab, from his click until the post is in his home view's
//   page (read the same way, each question a script over the page);
// p50 and p99 of each; aim p99 under 100 ms for the mark. No raw reference at bob's session: a
// second session of his account would sign his client off.
// Exit 1 when the aim is missed, 2 when the run failed.
//
//   feed_post_bench [posts]      (default 100)
//
// Measured (Release, offscreen, pinned to four of 15 shared cores, load 9-30, two runs of 100):
// the mark p50 2.9-4.7 ms, p99 6.5-12.5 ms; the post listed after the feed tab was opened p50
// 30.4-39.5 ms, p99 45.3-64.5 ms: the aim met.

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "BenchClients.h"
#include "BenchMeasures.h"
#include "ClientProcess.h"
#include "StandinProcess.h"

namespace {

constexpr int kDefaultPosts = 100;
constexpr int kReadyMs = 180000;
constexpr int kStepMs = 30000;
constexpr double kAimMs = 100;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto index = std::size_t(share * double(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

QString Decoded(const QByteArray& text) {
  return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

std::unique_ptr<ClientProcess> StartClient(const QString& root, const char* account, int peer,
                                           std::uint16_t routePort) {
  const QString name = QString::fromLatin1(account).section(u'@', 0, 0);
  auto client = std::make_unique<ClientProcess>(
      QCoreApplication::applicationFilePath(),
      QStringList{QStringLiteral("--client"), QLatin1String(account), QString::number(peer), root},
      root + u'/' + name, routePort);
  if (!client->Started() || !client->WaitFor("ready", -1, kReadyMs)) {
    std::fprintf(stderr, "%s's client did not get ready\n", qPrintable(name));
    return nullptr;
  }
  return client;
}

// When the client's home tab caption was first read as caption; nothing on time-out.
std::optional<std::int64_t> CaptionShown(ClientProcess& client, const QString& caption) {
  const std::int64_t end = NowNs() + std::int64_t{kStepMs} * 1'000'000;
  while (NowNs() < end) {
    const auto answer = client.Ask("feedcaption", "caption", kStepMs);
    if (!answer || answer->isEmpty()) return std::nullopt;
    if (Decoded(answer->front().value(0)) == caption) return answer->front().value(1).toLongLong();
  }
  return std::nullopt;
}

// When the client's home view's page was first read holding the text; nothing on time-out.
std::optional<std::int64_t> Listed(ClientProcess& client, const QString& text) {
  const std::int64_t end = NowNs() + std::int64_t{kStepMs} * 1'000'000;
  while (NowNs() < end) {
    const auto answer = client.Ask("feedhome", "feed", kStepMs);
    if (!answer || answer->isEmpty()) return std::nullopt;
    if (Decoded(answer->front().value(2)).contains(text)) return NowNs();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> client = BenchClients::RunAsClient(argc, argv)) return *client;
  BenchClients::PrepareForClients();
  QApplication application(argc, argv);
  const int posts = BenchMeasures::CountArgument(argc, argv, kDefaultPosts);
  QTemporaryDir root;
  StandinProcess service(root.filePath(QStringLiteral("directory.db")).toStdString());
  if (!root.isValid() || !service.Started()) {
    std::fprintf(stderr, "standin-service did not start\n");
    return 2;
  }
  const std::unique_ptr<ClientProcess> bob =
      StartClient(root.path(), "bob@demo.pelquardo", 1001, service.RoutePort());
  const std::unique_ptr<ClientProcess> alice =
      bob ? StartClient(root.path(), "alice@demo.pelquardo", 1002, service.RoutePort()) : nullptr;
  if (!alice) return 2;

  std::vector<double> marked;
  std::vector<double> listed;
  for (int i = 0; i < posts; ++i) {
    const QString text = QStringLiteral("第%1条 新年好").arg(i + 1);
    const std::int64_t asked = NowNs();
    if (!alice->Ask("feedpost " + text.toUtf8().toPercentEncoding(), {}, kStepMs)) {
      std::fprintf(stderr, "post %d: %s\n", i, qPrintable(alice->LastFailure()));
      return 2;
    }
    const std::optional<std::int64_t> shown = CaptionShown(*bob, QStringLiteral("首页(1)"));
    if (!shown) {
      std::fprintf(stderr, "post %d did not mark bob's home tab\n", i);
      return 2;
    }
    marked.push_back(double(*shown - asked) / 1e6);
    // Bob opens his feed tab: the mark goes and the post is listed.
    const std::int64_t clicked = NowNs();
    const std::optional<std::int64_t> inPage =
        bob->Ask("feedtab", {}, kStepMs) ? Listed(*bob, text) : std::nullopt;
    if (!inPage || !CaptionShown(*bob, QStringLiteral("首页"))) {
      std::fprintf(stderr, "post %d was not listed on bob's home view\n", i);
      return 2;
    }
    listed.push_back(double(*inPage - clicked) / 1e6);
  }
  alice->Tell("quit");
  bob->Tell("quit");
  const auto print = [](const char* what, const std::vector<double>& times) {
    std::printf("%-56s p50 %.1f ms, p99 %.1f ms (%.1f ... %.1f) over %zu\n", what,
                Percentile(times, 0.5), Percentile(times, 0.99),
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), times.size());
  };
  print("alice's post to bob's home tab marked:", marked);
  print("bob's feed tab opened to the post listed:", listed);
  std::printf("aim: the mark's p99 under %.0f ms (%.1f)\n", kAimMs, Percentile(marked, 0.99));
  return Percentile(marked, 0.99) < kAimMs ? 0 : 1;
}
