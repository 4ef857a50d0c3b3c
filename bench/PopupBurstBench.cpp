// A burst of 100 system messages reaching the pop-ups as the incoming notices hand them over
// (TipsCalls::ShowMessageBubble, one after the other in one turn of the event loop), each with
// a page of a few paragraphs: the time to queue them, the time until every one is stored in
// systemlog (counted by a thread of the bench on a connection of its own) with every bubble
// made, and the window thread's longest stall over the whole burst, measured with a 1 ms timer
// on it (aim under 50 ms), beside the same timer on the idle thread.
//
//   popup_burst_bench [runs]      (default 3; each run's figures, then the medians)
//
// The program exits 1 when a message is lost or the aim is missed.
//
// Measured (Release, offscreen, pinned to two of 15 shared cores, load 9-18, three runs of three
// bursts each): nothing lost; queued 0.1-0.2 ms; stored and made 1.08-1.14 s; the longest stall
// 4.3-11.3 ms (the idle thread 0.2-0.3 ms). Before the bubbles were made 5 ms apart (one each
// turn of the event loop): stored and made 0.61-0.74 s, the longest stall 20.7-106.3 ms (five
// of nine bursts over 50 ms; idle 2.4-11.4 ms): the 100 bubbles, made within a few
// milliseconds, had their half-second fade timers expire together, and one pass of the event
// loop then showed all 100 windows and their page views.

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "BenchAccount.h"
#include "BenchMeasures.h"
#include "BubbleTipDlg.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "TipsForMainWindow.h"
#include "WindowThreadProbe.h"

namespace {

constexpr int kMessages = 100;
constexpr double kStallAimMs = 50;

// The rows of systemlog, counted on a connection of the thread's own every 5 ms until there
// are `wanted` of them.
class RowCounter {
 public:
  RowCounter(QString path, int wanted)
      : m_thread([this, path = std::move(path), wanted] {
          CSqlite db;
          if (db.OpenOwnConnection(path) != 0) return;
          while (!m_stop) {
            const bool counted =
                db.ExecuteQuery(QStringLiteral("SELECT count(*) FROM systemlog")) == 0 &&
                db.NextRow() == 0;
            const int rows = counted ? db.GetIntAt(0) : 0;
            db.Finalize();
            if (rows >= wanted) {
              m_done = true;
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~RowCounter() {
    m_stop = true;
    m_thread.join();
  }
  bool Done() const { return m_done; }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

std::vector<CBubbleTipDlg*> Bubbles() {
  std::vector<CBubbleTipDlg*> open;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* bubble = dynamic_cast<CBubbleTipDlg*>(widget)) open.push_back(bubble);
  return open;
}

struct Burst {
  double queuedMs = 0;
  double storedMs = 0;
  double stallMs = 0;
  bool whole = false;
};

Burst RunBurst(TipsForMainWindow& tips) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0 || db.Execute(QStringLiteral("DELETE FROM systemlog")) != 0)
    return {};
  db.Close();
  Burst burst;
  RowCounter counter(MainDatabasePath(), kMessages);
  WindowThreadProbe probe;
  probe.Start();
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kMessages; ++i) {
    BubbleMessage message;
    message.title = QStringLiteral("系统消息");
    message.subject = QStringLiteral("通知 %1").arg(i);
    message.time = 1'700'000'000 + i;
    message.text = QStringLiteral(
                       "<p>各位同事：</p><p>本周六 %1 点起服务器维护两小时，期间无法"
                       "登录。</p><p>信息中心</p>")
                       .arg(i % 24);
    tips.ShowMessageBubble(message);
  }
  burst.queuedMs = BenchMeasures::Ms(timer);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((!counter.Done() || tips.WaitingBubbles() != 0) &&
         std::chrono::steady_clock::now() < deadline)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  burst.storedMs = BenchMeasures::Ms(timer);
  burst.stallMs = probe.Stop();
  burst.whole = counter.Done() && tips.WaitingBubbles() == 0;
  for (CBubbleTipDlg* bubble : Bubbles())
    delete bubble;
  return burst;
}

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 3);
  QTemporaryDir data;
  if (!BenchAccount::UseBuildSkin() || !BenchAccount::OpenAccount(data)) return 1;
  TipsForMainWindow tips;

  WindowThreadProbe idle;
  idle.Start();
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < 1000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000 - int(wait.elapsed()));
  std::printf("the idle window thread: longest stall %.2f ms over %d ticks of 1 ms\n", idle.Stop(),
              idle.Ticks());

  std::vector<double> queued, stored, stalls;
  bool whole = true;
  for (int run = 0; run < runs; ++run) {
    const Burst burst = RunBurst(tips);
    std::printf(
        "run %d: queued in %.2f ms, all stored and made in %.1f ms, longest stall "
        "%.1f ms%s\n",
        run + 1, burst.queuedMs, burst.storedMs, burst.stallMs,
        burst.whole ? "" : " (NOT ALL STORED)");
    queued.push_back(burst.queuedMs);
    stored.push_back(burst.storedMs);
    stalls.push_back(burst.stallMs);
    whole = whole && burst.whole;
  }
  const double stall = *std::max_element(stalls.begin(), stalls.end());
  std::printf(
      "100 system messages: queued %.2f ms, stored %.1f ms (medians); the longest stall "
      "%.1f ms %s the aim of %.0f ms\n",
      BenchMeasures::Median(queued), BenchMeasures::Median(stored), stall,
      stall < kStallAimMs ? "meets" : "MISSES", kStallAimMs);
  return whole && stall < kStallAimMs ? 0 : 1;
}
