// A message from one client's conversation window to another's, end to end: the bench starts
// the stand-in service on loopback and two whole clients beside it, each a process of this
// program running the client as the program does (the login window signs the demo account in
// from its command line, then the main window with everything behind it), offscreen, each with
// its own data folder, driven through its input (tests/integration/client/ScriptedClient.h), or
// with --x on an X server of the bench's own (Xvfb, as a user's desktop draws them). Bob opens
// his conversation with alice, alice hers with bob; then alice sends 200 messages (as many as the
// review of two real programs did), one at a time, each a text with its number and a system
// emoticon, one in ten with a small picture as well. The time of a message runs from the send
// (the window's send call, the picture long put in) until bob's message view has painted the body
// (the end of the event turn that painted it): its p50, p95, p99 and most. The own line's time
// runs from the same send call until alice's own view has painted it. With --marks the clients
// mark each message's way (client/common/TimingMarks.h) and the bench prints each step's median
// over all messages and over the slowest 5 %, and the steps of each of the slowest. Beside it the
// same bodies go as raw 74 from one raw session to another (carol's to erin's) through the same
// service, before and after the clients in the same run, each timed from its send until the other
// session has read it.
//
// Then the UI stall probe: alice puts five pictures of almost 5 MB (4000 x 3000 JPEG) into her
// input, each in its own turn of the event loop as a user would, and sends at once; a 5 ms
// timer on her UI thread measures the longest gap from the first insertion until the message
// has gone (her input emptied, her own copy shown) and 500 ms more. Bob's window shows that
// message too. Of the longest gap it prints how much the UI thread ran, how much it waited for
// a processor (the kernel's count) and so how much it was blocked; and its longest run of its
// own between two ticks, which the machine's load does not lengthen.
//
// Aims: the median under 50 ms and within 20 ms of the raw median, the p99 under 15 ms, the own
// line's p99 within 5 ms; no gap above 50 ms. Exit 1
// when one is missed, 2 when the run failed (a client that did not sign in or a lost message).
// Sounds are off (no sound player is registered).
//
// Measured (Debug build with the sanitizers, 8 shared cores at load 8-10): to bob's view median
// 26.1 ms, p95 42.9 ms; raw 74 median 1.9 ms before and 20.0 ms after the clients (10.2 ms
// above the two together); longest UI gap 34.6 ms. Before, bob's view stopped following once
// the conversation first overflowed it (the body was never painted), and the probe's gaps were
// 225-270 ms: each 4000 x 3000 picture was decoded whole on the UI thread when first drawn, the
// message view did not fit its pictures, and dropping the input's decoded pictures and copying
// the files into sendpic took 40-130 ms more.
// Release build, 8 shared cores at load 37-50, nine runs: median 12.5-17.7 ms; longest UI gap
// 24.4-119.7 ms (four of nine above 50 ms), of which the UI thread ran 0.1-12.3 ms and, in the
// three runs that counted it, waited for a processor 41-75 ms; its longest run of its own
// 10.6-13.1 ms (six runs). One run was blocked about 50 ms besides: under strace the UI thread's
// writes stalled after it copied the five pictures (about 21 MB) into sendpic, one 1 KB write of
// the chat log taking 373 ms, the kernel holding back a writer with many unwritten pages. Traced
// again (strace with stacks of the UI thread's futex waits): the UI thread waited on a semaphore
// inside QPainter::drawImage and the Fusion style's fills, the raster paint engine having split the
// fill over Qt's global thread pool, whose threads were all decoding the five photos; and the
// copies into sendpic ran on the UI thread. With the photos decoded on threads of their own and the
// copies made by the picture copier's thread (Release, pinned to 4 processors, 15 shared cores at
// load 14-29, 100 messages a run): before, longest UI gap 276.1-381.6 ms (two runs), the UI thread
// running 2.9-3.1 ms of it and blocked the rest; with the copier alone 173.7 ms (one run); with
// both, 11.7-27.8 ms (two runs), of which it ran 2.9-5.6 ms and waited for a processor 2.8-19.5 ms.
//
// The tail, with the marks (Release, 200 messages a run, the bench and the service on processors
// 0-3, alice on 4-7, bob on 8-11, 15 shared cores). Before, at load 20-35, to bob's view p50
// 11.0-25.4 ms, p99 47.5 ms: the step "the service and loopback" took a median 18.9 ms (the
// slowest 34 ms), for the service kept each message in its directory before relaying it, on its
// one thread, and each commit waited for three syncs and made and removed a journal (raw 74
// between raw sessions 6.8-30.5 ms); and each message's paint redrew the whole skin of both
// windows (the scroll bar's strip beside the view made the skinned window draw every slice and
// element into a window-sized buffer): the turn that painted bob's view 2.6 ms, alice's 2.0-2.5
// ms. With the directory committing through the system's cache and a skinned window drawing only
// the rectangle a paint asks for, at load 6-13: offscreen p50 3.8-5.2 ms, p95 6.5-8.7 ms, p99
// 7.8-10.7 ms, most 8.6-18.3 ms, the own line p50 2.0-2.3 ms, p99 4.5-7.8 ms (three runs); under
// Xvfb (--x, load 6-15) p50 4.1-4.3 ms, p99 8.6-9.6 ms, the own line p50 2.8-3.0 ms, p99 5.5-7.0
// ms; raw 74 0.3-0.5 ms. The same bench without these two changes, at load 3-10: offscreen p50
// 7.0-7.9 ms, p99 14.3-16.3 ms, the own line p50 3.3-3.4 ms, p99 5.5-7.2 ms, raw 74 1.4-1.9 ms
// (two runs); under Xvfb p99 88.5 ms (most 104.7 ms, the service's syncs behind other writers of
// the disk). At load 14-23 the p99 still reaches 16.9-52.5 ms and the own line's 8.8-19.1 ms in
// some runs: the slowest messages then lose 3-15 ms in one step or another (alice's window, the
// service, bob's UI thread busy when the record is posted, a paint), each alone in its message, as
// a thread waiting for a processor does; the search index's catch-up on bob's UI thread, marked
// too, ran 0.4-0.5 ms and never beside a slow message. A picture message's send call returns
// before its pictures are prepared, so its "rest of the send call" step shows below zero.
//
//   chat_latency_bench [messages] [--x] [--marks] [--cpus <alice's> <bob's>]   (default 200)
// --cpus pins each client to its processors (a taskset list such as 8-11); the service and the
// bench stay where the bench runs.

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchClients.h"
#include "BenchMeasures.h"
#include "BodyBytes.h"
#include "ClientProcess.h"
#include "CommandNumbers.h"
#include "RawSession.h"
#include "ScriptedClient.h"
#include "StandinProcess.h"
#include "XvfbServer.h"

namespace {

using BenchMeasures::Median;

constexpr int kDefaultMessages = 200;
constexpr int kPictureEvery = 10;
constexpr int kProbePictures = 5;
constexpr qint64 kPictureLimit = 5'242'880;
constexpr int kReadyTimeoutMs = 180000;
constexpr int kMessageTimeoutMs = 30000;
constexpr double kMedianAimMs = 50;
constexpr double kAboveRawAimMs = 20;
constexpr double kStallAimMs = 50;
constexpr double kTailAimMs = 15;
constexpr double kOwnLineAimMs = 5;
// The slowest share of the messages whose time the breakdown looks at.
constexpr int kSlowPercent = 5;

struct Account {
  const char* name;
  std::uint32_t id;
};
constexpr Account kAlice{"alice@demo.pelquardo", 1001};
constexpr Account kBob{"bob@demo.pelquardo", 1002};
// The raw sessions' accounts, apart from the clients': nothing they send waits for a client.
constexpr Account kCarol{"carol@demo.pelquardo", 1003};
constexpr Account kErin{"erin@demo.pelquardo", 1005};

bool IsPictureMessage(int n) {
  return n % kPictureEvery == kPictureEvery - 1;
}

// A picture as large as a message takes (just under 5 MB): a 4000 x 3000 JPEG of gradients
// and noise, its quality chosen to land near the limit.
bool WriteLargePicture(const QString& path, int seed) {
  QImage image(4000, 3000, QImage::Format_RGB32);
  QRandomGenerator random(static_cast<quint32>(seed));
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int noise = static_cast<int>(random.bounded(48));
      line[x] =
          qRgb((x / 16 + noise) & 255, (y / 12 + noise) & 255, ((x + y) / 28 + seed * 40) & 255);
    }
  }
  for (int quality = 95; quality >= 40; quality -= 5) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", quality)) return false;
    if (bytes.size() > kPictureLimit) continue;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
  return false;
}

bool WritePictures(const QString& folder) {
  QImage small(160, 120, QImage::Format_RGB32);
  QPainter painter(&small);
  painter.fillRect(small.rect(), QColor(80, 140, 200));
  painter.fillRect(QRect(20, 20, 60, 40), QColor(240, 200, 60));
  painter.end();
  if (!small.save(folder + QStringLiteral("/small.png"))) return false;
  for (int i = 0; i < kProbePictures; ++i)
    if (!WriteLargePicture(folder + QStringLiteral("/large%1.jpg").arg(i), i)) return false;
  return true;
}

// The body of message n as a client sends it (kind 1, zero font record, the emoticon's code,
// one picture entry for the picture messages), for the raw sessions.
std::vector<std::uint8_t> RawBody(int n, std::uint32_t sender, std::uint32_t receiver) {
  const QByteArray text = (ScriptedClient::MessageText(n) + QStringLiteral("[/:微笑]")).toUtf8();
  BodyBytes body;
  body.U32(1).U32(sender).U32(1).U32(receiver).U32(0).U32(80).Zeros(80);
  body.U32(static_cast<std::uint32_t>(text.size())).Bytes(text);
  if (!IsPictureMessage(n)) {
    body.U32(0);
  } else {
    const QByteArray name = QByteArray::number(sender) + '_' + QByteArray::number(n);
    body.U32(1).U32(1).U32(static_cast<std::uint32_t>(n)).U32(4096);
    body.U32(static_cast<std::uint32_t>(name.size())).Bytes(name);
  }
  return body.Get();
}

// The same bodies from carol's raw session to erin's: milliseconds each, nothing when one was
// lost.
std::vector<double> RawMessages(std::uint16_t loginPort, int messages) {
  RawSession carol(loginPort, kCarol.name);
  RawSession erin(loginPort, kErin.name);
  std::vector<double> times;
  if (!carol.SignedIn() || !erin.SignedIn()) return times;
  for (int n = 0; n < messages; ++n) {
    const std::vector<std::uint8_t> body = RawBody(n, kCarol.id, kErin.id);
    QElapsedTimer timer;
    timer.start();
    carol.Send(CMDG_CHAT, body);
    if (!erin.Receive(CMDG_CHAT, kMessageTimeoutMs)) return {};
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  carol.Logoff();
  erin.Logoff();
  return times;
}

// The value below which percent of the values lie (nearest rank); -1 for none.
double Percentile(std::vector<double> values, int percent) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) * static_cast<std::size_t>(percent) / 100];
}

// What the command line asks for:
//   chat_latency_bench [messages] [--x] [--marks] [--cpus <alice's> <bob's>]
// --x runs the two clients on an X server of the bench's own (Xvfb) instead of offscreen;
// --marks turns the clients' timing marks on and prints where the slowest messages spent their
// time; --cpus pins each client to its processors (taskset's list, "0-3").
struct Options {
  int messages = kDefaultMessages;
  bool onX = false;
  bool marks = false;
  QString aliceCpus;
  QString bobCpus;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const QByteArray word(argv[i]);
    if (word == "--x") {
      options.onX = true;
    } else if (word == "--marks") {
      options.marks = true;
    } else if (word == "--cpus" && i + 2 < argc) {
      options.aliceCpus = QString::fromLatin1(argv[++i]);
      options.bobCpus = QString::fromLatin1(argv[++i]);
    } else if (bool number = false; i == 1 && (options.messages = word.toInt(&number), number)) {
      options.messages = std::max(1, options.messages);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// One message's moments on the steady clock shared by the processes: alice's send call, the
// end of the turn that painted it in her own view and in bob's.
struct MessageTimes {
  std::int64_t sent = 0;
  std::int64_t ownShown = 0;
  std::int64_t shown = 0;
};

double MsBetween(std::int64_t from, std::int64_t to) {
  return static_cast<double>(to - from) / 1e6;
}

struct ClientRun {
  std::vector<MessageTimes> messages;
  // The clients' standard error, where their timing marks are.
  QString aliceErrors;
  QString bobErrors;
  double probeGapMs = -1;
  int probeGapsOverAim = 0;
  double probePreparedMs = -1;
  double probeShownMs = -1;
  // The UI thread's own processor time within the longest gap, and whether the gap fell before
  // the message went (while its pictures were prepared).
  double probeGapCpuMs = -1;
  bool probeGapBeforeSent = false;
  // The most processor time the UI thread used between two ticks: its longest stall of its
  // own, whatever the machine's load.
  double probeLongestRunMs = -1;
  // How much of the longest gap the UI thread was ready but waited for a processor (-1 unknown);
  // the rest of the gap beyond this and its own processor time it was blocked.
  double probeGapQueueMs = -1;
};

// A scripted client of this program in a process of its own (the bench started with --client).
// Pinned to the processors of cpus unless it is empty; on the X server of display unless that
// is empty.
std::unique_ptr<ClientProcess> StartClient(const QString& root, const Account& self,
                                           const Account& peer, std::uint16_t routePort,
                                           const QString& pictures, const QString& cpus,
                                           const QString& display) {
  const QString name = QString::fromLatin1(self.name).section(u'@', 0, 0);
  QStringList arguments{QStringLiteral("--client"), QLatin1String(self.name),
                        QString::number(peer.id), pictures};
  QString program = QCoreApplication::applicationFilePath();
  if (!cpus.isEmpty()) {
    arguments = QStringList{QStringLiteral("-c"), cpus, program} + arguments;
    program = QStringLiteral("taskset");
  }
  auto client = std::make_unique<ClientProcess>(program, arguments, root + u'/' + name, routePort,
                                                QString(), display);
  if (!client->Started() || !client->WaitFor("ready", -1, kReadyTimeoutMs)) {
    std::fprintf(stderr, "%s's client did not get ready (%s)\n", qPrintable(name),
                 qPrintable(client->ErrorFile()));
    return nullptr;
  }
  return client;
}

// The two clients: bob first, then alice; the messages, then the probe.
std::optional<ClientRun> ClientMessages(const QString& root, std::uint16_t routePort,
                                        const QString& pictures, const Options& options,
                                        const QString& display) {
  const std::unique_ptr<ClientProcess> bob =
      StartClient(root, kBob, kAlice, routePort, pictures, options.bobCpus, display);
  const std::unique_ptr<ClientProcess> alice =
      bob ? StartClient(root, kAlice, kBob, routePort, pictures, options.aliceCpus, display)
          : nullptr;
  if (!alice) return std::nullopt;
  ClientRun run;
  run.aliceErrors = alice->ErrorFile();
  run.bobErrors = bob->ErrorFile();
  // Sent, painted in alice's view and in bob's; nothing when lost.
  const auto times = [&](int n) -> std::optional<MessageTimes> {
    const auto sent = alice->WaitFor("sent", n, kMessageTimeoutMs);
    const auto shown = bob->WaitFor("shown", n, kMessageTimeoutMs);
    const auto ownShown = alice->WaitFor("shown", n, kMessageTimeoutMs);
    if (!sent || !shown || !ownShown) {
      std::fprintf(stderr, "message %d: %s\n", n,
                   !sent    ? "alice's client did not send it"
                   : !shown ? "bob's view did not paint it"
                            : "alice's view did not paint it");
      return std::nullopt;
    }
    return MessageTimes{sent->value(1).toLongLong(), ownShown->value(1).toLongLong(),
                        shown->value(1).toLongLong()};
  };
  const int messages = options.messages;
  const QByteArray picture =
      "picture " + (pictures + QStringLiteral("/small.png")).toUtf8().toPercentEncoding();
  for (int n = 0; n < messages; ++n) {
    const bool written =
        alice->Ask("type " + ScriptedClient::MessageText(n).toUtf8().toPercentEncoding(), {},
                   kMessageTimeoutMs) &&
        alice->Ask("emoticon", {}, kMessageTimeoutMs) &&
        (!IsPictureMessage(n) || alice->Ask(picture, {}, kMessageTimeoutMs));
    alice->Tell("send " + QByteArray::number(n));
    const std::optional<MessageTimes> message = written ? times(n) : std::nullopt;
    if (!message) {
      std::fprintf(stderr, "message %d was not shown (%s, %s)\n", n, qPrintable(alice->ErrorFile()),
                   qPrintable(bob->ErrorFile()));
      return std::nullopt;
    }
    run.messages.push_back(*message);
  }
  alice->Tell("probe " + QByteArray::number(messages));
  const auto shown = times(messages);
  const auto probe = alice->WaitFor("probe", -1, kMessageTimeoutMs);
  if (!shown || !probe) {
    std::fprintf(stderr, "the probe's message did not arrive\n");
    return std::nullopt;
  }
  run.probeShownMs = MsBetween(shown->sent, shown->shown);
  run.probeGapMs = probe->value(0).toDouble();
  run.probeGapsOverAim = probe->value(1).toInt();
  run.probePreparedMs = probe->value(2).toDouble();
  run.probeGapCpuMs = probe->value(3).toDouble();
  run.probeGapBeforeSent = probe->value(4) == "before";
  run.probeLongestRunMs = probe->value(5).toDouble();
  run.probeGapQueueMs = probe->value(6).toDouble();
  alice->Tell("quit");
  bob->Tell("quit");
  return run;
}

void PrintTimes(const char* what, const std::vector<double>& times) {
  const auto [low, high] = std::minmax_element(times.begin(), times.end());
  std::printf("%-46s median %.1f ms, p95 %.1f ms (%.1f ... %.1f) over %zu\n", what, Median(times),
              Percentile(times, 95), *low, *high, times.size());
}

// The tail of the times beside its aim for the p99.
void PrintTail(const char* what, const std::vector<double>& times, double aimMs) {
  std::printf("%-46s p50 %.1f ms, p95 %.1f ms, p99 %.1f ms (aim below %.0f ms), max %.1f ms\n",
              what, Percentile(times, 50), Percentile(times, 95), Percentile(times, 99), aimMs,
              *std::max_element(times.begin(), times.end()));
}

// The timing marks of a client's standard error ("mark <point> <ns>"), by point, in order.
std::map<std::string, std::vector<std::int64_t>> ReadMarks(const QString& path) {
  std::map<std::string, std::vector<std::int64_t>> marks;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return marks;
  while (!file.atEnd()) {
    const QList<QByteArray> words = file.readLine().trimmed().split(' ');
    if (words.size() == 3 && words[0] == "mark")
      marks[words[1].toStdString()].push_back(words[2].toLongLong());
  }
  return marks;
}

// The first mark of the point at or after from and before to; 0 for none.
std::int64_t MarkWithin(const std::map<std::string, std::vector<std::int64_t>>& marks,
                        const char* point, std::int64_t from, std::int64_t to) {
  const auto found = marks.find(point);
  if (found == marks.end()) return 0;
  const auto at = std::lower_bound(found->second.begin(), found->second.end(), from);
  return at != found->second.end() && *at < to ? *at : 0;
}

// The steps of a message's way, each from the mark before it (the send call first) to its own
// mark, in the process that makes the mark.
struct Step {
  const char* name;
  const char* point;
  bool bobs;
};
constexpr Step kReceiveSteps[] = {
    {"alice's window to the send queue", "send.queued", false},
    {"the send queue to the wire", "send.wire", false},
    {"the service and loopback", "recv.wire", true},
    {"bob's receive to process thread", "recv.dispatched", true},
    {"the chat handler", "recv.posted", true},
    {"posted to the main window", "recv.ui", true},
    {"waiting for the incoming queue's slice", "recv.present", true},
    {"presenting (window, view, rows)", "recv.presented", true},
    {"bob's view waiting for its paint", "view.paint", true},
    {"the turn that painted bob's view", nullptr, true},
};
constexpr Step kOwnSteps[] = {
    {"alice's window until her view holds it", "own.appended", false},
    {"the request and the chat log row", "log.written", false},
    {"the rest of the send call", "send.returned", false},
    {"alice's view waiting for its paint", "view.paint", false},
    {"the turn that painted alice's view", nullptr, false},
};

// For each step, its milliseconds in each message (-1 where a mark is missing).
template <std::size_t N>
std::vector<std::vector<double>> StepTimes(
    const Step (&steps)[N], const std::vector<MessageTimes>& messages, bool own,
    const std::map<std::string, std::vector<std::int64_t>>& alices,
    const std::map<std::string, std::vector<std::int64_t>>& bobs) {
  std::vector<std::vector<double>> times(N);
  for (std::size_t m = 0; m < messages.size(); ++m) {
    const std::int64_t from = messages[m].sent;
    const std::int64_t to = m + 1 < messages.size() ? messages[m + 1].sent : INT64_MAX;
    std::int64_t last = from;
    for (std::size_t s = 0; s < N; ++s) {
      const std::int64_t at =
          steps[s].point ? MarkWithin(steps[s].bobs ? bobs : alices, steps[s].point, from, to)
                         : (own ? messages[m].ownShown : messages[m].shown);
      times[s].push_back(at != 0 && last != 0 ? MsBetween(last, at) : -1);
      last = at;
    }
  }
  return times;
}

// Where the time went: each step's median over all messages and over the slowest kSlowPercent
// of them (by the total), and its most.
template <std::size_t N>
void PrintBreakdown(const char* what, const Step (&steps)[N], const std::vector<double>& totals,
                    const std::vector<std::vector<double>>& times) {
  std::vector<std::size_t> order(totals.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return totals[a] > totals[b]; });
  const std::size_t slow = std::max<std::size_t>(1, totals.size() * kSlowPercent / 100);
  std::printf("%s, step by step: median of all, median of the slowest %zu, most (ms)\n", what,
              slow);
  for (std::size_t s = 0; s < N; ++s) {
    std::vector<double> all;
    std::vector<double> slowest;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const double ms = times[s][order[i]];
      if (ms < 0) continue;
      all.push_back(ms);
      if (i < slow) slowest.push_back(ms);
    }
    if (all.empty()) {
      std::printf("  %-42s no marks\n", steps[s].name);
      continue;
    }
    std::printf("  %-42s %6.2f %6.2f %6.2f\n", steps[s].name, Median(all), Median(slowest),
                *std::max_element(all.begin(), all.end()));
  }
  std::printf("  the slowest:");
  for (std::size_t i = 0; i < slow; ++i) {
    std::printf(" %.1f (", totals[order[i]]);
    for (std::size_t s = 0; s < N; ++s)
      std::printf("%s%.1f", s == 0 ? "" : " ", times[s][order[i]]);
    std::printf(")");
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> client = BenchClients::RunAsClient(argc, argv)) return *client;
  BenchClients::PrepareForClients();
  QApplication application(argc, argv);
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(
        stderr,
        "usage: chat_latency_bench [messages] [--x] [--marks] [--cpus <alice's> <bob's>]\n");
    return 2;
  }
  const int messages = options->messages;
  std::optional<XvfbServer> x;
  if (options->onX && x.emplace().Display().isEmpty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 2;
  }
  if (options->marks) qputenv("PELQUARDO_TIMING_MARKS", "1");
  QTemporaryDir root;
  const QString pictures = root.filePath(QStringLiteral("pictures"));
  if (!root.isValid() || !QDir().mkpath(pictures) || !WritePictures(pictures)) {
    std::fprintf(stderr, "the pictures could not be written\n");
    return 2;
  }
  StandinProcess service(root.filePath(QStringLiteral("directory.db")).toStdString());
  if (!service.Started()) {
    std::fprintf(stderr, "standin-service did not start\n");
    return 2;
  }
  std::vector<double> raw = RawMessages(service.LoginPort(), messages);
  const std::optional<ClientRun> run = ClientMessages(root.path(), service.RoutePort(), pictures,
                                                      *options, x ? x->Display() : QString());
  const std::vector<double> rawAfter = RawMessages(service.LoginPort(), messages);
  if (raw.empty() || rawAfter.empty() || !run) {
    std::fprintf(stderr, "the run failed\n");
    return 2;
  }
  std::printf(
      "%d messages, one in %d with a picture, alice's window to bob's (two client "
      "processes %s, the stand-in on loopback)\n",
      messages, kPictureEvery, x ? "on an Xvfb of their own" : "offscreen");
  PrintTimes("raw 74 between raw sessions, before:", raw);
  PrintTimes("raw 74 between raw sessions, after:", rawAfter);
  std::vector<double> received;
  std::vector<double> own;
  for (const MessageTimes& message : run->messages) {
    received.push_back(MsBetween(message.sent, message.shown));
    own.push_back(MsBetween(message.sent, message.ownShown));
  }
  PrintTimes("send to bob's view painted:", received);
  PrintTail("send to bob's view painted:", received, kTailAimMs);
  PrintTail("send to alice's own line painted:", own, kOwnLineAimMs);
  if (options->marks) {
    const auto alices = ReadMarks(run->aliceErrors);
    const auto bobs = ReadMarks(run->bobErrors);
    PrintBreakdown("send to bob's view painted", kReceiveSteps, received,
                   StepTimes(kReceiveSteps, run->messages, false, alices, bobs));
    PrintBreakdown("send to alice's own line painted", kOwnSteps, own,
                   StepTimes(kOwnSteps, run->messages, true, alices, bobs));
  }
  raw.insert(raw.end(), rawAfter.begin(), rawAfter.end());
  const double median = Median(received);
  const double rawMedian = Median(raw);
  std::printf("median above the raw median: %.1f ms\n", median - rawMedian);
  std::printf(
      "five pictures of almost 5 MB: longest UI gap %.1f ms (%d above %.0f ms) from the "
      "first insertion until the message went (%.1f ms) and 500 ms after; shown to bob "
      "%.1f ms after the send\n",
      run->probeGapMs, run->probeGapsOverAim, kStallAimMs, run->probePreparedMs, run->probeShownMs);
  std::printf(
      "the longest gap fell %s the message went; of it the UI thread ran %.1f ms, waited "
      "for a processor %.1f ms and was blocked the rest; its longest run between two "
      "ticks %.1f ms\n",
      run->probeGapBeforeSent ? "before" : "after", run->probeGapCpuMs, run->probeGapQueueMs,
      run->probeLongestRunMs);
  const bool over = median > kMedianAimMs || median - rawMedian > kAboveRawAimMs ||
                    Percentile(received, 99) > kTailAimMs || Percentile(own, 99) > kOwnLineAimMs ||
                    run->probeGapMs > kStallAimMs;
  return over ? 1 : 0;
}
