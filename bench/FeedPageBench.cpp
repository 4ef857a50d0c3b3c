// The feed's page host (CHtmlDialogEx: the browser module's control over the program's feed
// page and the page operations it holds until the page has loaded), offscreen, each figure
// beside a bare QWebEngineView in the same run:
//
// - the first page view in a new process: from the process's start (the parent starting it) to
//   a feed page of 50 items shown, the browser module loaded when the host is made, the home
//   page file loaded and the 50 items (6 pictures each) inserted by the host's operations, each
//   one applied; beside a bare view (feed_page_bare_view, a program that links Qt WebEngine and
//   nothing of the client) in a new process loading the same page with the same 50 items
//   already in its file, to its load finished (aim 1.3 times); the time inside each process
//   from its main printed beside;
// - a later page view in the same process: a new host made, the page and its 50 items, beside a
//   new bare view loading the same file (aim 1.3 times);
// - 100 page operations (50 item insertions, each followed by the item's first picture shown
//   again, as when it arrives) queued while the page loads, from the load's end to the last one
//   applied (aim under 50 ms); beside them the same 100 asked for on a loaded page, to the last
//   one applied.
//
//   feed_page_bench [runs]      (default 5 processes of each kind; medians and extremes)
//
// The program exits 1 when an aim is missed or a page did not show its items.
//
// Measured (Release, offscreen, pinned to four of 15 shared cores, load 15-21, four runs of 3 to
// 5 processes; the figures scatter widely on the shared machine): the first view from the
// process's start 361-455 ms beside the bare view's 234-302 ms (1.34-1.66 times), a later view
// 217-354 ms beside 148-181 ms (1.47-1.96 times), the 100 queued operations 96-158 ms after the
// load, the same 100 asked for on a loaded page 200-251 ms: every aim missed. The bound is the
// host's way of showing a page: its empty page loads first (the host is made in 0.3 ms; its
// page, with the control's click bridge and file guard, loads in 108-175 ms, about what the
// bare view takes for the whole filled page), and the items go in after the load (the 50
// insertions take another 100-160 ms in the page); the bare view parses the same items in one
// load. Before the operations that waited for the load ran as one script, each went as a script
// of its own: 172 ms for the 100 queued, 1.8 and 2.0 times the bare view.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AppPaths.h"
#include "BenchMeasures.h"
#include "BenchWait.h"
#include "FeedFragments.h"
#include "FeedLinks.h"
#include "HtmlDialogEx.h"
#include "ProgramModule.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "StatementSupport.h"
#include "UserFolders.h"
#include "WebEngineSetup.h"

namespace {

constexpr int kItems = 50;
constexpr int kPictures = 6;
constexpr int kOperations = 100;
constexpr double kViewAim = 1.3;
constexpr double kOperationsAimMs = 50;
constexpr int kTimeoutMs = 60000;
constexpr char kHostOption[] = "--host";
constexpr std::int32_t kNow = 1'781'870'400;

using BenchMeasures::Median;
using BenchMeasures::Ms;

QString HomePage() {
  return AppPaths::ProgramPath(QStringLiteral("kivtpl/shouye.html"));
}

// The page the bare view loads: the home page with the items in its body, beside it (so that
// its style sheet and script are found as the host's page finds them).
QString FilledPage() {
  return AppPaths::ProgramPath(QStringLiteral("kivtpl/bench_feed_page_filled.html"));
}

// The items' fragments as the home view writes them, the pictures downloaded.
std::vector<QString> Items() {
  FeedPageContext context;
  context.now = [] { return std::int64_t{kNow}; };
  std::vector<QString> items;
  for (int sid = 1; sid <= kItems; ++sid) {
    FeedListState entry;
    entry.sid = sid;
    entry.contactid = 2000 + sid;
    entry.displayName = QStringLiteral("同事%1").arg(entry.contactid);
    entry.avatarPath = AppPaths::ProgramPath(QStringLiteral("skin/header/001.jpg"));
    entry.issue_time = kNow - sid * 600;
    entry.content = HtmlText(
        QStringLiteral(
            "第%"
            "1条动态：今天下午三点在三楼会议室讨论下一季度的产品规划，请大家提前准备好各自负责模块"
            "的进度报告和遇到的问题，会后一起吃晚饭。")
            .arg(sid));
    entry.commentCount = 3;
    entry.likeCount = 2;
    for (int n = 0; n < kPictures; ++n) {
      FeedListPicture picture;
      picture.fileid = static_cast<std::uint32_t>(sid * 10 + n);
      picture.filesize = 1;
      picture.pic_length = 90;
      picture.pic_width = 120;
      picture.localPath =
          ReceivedPicturePath(static_cast<std::uint32_t>(entry.contactid), picture.fileid);
      entry.pictures.push_back(picture);
    }
    items.push_back(RenderFeedItem(entry, {}, FeedListKind::Home, context));
  }
  return items;
}

// The account's folders in the data folder (made by the parent, shared by its children).
bool UseAccount(const QString& dataFolder) {
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  ProgramModule::SetFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  AppPaths::SetDataFolder(dataFolder);
  SessionPaths::SetAccount(QStringLiteral("bench@demo.pelquardo"));
  return UserFolders::Setup();
}

// The pictures of the items, downloaded, and the filled page.
bool WriteFiles(const std::vector<QString>& items) {
  if (!QDir().mkpath(UserFolderPath() + QStringLiteral("/recvpic"))) return false;
  QImage picture(120, 90, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb(x * 2, y * 2, 160));
  for (int sid = 1; sid <= kItems; ++sid)
    for (int n = 0; n < kPictures; ++n)
      if (!picture.save(ReceivedPicturePath(static_cast<std::uint32_t>(2000 + sid),
                                            static_cast<std::uint32_t>(sid * 10 + n)),
                        "PNG"))
        return false;
  QFile home(HomePage());
  if (!home.open(QIODevice::ReadOnly)) return false;
  QString page = QString::fromUtf8(home.readAll());
  const qsizetype body = page.indexOf(QStringLiteral("</body>"));
  if (body < 0) return false;
  QString all;
  for (const QString& item : items)
    all += item;
  page.insert(body, all);
  QFile filled(FilledPage());
  return filled.open(QIODevice::WriteOnly) && filled.write(page.toUtf8()) > 0;
}

// A host made and shown over the home page with the items inserted; true when every insertion
// found the page's body.
struct ShownHost {
  std::unique_ptr<CHtmlDialogEx> host;
  int applied = 0;
  int found = 0;
  double madeMs = -1;    // from the start to the host made (its browser control with it)
  double loadedMs = -1;  // from the start to its page loaded
};

bool ShowPage(ShownHost& shown, const std::vector<QString>& items) {
  QElapsedTimer timer;
  timer.start();
  shown.host = std::make_unique<CHtmlDialogEx>(nullptr, HWND{});
  shown.madeMs = Ms(timer);
  shown.applied = 0;
  shown.found = 0;
  shown.loadedMs = -1;
  shown.host->resize(800, 600);
  shown.host->show();
  if (!shown.host->Navigate(HomePage())) return false;
  for (const QString& item : items)
    shown.host->InsertAdjacentHtml(QString(), item, [&shown](bool found) {
      ++shown.applied;
      if (found) ++shown.found;
    });
  return WaitUntil(
             [&] {
               if (shown.loadedMs < 0 && shown.host->HasDocument()) shown.loadedMs = Ms(timer);
               return shown.applied == static_cast<int>(items.size());
             },
             kTimeoutMs) &&
         shown.found == static_cast<int>(items.size());
}

// The 100 operations: each item inserted, then its first picture shown again (as when it
// arrives).
void AskOperations(CHtmlDialogEx& host, const std::vector<QString>& items, int& applied,
                   int& found) {
  const auto done = [&](bool ok) {
    ++applied;
    if (ok) ++found;
  };
  for (int sid = 1; sid <= kOperations / 2; ++sid) {
    host.InsertAdjacentHtml(QString(), items[static_cast<std::size_t>(sid - 1)], done);
    const QString picture = ReceivedPicturePath(static_cast<std::uint32_t>(2000 + sid),
                                                static_cast<std::uint32_t>(sid * 10));
    host.SetPictureSource(QString(), QFileInfo(picture).fileName(), picture, done);
  }
}

// The host's process (which, like the program, links no part of the web engine: the browser
// module brings it): prints "first", "later", "queued" and "asked" lines of milliseconds.
int RunHost(const QString& dataFolder, int runs, const QElapsedTimer& sinceMain) {
  if (!UseAccount(dataFolder)) return 1;
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  const std::vector<QString> items = Items();
  {
    ShownHost first;
    if (!ShowPage(first, items) || !first.host->Browser()) {
      std::printf("failed: the first page did not show its items (%s)\n",
                  qPrintable(ProgramModule::Failure(QStringLiteral("pqbrowser"))));
      return 1;
    }
    std::printf("first %.2f\n", Ms(sinceMain));
  }
  std::fflush(stdout);
  ShownHost later;
  for (int run = 0; run < runs; ++run) {
    // The view before goes first, as the bare view's does.
    later.host.reset();
    QElapsedTimer timer;
    timer.start();
    if (!ShowPage(later, items)) {
      std::printf("failed: a later page did not show its items\n");
      return 1;
    }
    std::printf("later %.2f\nmade %.2f\nloaded %.2f\n", Ms(timer), later.madeMs, later.loadedMs);
  }
  CHtmlDialogEx& host = *later.host;
  for (int run = 0; run < runs; ++run) {
    // Queued while the page loads; timed from the load's end, seen as the host's page having
    // its document after the event that ended the load (the host ran them in it).
    int applied = 0, found = 0;
    QElapsedTimer sinceLoad;
    host.Navigate(HomePage());
    AskOperations(host, items, applied, found);
    const bool ok = WaitUntil(
        [&] {
          if (!sinceLoad.isValid() && host.HasDocument()) sinceLoad.start();
          return applied == kOperations;
        },
        kTimeoutMs);
    const double queued = sinceLoad.isValid() ? Ms(sinceLoad) : -1;
    if (!ok || found != kOperations || queued < 0) {
      std::printf("failed: %d of %d queued operations found their element\n", found, kOperations);
      return 1;
    }
    std::printf("queued %.2f\n", queued);
    // Asked for on the loaded page.
    host.ClearBody();
    applied = found = 0;
    QElapsedTimer timer;
    timer.start();
    AskOperations(host, items, applied, found);
    if (!WaitUntil([&] { return applied == kOperations; }, kTimeoutMs) || found != kOperations) {
      std::printf("failed: %d of %d operations found their element\n", found, kOperations);
      return 1;
    }
    std::printf("asked %.2f\n", Ms(timer));
    std::fflush(stdout);
  }
  return 0;
}

// The lines of a child's output by their first word.
using Lines = std::multimap<std::string, double>;

// Runs a child to its end; its lines, and in "exec" the time from its start to its first line.
bool RunChild(const QString& program, const QStringList& arguments, Lines& lines) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer timer;
  timer.start();
  child.start(program, arguments);
  if (!child.waitForReadyRead(kTimeoutMs)) return false;
  lines.emplace("exec", Ms(timer));
  if (!child.waitForFinished(kTimeoutMs) || child.exitStatus() != QProcess::NormalExit ||
      child.exitCode() != 0) {
    std::printf("%s", child.readAllStandardOutput().constData());
    return false;
  }
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> words = line.split(' ');
    if (words.size() == 2) lines.emplace(words[0].toStdString(), words[1].toDouble());
  }
  return true;
}

std::vector<double> Values(const std::vector<Lines>& runs, const std::string& word) {
  std::vector<double> values;
  for (const Lines& lines : runs) {
    const auto [from, to] = lines.equal_range(word);
    for (auto it = from; it != to; ++it)
      values.push_back(it->second);
  }
  return values;
}

void Row(const char* what, const std::vector<double>& values) {
  std::printf("  %-52s median %7.1f ms (%.1f ... %.1f) over %zu\n", what, Median(values),
              *std::min_element(values.begin(), values.end()),
              *std::max_element(values.begin(), values.end()), values.size());
}

// Removes the filled page from the program folder on every way out.
struct FilledPageRemover {
  ~FilledPageRemover() { QFile::remove(FilledPage()); }
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceMain;
  sinceMain.start();
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  PrepareWebEngine(ChromiumSandbox::WhenPossible);
  QApplication application(argc, argv);
  if (argc == 4 && std::string_view(argv[1]) == kHostOption)
    return RunHost(QString::fromLocal8Bit(argv[2]), std::max(1, std::atoi(argv[3])), sinceMain);
  const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 50) : 5;
  QTemporaryDir data;
  if (!UseAccount(data.path())) {
    std::printf("the account's folders could not be made\n");
    return 1;
  }
  const FilledPageRemover remover;
  if (!WriteFiles(Items())) {
    std::printf("the pictures or the filled page could not be written\n");
    return 1;
  }
  const QString bare = QStringLiteral(PQ_BARE_VIEW);
  std::vector<Lines> hosts, bares;
  for (int run = 0; run < runs; ++run) {
    Lines host, view;
    if (!RunChild(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(kHostOption), data.path(), QString::number(runs)}, host) ||
        !RunChild(bare, {FilledPage(), QString::number(runs)}, view)) {
      std::printf("a page view did not finish\n");
      return 1;
    }
    hosts.push_back(std::move(host));
    bares.push_back(std::move(view));
  }
  std::printf("the home page with %d items of %d pictures; %d processes of each kind\n", kItems,
              kPictures, runs);
  const double hostExec = Median(Values(hosts, "exec"));
  const double bareExec = Median(Values(bares, "exec"));
  const double hostLater = Median(Values(hosts, "later"));
  const double bareLater = Median(Values(bares, "later"));
  const double queued = Median(Values(hosts, "queued"));
  Row("first view, from the process's start: the host", Values(hosts, "exec"));
  Row("  the bare view", Values(bares, "exec"));
  Row("first view, inside the process from main: the host", Values(hosts, "first"));
  Row("  the bare view", Values(bares, "first"));
  Row("a later view in the same process: the host", Values(hosts, "later"));
  Row("  the bare view", Values(bares, "later"));
  Row("    of the host's: the host made", Values(hosts, "made"));
  Row("    of the host's: made, its empty page loaded", Values(hosts, "loaded"));
  Row("100 operations queued, from the load's end", Values(hosts, "queued"));
  Row("100 operations asked for on a loaded page", Values(hosts, "asked"));
  const bool firstMet = hostExec <= kViewAim * bareExec;
  const bool laterMet = hostLater <= kViewAim * bareLater;
  const bool queuedMet = queued < kOperationsAimMs;
  std::printf("the first view is %.2f times the bare view's (aim %.1f): %s\n", hostExec / bareExec,
              kViewAim, firstMet ? "met" : "MISSED");
  std::printf("a later view is %.2f times the bare view's (aim %.1f): %s\n", hostLater / bareLater,
              kViewAim, laterMet ? "met" : "MISSED");
  std::printf("100 queued operations applied in %.1f ms after the load (aim under %.0f ms): %s\n",
              queued, kOperationsAimMs, queuedMet ? "met" : "MISSED");
  return firstMet && laterMet && queuedMet ? 0 : 1;
}
