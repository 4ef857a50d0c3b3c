// The message manager over the history benchmarks' main database of 1,000,000 messages
// (HistoryBenchDatabase: 500 named partners, one of them with 200,000 messages), offscreen,
// each figure beside the bare reader calls that run the same statements, in the same run:
//
// - opening on the large conversation as the program does from a contact's "message history":
//   the window made, its tree built and the conversation's newest page shown, up to the page
//   view's load finished (aim: under 0.5 s), beside the reader's name maps, its partner lists
//   of every category, the count and the newest page read;
// - the previous and the next page from there, up to the load finished (aim: under 50 ms),
//   beside the reader reading the same page;
// - the page file loaded again into the same view, the browser's part alone.
//
// The database is generated (or reopened from --history_folder) by this process, then the
// window is measured in a new process that opens the kept database, as the program opens the
// user's files after a start: nothing of the database is warm in the measuring process. The
// first opening in that process also starts the browser's processes; it is printed apart,
// beside a bare browser control's first load of the same page file in a new process.
// The last page is checked to be drawn (ink in a grab of the view). Measure in a build without
// the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release). Exits 1 when a median is over
// its aim. It runs offscreen unless QT_QPA_PLATFORM names a platform: with QT_QPA_PLATFORM=xcb
// and DISPLAY it measures under an X server.
//
//
// Measured with the kept database opened in a new process (Release, 1,000,000 messages, pinned
// to 4 processors, 15 shared cores at load 5-9, three runs): the first opening 176-210 ms
// (a bare view's first load 132-133 ms), an opening 71-74 ms against 8-14 ms of the bare
// reader, the previous page 25-40 ms and the next 24-32 ms, opened again 42-53 ms: every aim met.
// Before, the database was made warm in the measuring process, and reopening a kept one failed
// at once: the bench named the partners again with rows the kept file already held (a unique
// id), which it now replaces; the program's own opening of a kept database was not at fault.
//
// Under Xvfb, the X platform without its OpenGL integration and the browser control's scene drawn
// by the software scene graph (Release, 10,000 messages, two runs, load about 10): the first
// opening 417 ms, an opening 111 ms, the pages 36 and 59 ms, the last page's text drawn.
//
//   message_manager_bench [--history_messages=N] [--history_folder=DIR] [runs]   (default 7)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchMeasures.h"
#include "BrowserModule.h"
#include "HistoryBenchDatabase.h"
#include "HistoryKind.h"
#include "MessageManagerHost.h"
#include "MsgRecordDlg.h"
#include "ProgramModule.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "StatementSupport.h"
#include "WebEngineSetup.h"

namespace {

using namespace HistoryBenchDatabase;
using BenchMeasures::Median;
using BenchMeasures::Ms;

constexpr double kOpenAimMs = 500;
constexpr double kPageAimMs = 50;
constexpr int kLoadTimeoutMs = 60000;
constexpr char kBareViewOption[] = "--bare-view-first-load";
constexpr char kMeasureOption[] = "--measure-kept";
constexpr std::string_view kFolderOption = "--history_folder=";

// Answers what the window asks; starts nothing.
class BenchHost final : public MessageManagerHost {
 public:
  std::int32_t OwnId() override { return kOwn; }
  QString AccountName() override { return QStringLiteral("bench"); }
  QString ProductName() override { return QStringLiteral("Pelquardo"); }
  bool SendingDisabled() override { return false; }
  bool VisitorAnswerable(std::int32_t) override { return false; }
  std::int64_t Now() override { return 1800000000; }
  QTimeZone TimeZone() override { return QTimeZone::utc(); }
  void OpenChatWindow(std::int32_t) override {}
  void StartMultiChat(const std::vector<std::int32_t>&) override {}
  void OpenStoredMultiChat(const QString&, std::int32_t, std::int32_t) override {}
  void ShowContactCard(std::int32_t) override {}
  int Ask(QWidget*, const QString& text, const QString&, int) override {
    std::fprintf(stderr, "the window asked: %s\n", qPrintable(text));
    return 0;
  }
  std::optional<HistoryTimeRange> ChooseTimeRange(QWidget*, int) override { return {}; }
};

// Names for the partners and the own user, as the contact store keeps them (replaced in a
// kept database, which holds them from the run that generated it).
bool NamePartners() {
  return ExecuteOnPath(
      MainDatabasePath(),
      u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<?) INSERT OR REPLACE "
      u"INTO contact (id,nickname,type,avatar) SELECT i,'同事'||i,2,1 FROM c UNION ALL "
      u"SELECT ?,'我',2,1"_qs,
      {kPartners, kOwn});
}

// Runs the event loop until the view has finished loading the page; false at the time-out. A
// load's end is reported through the event loop, so a load started before the call is seen.
bool WaitForLoad(QWebEngineView& view, const QUrl& page) {
  QEventLoop loop;
  bool loaded = false;
  const QMetaObject::Connection connection =
      QObject::connect(&view, &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        if (!ok || view.url() != page) return;
        loaded = true;
        loop.quit();
      });
  QTimer::singleShot(kLoadTimeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(connection);
  return loaded;
}

// The browser control of the window's page view (the bench ends when the module is missing).
QWebEngineView& PageBrowser(CMsgRecordDlg& window) {
  IBrowserControl* control = window.PageView().Browser();
  if (!control) {
    std::fprintf(stderr, "the browser module was not loaded from %s\n",
                 qPrintable(BrowserModule::Path()));
    std::exit(1);
  }
  return *qobject_cast<QWebEngineView*>(control->Widget());
}

// Runs action, then waits until the page view of the window that action returns has loaded
// the page file; the milliseconds from the start of action, or -1 at the time-out.
double UntilPageLoaded(const std::function<CMsgRecordDlg&()>& action) {
  QElapsedTimer timer;
  timer.start();
  CMsgRecordDlg& window = action();
  return WaitForLoad(PageBrowser(window), QUrl::fromLocalFile(window.PageFile())) ? Ms(timer) : -1;
}

// The reference of the first opening, run in a process of its own: a bare browser control made
// (the browser module loaded), shown and loading the page file, up to the load finished; -1 at
// the time-out or without the module.
double BareViewFirstLoad(const QString& page) {
  QElapsedTimer timer;
  timer.start();
  IBrowserControl* control = BrowserModule::CreateControl(nullptr, {}, {});
  if (!control) return -1;
  const std::unique_ptr<QWidget> owner(control->Widget());
  auto& view = *qobject_cast<QWebEngineView*>(control->Widget());
  view.resize(600, 400);
  view.show();
  control->Navigate(page);
  return WaitForLoad(view, QUrl::fromLocalFile(page)) ? Ms(timer) : -1;
}

// BareViewFirstLoad in a new process of this program; -1 when it failed.
double BareViewFirstLoadInNewProcess(const QString& page) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(),
              {QString::fromLatin1(kBareViewOption), page});
  if (!child.waitForFinished(kLoadTimeoutMs) || child.exitCode() != 0) return -1;
  bool ok = false;
  const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
  return ok ? ms : -1;
}

// Whether the view shows dark pixels (text) within the time-out, and after how many ms.
double UntilDrawn(QWebEngineView& view) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < kLoadTimeoutMs) {
    const QImage image = view.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) return Ms(timer);
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return -1;
}

// The reader calls behind opening on the partner: names and first times, the tree's partner
// lists, the count and the newest page.
void ReadAsTheOpeningDoes() {
  CMsgDB reader(kOwn);
  reader.LoadContactNameMap();
  std::vector<HistoryNodeData> partners;
  for (int kind : {HistoryKind::kSingle, HistoryKind::kVisitorWeb, HistoryKind::kVisitorWeChat,
                   HistoryKind::kVisitorApp, HistoryKind::kFile, HistoryKind::kBroadcast})
    reader.GetHistoryPartners(kind, partners);
  HistoryQuery query;
  query.id = kLargePartner;
  query.kind = HistoryKind::kSingle;
  const int count = reader.CountHistory(query);
  std::vector<HistoryMessage> messages;
  reader.GetSingleLogPage(query, HistoryPageState::LastPageFor(count), messages);
}

struct Figures {
  double firstOpen = 0, bareFirstLoad = 0, open = 0, reopen = 0, openQueries = 0;
  double previous = 0, next = 0, pageQuery = 0, reload = 0;
};

// Generates the database (or reopens the one kept in --history_folder) and names its partners,
// then measures in a new process that opens the kept database, as the program opens the user's
// files after a start: the child's exit code, or 1.
int GenerateThenMeasure(int argc, char** argv) {
  QTemporaryDir temporary;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (std::ranges::none_of(arguments, [](const std::string& argument) {
        return argument.starts_with(kFolderOption);
      }))
    arguments.push_back(std::string(kFolderOption) + temporary.path().toStdString());
  std::vector<char*> options{argv[0]};
  for (std::string& argument : arguments)
    options.push_back(argument.data());
  int count = static_cast<int>(options.size());
  const QStringList childArguments = [&] {
    QStringList list{QString::fromLatin1(kMeasureOption)};
    for (const std::string& argument : arguments)
      list.push_back(QString::fromStdString(argument));
    return list;
  }();
  TakeMessagesOption(count, options.data());
  if (!Ready() || !NamePartners()) {
    std::fprintf(stderr, "the database could not be generated\n");
    return 1;
  }
  std::fflush(stdout);
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(), childArguments);
  if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
    std::fprintf(stderr, "the measuring process did not end\n");
    return 1;
  }
  return child.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless a platform is named (QT_QPA_PLATFORM=xcb measures under an X server).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  PrepareWebEngine(ChromiumSandbox::WhenPossible);
  QApplication application(argc, argv);
  // The browser module ships in the build's program folder, not beside the bench.
  ProgramModule::SetFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  if (argc == 3 && std::string_view(argv[1]) == kBareViewOption) {
    const double ms = BareViewFirstLoad(QString::fromLocal8Bit(argv[2]));
    std::printf("%.1f\n", ms);
    return ms < 0 ? 1 : 0;
  }
  if (argc < 2 || std::string_view(argv[1]) != kMeasureOption)
    return GenerateThenMeasure(argc, argv);
  std::copy(argv + 2, argv + argc, argv + 1);
  --argc;
  TakeMessagesOption(argc, argv);
  const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 7;
  if (!Ready()) {
    std::fprintf(stderr, "the kept database could not be opened\n");
    return 1;
  }
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  CreateSharedFonts();

  BenchHost host;
  std::unique_ptr<CMsgRecordDlg> window;
  // Opening as MessageManagerForMainWindow does: the window made on the partner and opened on
  // it; again, the window kept (closed by the user in between).
  const auto open = [&]() -> CMsgRecordDlg& {
    window = std::make_unique<CMsgRecordDlg>(host, kLargePartner);
    window->OpenOnPartner(false, kLargePartner, HistoryKind::kSingle);
    return *window;
  };
  const auto reopen = [&]() -> CMsgRecordDlg& {
    window->OpenOnPartner(false, kLargePartner, HistoryKind::kSingle);
    return *window;
  };
  const auto turn = [&](int element) {
    return [&window, element]() -> CMsgRecordDlg& {
      window->OnControlClick(element);
      return *window;
    };
  };
  const auto reload = [&]() -> CMsgRecordDlg& {
    window->PageView().Browser()->Navigate(window->PageFile());
    return *window;
  };
  Figures f;
  std::vector<double> opens, reopens, previous, next, reloads;
  for (int run = 0; run <= runs; ++run) {
    window.reset();
    QApplication::processEvents();
    const double ms = UntilPageLoaded(open);
    if (run == 0)
      f.firstOpen = ms;
    else
      opens.push_back(ms);
  }
  const HistoryPageState& pages = window->Pages();
  const int last = pages.LastPage();
  if (pages.RecordCount() != Messages() / 5 || pages.CurrentPage() != last ||
      window->PageMessages().empty()) {
    std::fprintf(stderr, "the newest page was not shown (%d records, page %d of %d)\n",
                 pages.RecordCount(), pages.CurrentPage(), last);
    return 1;
  }
  for (int run = 0; run < runs; ++run) {
    previous.push_back(UntilPageLoaded(turn(MsgRecordLayout::kPreviousPage)));
    next.push_back(UntilPageLoaded(turn(MsgRecordLayout::kNextPage)));
    reloads.push_back(UntilPageLoaded(reload));
    window->CloseWindow();
    reopens.push_back(UntilPageLoaded(reopen));
  }
  const double drawnAfter = UntilDrawn(PageBrowser(*window));
  f.bareFirstLoad = BareViewFirstLoadInNewProcess(window->PageFile());
  window.reset();
  for (const std::vector<double>* figures : {&opens, &reopens, &previous, &next, &reloads}) {
    if (f.firstOpen < 0 || std::ranges::count(*figures, -1.0) > 0) {
      std::fprintf(stderr, "a page did not load\n");
      return 1;
    }
  }
  f.open = Median(opens);
  f.reopen = Median(reopens);
  f.previous = Median(previous);
  f.next = Median(next);
  f.reload = Median(reloads);
  f.openQueries = Median(ReadAsTheOpeningDoes, runs);
  f.pageQuery = Median(
      [&] {
        CMsgDB reader(kOwn);
        HistoryQuery query;
        query.id = kLargePartner;
        query.kind = HistoryKind::kSingle;
        std::vector<HistoryMessage> messages;
        reader.GetSingleLogPage(query, last - 1, messages);
      },
      runs);

  std::printf("%d messages, %d in the large conversation; medians of %d runs, ms\n", Messages(),
              Messages() / 5, runs);
  std::printf("%-44s %10s %12s\n", "", "window", "bare reader");
  std::printf("%-44s %10.1f %12s   (aim < %.0f)\n", "open on the partner, first in the process",
              f.firstOpen, "", kOpenAimMs);
  std::printf("%-44s %10.1f\n", "  a bare view's first load in a new process", f.bareFirstLoad);
  std::printf("%-44s %10.1f %12.1f   (aim < %.0f)\n", "open on the partner", f.open, f.openQueries,
              kOpenAimMs);
  std::printf("%-44s %10.1f %12.1f   (aim < %.0f)\n", "previous page", f.previous, f.pageQuery,
              kPageAimMs);
  std::printf("%-44s %10.1f %12.1f   (aim < %.0f)\n", "next page", f.next, f.pageQuery, kPageAimMs);
  std::printf("%-44s %10.1f %12.1f\n", "open again (the window kept, closed)", f.reopen,
              f.openQueries);
  std::printf("%-44s %10.1f\n", "the page file loaded again (browser alone)", f.reload);
  if (drawnAfter < 0)
    std::printf("the last page was not drawn\n");
  else
    std::printf("the last page's text was drawn %.1f ms after its load finished\n", drawnAfter);
  const bool met = f.firstOpen < kOpenAimMs && f.open < kOpenAimMs && f.previous < kPageAimMs &&
                   f.next < kPageAimMs;
  std::printf("aims %s\n", met ? "met" : "missed");
  return met && drawnAfter >= 0 ? 0 : 1;
}
