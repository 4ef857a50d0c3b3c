// The reference of the feed page bench (FeedPageBench.cpp): a bare QWebEngineView, prepared for
// the web engine as the program is (software rendering, the same sandbox rule) but nothing else
// of the client, loading a page file, to its load finished. Prints "first <ms from main>" for
// the first view (flushed at once, so that the parent sees its time from the process's start)
// and "later <ms>" for each later view, a new view in the same process each time.
//
//   feed_page_bare_view <page file> <later views>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "WebEngineSetup.h"

namespace {

constexpr int kTimeoutMs = 60000;

// A new view shown and loading the page, to its load finished; false at the time-out.
bool Load(const QUrl& page, std::unique_ptr<QWebEngineView>& view) {
  view = std::make_unique<QWebEngineView>();
  view->resize(800, 600);
  view->show();
  QEventLoop loop;
  bool loaded = false;
  QObject::connect(view.get(), &QWebEngineView::loadFinished, &loop, [&](bool ok) {
    loaded = ok;
    loop.quit();
  });
  QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
  view->load(page);
  loop.exec();
  return loaded;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceMain;
  sinceMain.start();
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  PrepareWebEngine(ChromiumSandbox::WhenPossible);
  QApplication application(argc, argv);
  if (argc != 3) return 2;
  const QUrl page = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]));
  std::unique_ptr<QWebEngineView> view;
  if (!Load(page, view)) return 1;
  std::printf("first %.2f\n", static_cast<double>(sinceMain.nsecsElapsed()) / 1e6);
  std::fflush(stdout);
  for (int run = 0; run < std::atoi(argv[2]); ++run) {
    view.reset();
    QElapsedTimer timer;
    timer.start();
    if (!Load(page, view)) return 1;
    std::printf("later %.2f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return 0;
}
