// The memory of the real program, signed in, measured from outside under an X server of its own
// (XvfbProgram.h: Xvfb, the demo launcher of this build, the client as the launcher's child),
// RSS, PSS and the process's own anonymous memory (Pss_Anon: its heaps and stacks) read from
// /proc/<pid>/smaps_rollup, each beside its reference and its aim. PSS moves with what the
// machine's other processes share of the same libraries (other clients of this build among
// them); the anonymous memory does not, so each growth is printed for both:
//
//   memory_bench [org [people] | messages [count] | idle [seconds]]...
//       no scene: all three, with 50,000 people, 10,000 messages and 60 s idle.
//
// - org: the demo organisation (ten people, the reference), then a generated one of 50,000
//   people (the launcher's --generate-org with --org-shape real: 3,000 departments up to 12
//   levels deep, long Chinese names, a fifth of the people in a second department), its first
//   account signed in; each measured once the main window has painted and the memory has
//   settled (its own anonymous memory changed less than 1% in 3 s, read every second, at most
//   90 s). Aims: PSS under 60 MB with the demo organisation, under 150 MB with 50,000 people.
// - messages: the demo organisation, the account's setting that a received message opens its
//   conversation window (--open-received 1). Colleagues signed in as raw sessions of the
//   stand-in service (tests/service/RawSession.h) send one-to-one messages in batches of 100,
//   each batch from the next colleague; after each the bench waits until the client has shown
//   the colleague's window and gone quiet (its processor time unchanged for 600 ms), closes
//   every window but the main one as a window manager's close button does (WM_DELETE_WINDOW)
//   and waits until none shows. The memory is printed after each 1,000 messages; aim: PSS
//   growth from the first 1,000 to the last under 5%.
// - idle: the demo organisation left alone for the seconds given, the memory sampled once
//   settled and at the end (and printed every minute between); aim: PSS growth under 5% over
//   an hour.
//
// Build with -DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release -DPQ_BENCH=ON and
// `cmake --build build-rel --target memory_bench` (it builds the client, the launcher and the
// stand-in service).
//
// Figures (Release, pinned to 4 processors with taskset, 15 shared cores at load 16-33 from
// other builds and benches; other clients of this build running beside it, so PSS swung by
// several MB from one reading to the next while the own anonymous memory held still):
// - First, the signed-in client (demo organisation) held RSS 146-153 MB and PSS 94-100 MB: the
//   main window's two feed tabs, made at sign-in and hidden, each made its browser control at
//   once, which mapped Qt WebEngine (58 MB of the RSS) and started its helper processes. With
//   the control made when a feed page first shows: RSS 68.7-68.9 MB, PSS 32.9-33.3 MB, own
//   anonymous 18.5 MB (aim 60: met).
// - 50,000 people (--org-shape real), the organisation pane shown as the main window opens:
//   RSS 145.9-148.5 MB, PSS 110.5-113.3 MB, own anonymous 97.4-99.6 MB (aim 150: met); the
//   organisation adds about 80 MB, 1.6 KB a person, all of it the process's own memory.
// - 10,000 messages, 100 windows opened and closed: before, the own anonymous memory grew
//   23.4 -> 27.0 MB from 1,000 to 10,000 messages (+15%), steadily, 0.4 MB a thousand. Traced
//   with heaptrack attached after the first 1,000 (what was still held at the end): 2.2 MB of
//   the conversation windows' icons (the avatar of each window, about 20 KB, which Qt's pixmap
//   icon kept in its process-wide pixmap cache after the window went; bounded only by that
//   cache's 10 MB), 356 KB of received message ids (an in-memory set kept every id of the
//   session), 446 KB of SQLite's page caches. With the icon kept by the icon alone and the ids
//   kept two minutes (four runs, the last one counting 10,000 of 10,000 in the chat log): own
//   anonymous +30.6% (23.2 -> 30.3 MB, in steps of 2.6-3.4 MB at 4,000 and 6,000, not traced),
//   +5.8%, +12.9% and +5.1%
//   (0.15-0.3 MB a thousand); PSS -10.1%, -2.8%, +8.4% and +3.4%; RSS 74-75 MB at 1,000 and
//   64-76 MB at 10,000. What still grows with the messages is SQLite's page caches, each shared
//   handle's and each writer's bounded at 32 MiB (for the history search's speed), so that
//   their sum is not bounded below the aims. The aim of 5% is met on PSS in three runs of four;
//   on the own anonymous memory it is missed in all four, by under 1% in two.
// - Idle 1,200 s (one run, load 17-31): own anonymous 18.5 MB once settled, 19.2 MB from the
//   first minute to the end (0.0% over the last 19 minutes; +4.1% from the settled reading);
//   PSS 26.6 -> 22.7 MB, RSS 68.9 -> 43.5 MB (the kernel took back file pages that were not
//   used). Measured over 20 minutes, not the hour of the aim.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "RawSession.h"
#include "Sqlite.h"
#include "XvfbProgram.h"

namespace {

constexpr double kAimDemoPssMb = 60.0;
constexpr double kAimLargePssMb = 150.0;
constexpr double kAimGrowthPercent = 5.0;
constexpr int kDefaultPeople = 50000;
constexpr int kDefaultMessages = 10000;
constexpr int kDefaultIdleSeconds = 60;
constexpr int kBatch = 100;
constexpr int kFirstSample = 1000;
constexpr int kSettleLimitMs = 90000;
constexpr int kWindowTimeoutMs = 30000;
constexpr int kQuietMs = 600;
const char* const kBench = "memory_bench";

struct Memory {
  double rss = 0;
  double pss = 0;
  // The process's own anonymous memory (its heaps and stacks), which no other process shares:
  // the part of PSS that does not move with what the machine's other processes map.
  double anonymous = 0;
};

Memory Read(pid_t pid) {
  return {XvfbProgram::RollupMb(pid, "Rss"), XvfbProgram::RollupMb(pid, "Pss"),
          XvfbProgram::RollupMb(pid, "Pss_Anon")};
}

const char* Verdict(bool met) {
  return met ? "met" : "MISSED";
}

double GrowthPercent(double from, double to) {
  return from > 0 ? (to - from) / from * 100.0 : 0;
}

// Waits until the client's own anonymous memory has moved less than 1% over 3 s (read every
// second; PSS itself moves with the machine's other processes), at most kSettleLimitMs; what
// it read last.
Memory Settled(XvfbProgram& program) {
  QElapsedTimer clock;
  clock.start();
  std::vector<double> readings;
  Memory last = Read(program.Client());
  while (clock.elapsed() < kSettleLimitMs) {
    QThread::msleep(1000);
    program.ReadOutput();
    last = Read(program.Client());
    readings.push_back(last.anonymous);
    if (readings.size() >= 4) {
      const double before = readings[readings.size() - 4];
      if (std::abs(last.anonymous - before) < before / 100.0) break;
    }
  }
  return last;
}

// "RSS r MB, PSS p MB, own anonymous a MB".
QByteArray Describe(const Memory& memory) {
  return QStringLiteral("RSS %1 MB, PSS %2 MB, own anonymous %3 MB")
      .arg(memory.rss, 0, 'f', 1)
      .arg(memory.pss, 0, 'f', 1)
      .arg(memory.anonymous, 0, 'f', 1)
      .toUtf8();
}

void PrintSample(const QByteArray& what, const Memory& memory) {
  std::printf("  %s: %s\n", what.constData(), Describe(memory).constData());
  std::fflush(stdout);
}

void PrintMemory(const char* what, const Memory& memory, double aim) {
  std::printf("  %s: %s (PSS aim under %.0f: %s)\n", what, Describe(memory).constData(), aim,
              Verdict(memory.pss < aim));
  std::fflush(stdout);
}

// The growth of PSS from one sample to the other beside the aim, and that of the process's own
// anonymous memory, which the machine's other processes do not move.
void PrintGrowth(const QByteArray& what, const Memory& from, const Memory& to,
                 const char* aimSpan) {
  const double pss = GrowthPercent(from.pss, to.pss);
  const double anonymous = GrowthPercent(from.anonymous, to.anonymous);
  std::printf("  growth %s: PSS %+.1f%% (aim under %.0f%%%s: %s), own anonymous %+.1f%% (%s)\n",
              what.constData(), pss, kAimGrowthPercent, aimSpan, Verdict(pss < kAimGrowthPercent),
              anonymous, Verdict(anonymous < kAimGrowthPercent));
  std::fflush(stdout);
}

bool RunOrganisation(int people) {
  std::printf("signed in, idle, the main window shown:\n");
  Memory demo;
  {
    XvfbProgram program;
    if (!program.Start(QStringLiteral(PQ_BINARY_DIR), {}, {}, kBench)) return false;
    demo = Settled(program);
  }
  PrintMemory("the demo organisation (10 people, the reference)", demo, kAimDemoPssMb);
  XvfbProgram program;
  if (!program.Start(QStringLiteral(PQ_BINARY_DIR),
                     {QStringLiteral("--generate-org"), QString::number(people),
                      QStringLiteral("--org-shape"), QStringLiteral("real")},
                     {}, kBench))
    return false;
  const Memory large = Settled(program);
  const QByteArray what = QByteArray::number(people) + " people (--org-shape real)";
  PrintMemory(what.constData(), large, kAimLargePssMb);
  std::printf("  the organisation adds %.1f MB of PSS, %.1f MB of its own anonymous memory\n",
              large.pss - demo.pss, large.anonymous - demo.anonymous);
  return true;
}

// The colleagues who send, in turn, one batch each; alice (1001) receives. Dave (1004) is
// disabled.
struct Colleague {
  const char* account;
  std::uint32_t id;
};
constexpr Colleague kColleagues[] = {{"bob@demo.pelquardo", 1002},   {"carol@demo.pelquardo", 1003},
                                     {"erin@demo.pelquardo", 1005},  {"frank@demo.pelquardo", 1006},
                                     {"grace@demo.pelquardo", 1007}, {"heidi@demo.pelquardo", 1008},
                                     {"ivan@demo.pelquardo", 1009},  {"judy@demo.pelquardo", 1010}};
constexpr std::uint32_t kReceiver = 1001;

// A one-to-one message as a client sends it: kind 1, the sender, one receiver, the reserved
// word, an empty font record (the default), the text and no pictures.
std::vector<std::uint8_t> MessageBody(std::uint32_t sender, int n) {
  const QByteArray text = "message " + QByteArray::number(n) + " of the memory bench";
  BodyBytes body;
  body.U32(1).U32(sender).U32(1).U32(kReceiver).U32(0).U32(0);
  body.U32(static_cast<std::uint32_t>(text.size())).Bytes(text).U32(0);
  return body.Get();
}

// The bench's messages in the account's chat log; -1 when it cannot be read.
int StoredMessages(const XvfbProgram& program) {
  CSqlite log;
  if (log.OpenOwnConnection(program.DataFolder() +
                            QStringLiteral("/client/kivuser/alice@demo.pelquardo/kiv_new.db")) !=
          0 ||
      log.ExecuteQuery(QStringLiteral("SELECT count(*) FROM singlelog WHERE recver=? AND "
                                      "content LIKE '%of the memory bench%'"),
                       {static_cast<std::int32_t>(kReceiver)}) != 0 ||
      log.NextRow() != 0)
    return -1;
  return log.GetIntAt(0);
}

// The login port the launcher printed on its first line, or none.
std::optional<std::uint16_t> LoginPortOf(const QByteArray& output) {
  const QByteArray prefix = "login server 127.0.0.1:";
  const int at = output.indexOf(prefix);
  if (at < 0) return std::nullopt;
  bool number = false;
  const int end = output.indexOf(',', at);
  const int port = output.mid(at + prefix.size(), end - at - prefix.size()).toInt(&number);
  if (!number || port <= 0 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

// The window that is not the main one, or none.
std::vector<unsigned long> OtherWindows(const XvfbProgram& program, unsigned long main) {
  std::vector<unsigned long> others;
  for (const XvfbProgram::ShownWindow& window : program.ShownWindows())
    if (window.id != main) others.push_back(window.id);
  return others;
}

// Waits until the client's processor time has not moved for kQuietMs; false after the limit.
bool WaitQuiet(XvfbProgram& program, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  long long ticks = XvfbProgram::ProcessorTicks(program.Client());
  QElapsedTimer still;
  still.start();
  while (clock.elapsed() < timeoutMs) {
    QThread::msleep(100);
    program.ReadOutput();
    const long long now = XvfbProgram::ProcessorTicks(program.Client());
    if (now < 0) return false;
    if (now != ticks) {
      ticks = now;
      still.restart();
    } else if (still.elapsed() >= kQuietMs) {
      return true;
    }
  }
  return false;
}

// Closes every window but the main one until none shows; false after the limit.
bool CloseOthers(XvfbProgram& program, unsigned long main) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kWindowTimeoutMs) {
    const std::vector<unsigned long> others = OtherWindows(program, main);
    if (others.empty()) return true;
    for (const unsigned long window : others)
      program.CloseWindow(window);
    QThread::msleep(100);
    program.ReadOutput();
  }
  return false;
}

// Waits until a window other than the main one shows; false after the limit.
bool WaitForOther(XvfbProgram& program, unsigned long main) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kWindowTimeoutMs) {
    if (!OtherWindows(program, main).empty()) return true;
    QThread::msleep(50);
    program.ReadOutput();
  }
  return false;
}

// The tallest window shown: the main window once it has painted and nothing else is open.
std::optional<unsigned long> MainWindowOf(const XvfbProgram& program) {
  std::optional<unsigned long> tallest;
  int height = 0;
  for (const XvfbProgram::ShownWindow& window : program.ShownWindows()) {
    if (window.height <= height) continue;
    tallest = window.id;
    height = window.height;
  }
  return tallest;
}

bool RunMessages(int messages) {
  XvfbProgram program;
  if (!program.Start(QStringLiteral(PQ_BINARY_DIR),
                     {QStringLiteral("--open-received"), QStringLiteral("1")}, {}, kBench))
    return false;
  const std::optional<std::uint16_t> loginPort = LoginPortOf(program.Output());
  const std::optional<unsigned long> main = MainWindowOf(program);
  if (!loginPort || !main) {
    std::fprintf(stderr, "%s: no login port or no main window\n", kBench);
    return false;
  }
  // The messages kept for the account at sign-in open their windows too: closed first.
  const Memory signedIn = Settled(program);
  if (!CloseOthers(program, *main) || !WaitQuiet(program, kWindowTimeoutMs)) {
    std::fprintf(stderr, "%s: the windows open at sign-in did not close\n", kBench);
    return false;
  }
  const Memory start = Settled(program);
  std::vector<std::unique_ptr<RawSession>> senders;
  for (const Colleague& colleague : kColleagues) {
    senders.push_back(std::make_unique<RawSession>(*loginPort, colleague.account));
    if (!senders.back()->SignedIn()) {
      std::fprintf(stderr, "%s: %s did not sign in\n", kBench, colleague.account);
      return false;
    }
  }
  std::printf("%d messages received in batches of %d, their windows closed after each:\n", messages,
              kBatch);
  PrintSample("signed in, the kept messages' windows open", signedIn);
  PrintSample("those windows closed", start);
  Memory first = start;
  QElapsedTimer clock;
  clock.start();
  for (int sent = 0, batch = 0; sent < messages; ++batch) {
    const std::size_t who = static_cast<std::size_t>(batch) % senders.size();
    for (int i = 0; i < kBatch && sent < messages; ++i, ++sent)
      senders[who]->Send(CMDG_CHAT, MessageBody(kColleagues[who].id, sent));
    if (!WaitForOther(program, *main) || !WaitQuiet(program, kWindowTimeoutMs) ||
        !CloseOthers(program, *main) || !WaitQuiet(program, kWindowTimeoutMs)) {
      std::fprintf(stderr, "%s: batch %d from %s was not shown and closed in time\n", kBench,
                   batch + 1, kColleagues[who].account);
      return false;
    }
    // Each thousand is printed: a growth that levels off (a bound being reached) reads apart
    // from one that goes on.
    if (sent % kFirstSample == 0 && sent < messages) {
      const Memory now = Read(program.Client());
      if (sent == kFirstSample) first = now;
      PrintSample(QStringLiteral("after %1 (%2 s)")
                      .arg(sent)
                      .arg(static_cast<double>(clock.elapsed()) / 1000.0, 0, 'f', 1)
                      .toUtf8(),
                  now);
    }
  }
  const Memory end = Read(program.Client());
  std::printf("  stored in the chat log: %d of %d\n", StoredMessages(program), messages);
  PrintSample(QStringLiteral("after %1 (%2 s)")
                  .arg(messages)
                  .arg(static_cast<double>(clock.elapsed()) / 1000.0, 0, 'f', 1)
                  .toUtf8(),
              end);
  PrintGrowth(QStringLiteral("from %1 to %2 messages")
                  .arg(messages >= kFirstSample ? kFirstSample : 0)
                  .arg(messages)
                  .toUtf8(),
              first, end, "");
  for (const std::unique_ptr<RawSession>& sender : senders)
    sender->Logoff();
  return true;
}

bool RunIdle(int seconds) {
  XvfbProgram program;
  if (!program.Start(QStringLiteral(PQ_BINARY_DIR), {}, {}, kBench)) return false;
  const Memory start = Settled(program);
  std::printf("idle for %d s, the demo organisation:\n", seconds);
  PrintSample("settled", start);
  QElapsedTimer clock;
  clock.start();
  qint64 nextPrint = 60000;
  while (clock.elapsed() < seconds * 1000LL) {
    QThread::msleep(
        static_cast<unsigned long>(std::min<qint64>(1000, seconds * 1000LL - clock.elapsed())));
    // The client's output is drained: a full pipe would stop it.
    program.ReadOutput();
    if (clock.elapsed() >= nextPrint) {
      PrintSample(QStringLiteral("at %1 s").arg(clock.elapsed() / 1000).toUtf8(),
                  Read(program.Client()));
      nextPrint += 60000;
    }
  }
  const Memory end = Read(program.Client());
  PrintSample(QStringLiteral("after %1 s").arg(seconds).toUtf8(), end);
  PrintGrowth(QStringLiteral("over %1 s").arg(seconds).toUtf8(), start, end, " over an hour");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(1);
  if (arguments.isEmpty())
    arguments = {QStringLiteral("org"), QStringLiteral("messages"), QStringLiteral("idle")};
  int failed = 0;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString scene = arguments[i];
    int value = 0;
    if (i + 1 < arguments.size()) {
      bool number = false;
      value = arguments[i + 1].toInt(&number);
      if (number) ++i;
      if (number && value <= 0) value = -1;
    }
    bool ran = false;
    if (scene == u"org" && value >= 0) {
      ran = RunOrganisation(value > 0 ? value : kDefaultPeople);
    } else if (scene == u"messages" && value >= 0) {
      ran = RunMessages(value > 0 ? value : kDefaultMessages);
    } else if (scene == u"idle" && value >= 0) {
      ran = RunIdle(value > 0 ? value : kDefaultIdleSeconds);
    } else {
      std::fprintf(stderr,
                   "usage: memory_bench [org [people] | messages [count] | idle [seconds]]...\n");
      return 2;
    }
    if (!ran) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
