// The message box's tray pop-up with 500 pending notices (the burst's 500 peers), shown: its
// 500 ms tick (the title, the notices copied, sorted and named, the rows reused by position,
// the list repainted) with nothing changed and with one notice's count risen at each tick,
// beside a plain stable sort of the same 500 records in the same run. Aim: the tick under
// 2 ms. Each figure is the median of 201 ticks.
//
// Runs offscreen. Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF
// -DCMAKE_BUILD_TYPE=Release). The program exits 1 when a tick's figure is over its aim.
//
//   message_box_tip_bench [notices]      (default 500)

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchMeasures.h"
#include "MessageBoxTipDlg.h"
#include "MessageBoxTipHost.h"
#include "MsgBoxList.h"

namespace {

using BenchMeasures::Median;
using BenchMeasures::Ms;

constexpr int kTicks = 201;
constexpr double kAimMs = 2.0;

// A tick the bench steps itself.
class SteppedTick final : public RepeatingTick {
 public:
  void Start(int, std::function<void()> tick) override { m_tick = std::move(tick); }
  void Stop() override { m_tick = nullptr; }
  void Fire() { m_tick(); }

 private:
  std::function<void()> m_tick;
};

// The main window of a burst: notices from as many peers, names from the peers' ids.
class BurstHost final : public MessageBoxTipHost {
 public:
  const std::deque<PendingNotice>& Notices() override { return notices; }
  void ClearNotices() override {}
  MsgBoxNaming Naming() override {
    MsgBoxNaming naming;
    naming.ownId = 1;
    naming.displayName = [](std::int32_t id) { return QStringLiteral("同事%1").arg(id); };
    naming.avatarIndex = [](std::int32_t id) { return id % 10; };
    naming.groupName = [](std::int32_t) { return QString(); };
    return naming;
  }
  bool OnlyOnPhone(std::int32_t) override { return false; }
  bool ShownOffline(std::int32_t) override { return false; }
  ScreenAreas TrayScreen() override { return {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}; }
  void OpenMessageBox(int) override {}
  void OpenFriendVerifyList() override {}
  void OpenGroupVerifyList() override {}
  OpenWindowKind ActivateOpenWindow(const QString&) override { return OpenWindowKind::None; }
  OpenWindowKind OpenWindowKindOf(const QString&) override { return OpenWindowKind::None; }
  void DestroyBroadcastWindow(const QString&) override {}
  void RemoveMessageBoxEntry(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                             std::int64_t) override {}
  void RemoveUnreadSessionKey(const QString&, bool, bool, bool, bool) override {}
  void ClearUnreadSessions() override {}
  void HideFileTipOf(const QString&) override {}

  std::deque<PendingNotice> notices;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = BenchMeasures::CountArgument(argc, argv, 500);

  BurstHost host;
  for (int i = 0; i < count; ++i) {
    PendingNotice notice;
    notice.kind = 1;
    notice.senderId = 1000 + i;
    notice.key = QStringLiteral("%1_%2_7").arg(1000 + i).arg(i);
    notice.count = 1 + i % 5;
    notice.avatarIndex = i % 10;
    notice.time = 1700000000 + (i * 7919) % 600;  // many equal times
    host.notices.push_back(notice);
  }
  auto tick = std::make_unique<SteppedTick>();
  SteppedTick* stepped = tick.get();
  CMessageBoxTipDlg tip(host, std::move(tick));
  tip.CreateHidden();
  tip.UpdateAndPlace(false);
  QApplication::processEvents();

  std::vector<double> sorts, idle, changed;
  for (int i = 0; i < kTicks; ++i) {
    QElapsedTimer timer;
    timer.start();
    std::vector<PendingNotice> copies(host.notices.begin(), host.notices.end());
    std::stable_sort(
        copies.begin(), copies.end(),
        [](const PendingNotice& a, const PendingNotice& b) { return a.time > b.time; });
    sorts.push_back(Ms(timer));

    timer.restart();
    stepped->Fire();
    QApplication::processEvents();
    idle.push_back(Ms(timer));

    host.notices[static_cast<std::size_t>(i % count)].count += 1;
    timer.restart();
    stepped->Fire();
    QApplication::processEvents();
    changed.push_back(Ms(timer));
  }
  const double idleMs = Median(idle);
  const double changedMs = Median(changed);
  std::printf("pending notices: %d, rows listed: %d\n", count, tip.List().Model().Count());
  std::printf("plain stable sort of the notices: %.3f ms\n", Median(sorts));
  std::printf("pop-up tick, nothing changed:     %.3f ms (aim %.1f ms)\n", idleMs, kAimMs);
  std::printf("pop-up tick, one count risen:     %.3f ms (aim %.1f ms)\n", changedMs, kAimMs);
  return idleMs > kAimMs || changedMs > kAimMs ? 1 : 0;
}
