// The main window's first opening: the time from creating the window (its initialisation) to
// its first paint, with the account's stores empty (a fresh user folder from the templates)
// and the subsystems above the main window replaced by their recording stand-ins. Compare with
// startup_bench's cold start of the login window.
//
//   mainwindow_bench [runs]      (default 7; the median and the extremes are printed)

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "AppPaths.h"
#include "BenchMeasures.h"
#include "BenchWait.h"
#include "KivDlg.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

// Notes the first paint of the window it watches.
class FirstPaint : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

// Milliseconds from creating the window to its first paint, in a fresh user folder.
double OpenOnce() {
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("bench@demo.pelquardo"));
  if (!UserFolders::Setup()) return -1;
  FirstPaint watch;
  QElapsedTimer timer;
  timer.start();
  double elapsed = -1;
  {
    CKivDlg window;
    window.installEventFilter(&watch);
    window.Create();
    WaitUntil([&] { return watch.painted; }, 60000 - static_cast<int>(timer.elapsed()));
    if (watch.painted) elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 7);
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i)
    times.push_back(OpenOnce());
  std::sort(times.begin(), times.end());
  std::printf(
      "main window, creation to first paint (stores empty): median %.1f ms (%.1f ... %.1f) over %d "
      "runs\n",
      times[times.size() / 2], times.front(), times.back(), runs);
  return times.front() < 0 ? 1 : 0;
}
