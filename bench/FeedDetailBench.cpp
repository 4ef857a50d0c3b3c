// The feed's detail window (CColMainDlg, the detail kind) opened over an item with 200 comments
// in the account's feed database, offscreen, as a click on an item's text opens it: from the
// request until the window is shown and its page holds all 200 comments (counted in the page's
// text). The program opens it only from a feed view, so the home view's page host has loaded
// its page (the browser module and the web engine loaded, its page processes started) before
// any figure:
// - a new window each run (the window is made on its first use in a session), and the made
//   window opened again over the item;
// - apart, the first opening in a process without the home view (the browser module and the
//   web engine loaded by the window), not held to the aim;
// beside the page's data alone in the same run (the item and its comments read from the store
// and the page written, as the opening does before the page loads), and a bare view
// (feed_page_bare_view: a program that links the web engine and nothing of the client) loading
// the same page file in a new process, to its load finished: its first view from its main and
// a new view each later run. Aim: every opening under 300 ms.
// Exit 1 when the aim is missed, 2 when the run failed.
//
//   feed_detail_bench [runs]      (default 10; the median and the extremes are printed)
//
// Measured (Release, offscreen, pinned to four of 15 shared cores, load 9-30, seven runs of
// 10): a new window 150-235 ms median, the worst 163-298 ms (403 ms in one run at load 28: the
// aim missed there), the made window again 100-161 ms (the worst 107-295 ms), beside a bare
// view's later loads of 118-210 ms median and the page's data alone, 6.5-13 ms. The page's load
// in the web engine is the bound (the window itself is made in under 1 ms). Apart, the first
// opening in a process without a page host took 247-695 ms, of which 92-176 ms is the window
// made: the browser module is loaded on its first use and loads the web engine's library
// (libQt6WebEngineCore), which the bare view links and maps before its main; the rest is the
// web engine's page processes started and the first load, about what the bare view's first
// load takes from its main (176-243 ms).
// The view renders the page it is asked for 50 ms after the request, so that the window shows
// first with its loading notice, and an opening waits for that page: about 50 ms more. Measured
// so (the same conditions, load 11-16, three runs of 10): a new window 182-192 ms median (the
// worst 206-251 ms), the made window again 137-148 ms (the worst 161-186 ms); with the delay set
// to 0 in the same hour 134 ms and 81 ms.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "AppPaths.h"
#include "BenchAccount.h"
#include "BenchMeasures.h"
#include "BenchPeople.h"
#include "BenchWait.h"
#include "BrowserControl.h"
#include "ColMainDlg.h"
#include "DongTaiShowDlg.h"
#include "FeedDetailPage.h"
#include "FeedLinks.h"
#include "FeedStore.h"
#include "HtmlDialogEx.h"
#include "ProgramModule.h"
#include "SchemaUpgrade.h"
#include "SharedPictures.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "WebEngineSetup.h"

namespace {

constexpr int kComments = 200;
constexpr double kAimMs = 300;
constexpr int kTimeoutMs = 30000;
constexpr std::int32_t kOwnId = 1001;
constexpr std::int32_t kItemSid = 1;
constexpr std::int32_t kFirstColleague = 2000;
constexpr int kPeople = 20;
constexpr std::int32_t kNow = 1'781'870'400;

using BenchMeasures::Median;
using BenchMeasures::Ms;

// The item and its comments, each with a numbered text the page's count finds.
bool FillItem() {
  FeedItem item;
  item.sid = kItemSid;
  item.domain = QStringLiteral("demo.pelquardo");
  item.contactid = kFirstColleague;
  item.content = QStringLiteral("今天下午三点在三楼会议室讨论下一季度的产品规划，请大家提前准备。");
  item.issue_time = kNow - 86400;
  item.comment_time = kNow;
  SaveFeed({item});
  std::vector<FeedComment> comments;
  for (int n = 1; n <= kComments; ++n) {
    FeedComment comment;
    comment.sid = 100 + n;
    comment.dongtai_sid = kItemSid;
    comment.contactid = kFirstColleague + n % kPeople;
    comment.type = 0;
    comment.content = QStringLiteral("评论第%1条：收到，我这边没有问题，会后把材料发给大家").arg(n);
    comment.comment_time = kNow - 86400 + 60 * n;
    comments.push_back(comment);
  }
  SaveFeedComments(comments);
  FeedPageRecord record;
  RenderFeedItemDetail(kItemSid, kOwnId, record);
  return record.sid == kItemSid && record.comments.size() == std::size_t{kComments};
}

std::unique_ptr<CColMainDlg> MakeWindow(const FeedPageContext& context) {
  CColMainDlg::Host host;
  host.ask = [](QWidget*, const QString&) { return 0; };
  host.requestDelete = [](std::int32_t) {};
  host.requestPage = [](const FeedPageRequest&) {};
  auto window = std::make_unique<CColMainDlg>(
      CColMainDlg::kDetailMode, HWND{}, context, [] { return 0; }, std::move(host));
  window->Create();
  window->hide();
  return window;
}

// The comments the window's page shows, asked of the page until all are there; -1 on time-out.
int WaitForComments(CColMainDlg& window) {
  int shown = -1;
  bool asking = false;
  const bool all = WaitUntil(
      [&] {
        CHtmlDialogEx& host = window.View().PageHost();
        if (shown == kComments) return true;
        // The page asked for is rendered 50 ms after the request; until then the view holds
        // the one it showed before.
        if (!asking && window.isVisible() && !window.View().PagePending() && host.HasDocument() &&
            host.Browser()) {
          asking = true;
          host.Browser()->RunOwnScript(
              QStringLiteral("String((document.body.innerText.match(/评论第\\d+条/g) || "
                             "[]).length)"),
              [&](const QVariant& count) {
                shown = count.toString().toInt();
                asking = false;
              });
        }
        return false;
      },
      kTimeoutMs);
  // An answer still on its way must not outlive the figures it writes to.
  WaitUntil([&] { return !asking; }, kTimeoutMs);
  return all ? shown : -1;
}

// One opening over the item, as a click on its text asks for it: ms, -1 when its page did not
// show every comment.
double Open(CColMainDlg& window, const QElapsedTimer& timer) {
  window.ShowFeedItem(QString::number(kItemSid), 0, 0);
  window.Present();
  return WaitForComments(window) == kComments ? Ms(timer) : -1;
}

// The bare view over the page file: its first view ("first", from its main) and its later ones
// ("later"), in ms; empty when it did not finish.
std::vector<std::pair<QByteArray, double>> BareView(const QString& page, int views) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QStringLiteral(PQ_BARE_VIEW), {page, QString::number(views)});
  std::vector<std::pair<QByteArray, double>> times;
  if (!child.waitForFinished(kTimeoutMs) || child.exitStatus() != QProcess::NormalExit ||
      child.exitCode() != 0)
    return times;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> words = line.split(' ');
    if (words.size() == 2) times.emplace_back(words[0], words[1].toDouble());
  }
  return times;
}

void Print(const char* what, const std::vector<double>& times) {
  std::printf("%-52s median %.1f ms (%.1f ... %.1f) over %zu runs\n", what, Median(times),
              *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()), times.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  PrepareWebEngine(ChromiumSandbox::WhenPossible);
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 10);
  QTemporaryDir data;
  if (!BenchAccount::UseBuildSkin() || !BenchAccount::OpenAccount(data)) return 2;
  ProgramModule::SetFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  if (!UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()) ||
      FeedDatabase().Handle() == nullptr) {
    std::printf("the account's databases could not be made\n");
    return 2;
  }
  LoadSharedPictures();
  BenchPeople people(kFirstColleague, kPeople);
  FeedPageContext context;
  context.ownId = kOwnId;
  context.emoticonCodes = g_sharedPictures.emoticonCodes;
  context.emoticonFiles = g_sharedPictures.emoticonFiles;
  context.now = [] { return std::int64_t{kNow}; };
  context.queueDownload = [](std::uint32_t, std::uint32_t) {};
  if (!FillItem()) {
    std::printf("the item and its comments could not be stored\n");
    return 2;
  }

  // Apart: the first opening in this process, before any page host.
  std::vector<double> first, firstMade;  // the opening, of it the window made
  {
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<CColMainDlg> window = MakeWindow(context);
    firstMade.push_back(Ms(timer));
    first.push_back(Open(*window, timer));
    if (first.back() < 0) {
      std::printf("the first detail page did not show its %d comments\n", kComments);
      return 2;
    }
  }
  // The home view's page host, as the feed tab has it before a detail window can open.
  CHtmlDialogEx home(nullptr, HWND{});
  home.resize(800, 600);
  home.show();
  if (!home.Navigate(AppPaths::ProgramPath(QStringLiteral("kivtpl/shouye.html"))) ||
      !WaitUntil([&] { return home.HasDocument(); }, kTimeoutMs)) {
    std::printf("the home page did not load\n");
    return 2;
  }

  std::vector<double> made, again, page;
  std::vector<double> madeMade;  // of the new windows' openings, the window made
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<CColMainDlg> window = MakeWindow(context);
    madeMade.push_back(Ms(timer));
    const double opened = Open(*window, timer);
    window->HideWindow();
    timer.start();
    const double reopened = Open(*window, timer);
    window->HideWindow();
    if (opened < 0 || reopened < 0) {
      std::printf("run %d: the detail page did not show its %d comments\n", run, kComments);
      return 2;
    }
    made.push_back(opened);
    again.push_back(reopened);
    timer.start();
    FeedPageRecord record;
    RenderFeedItemDetail(kItemSid, kOwnId, record);
    if (!RenderFeedPage(record, FeedDetailPagePath(), 1, false, context)) return 2;
    page.push_back(Ms(timer));
  }
  // The bare view loads a copy of the page, beside it (so that its style sheet and pictures are
  // found as the window's page finds them).
  const QString copy = FeedDetailPagePath() + QStringLiteral(".bare.html");
  QFile::remove(copy);
  std::vector<double> bareFirst, bareLater;
  if (QFile::copy(FeedDetailPagePath(), copy)) {
    for (const auto& [word, ms] : BareView(copy, runs))
      (word == "first" ? bareFirst : bareLater).push_back(ms);
  }
  QFile::remove(copy);
  if (bareFirst.empty() || bareLater.empty()) {
    std::printf("the bare view did not load the page\n");
    return 2;
  }
  Print("apart: the first opening, no page host before:", first);
  Print("  of it, the window made (the web engine loaded):", firstMade);
  Print("a new window opened, the home view loaded before:", made);
  Print("  of it, the window made:", madeMade);
  Print("the made window opened again:", again);
  Print("reference, the page's data alone (read, written):", page);
  Print("reference, a bare view's first load (from its main):", bareFirst);
  Print("reference, a bare view's later loads (a new view each):", bareLater);
  const double worst = std::max(*std::max_element(made.begin(), made.end()),
                                *std::max_element(again.begin(), again.end()));
  std::printf(
      "aim: every opening after the home view under %.0f ms with %d comments (the worst "
      "%.1f)\n",
      kAimMs, kComments, worst);
  return worst < kAimMs ? 0 : 1;
}
