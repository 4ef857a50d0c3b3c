// The conversation window's cold opening and its memory. Each opening runs in a fresh process
// of this program (the first window of the process, the skin not yet decoded): from
// CreateChatDlg to the window's first paint for a one-to-one conversation, for one whose
// history page reads a chat log of 1,000,000 rows over 1,000 peers, and for a public group of
// 2,000 members, beside the first empty 639 x 556 CTenSileDialog over the same skin.
// Then, in a fresh process, the resident memory that 50 open one-to-one windows add; and with 50
// windows open (49 one-to-one, one a public group of 2,000 members) 1,000 presence changes of
// members passed to the windows as the main window's refresh passes them, beside one pass over
// the group's members (its member tree refilled) in the same run. Each opening prints its wall
// time and the UI thread's own processor time (on a loaded machine the difference is waiting for
// a processor); the memory is printed beside that of as many empty skinned dialogs of the same
// size.
//
//   chat_window_bench [runs]      (default 5; the median and the extremes are printed)

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchWait.h"
#include "AppPaths.h"
#include "BenchMeasures.h"
#include "ChatDlg.h"
#include "ChatPeople.h"
#include "ChatWindowEntry.h"
#include "ChatWindowRefresh.h"
#include "ChatWindowsForMainWindow.h"
#include "Clock.h"
#include "ContactStore.h"
#include "GroupWindowCalls.h"
#include "PeopleDirectory.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "SkinFiles.h"
#include "TenSileDialog.h"

namespace {

constexpr std::int32_t kOwnId = 1;
constexpr int kGroupMembers = 2000;
constexpr int kOpenWindows = 50;
const QString kAccount = QStringLiteral("bench@demo.pelquardo");

// The account's folders in the data folder, with a chat log of 1,000,000 messages between the
// user and the people 2 ... 1,001, alternating sides; false when it cannot be made.
bool MakeLargeChatLog() {
  SessionPaths::SetAccount(kAccount);
  if (!UserFolders::Setup() ||
      !UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()))
    return false;
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0) return false;
  const int result = db.Execute(QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000000) "
      "INSERT INTO singlelog(sender,recver,chat_type,message_type,style,content,logtime) "
      "SELECT CASE WHEN i%2 THEN 1 ELSE 2+i%1000 END, CASE WHEN i%2 THEN 2+i%1000 ELSE 1 END, "
      "1, 1, '0,0,0,0,200,0,宋体', 'message '||i, 1700000000+i FROM n"));
  db.Close();
  SessionPaths::SetAccount({});
  return result == 0;
}

// People 2 ... 2,001 (every third online) and the user.
class BenchPeople : public PeopleDirectory {
 public:
  BenchPeople() : PeopleDirectory(kOwnId, QStringLiteral("bench")) {
    for (std::int32_t id = 2; id <= kGroupMembers + 1; ++id)
      Add(id, QStringLiteral("同事%1").arg(id), id % 3 == 0 ? 2 : 0).m_nAvatar = id % 10;
  }
};

// Notes the first paint of every window it watches.
class FirstPaint : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

void WaitForPaint(const FirstPaint& watch, const QElapsedTimer& timer) {
  WaitUntil([&] { return watch.painted; }, 60000 - static_cast<int>(timer.elapsed()));
}

PublicGroupInfo BigGroup() {
  PublicGroupInfo group;
  group.sid = 9001;
  group.name = QStringLiteral("全体成员");
  group.master = 2;
  QStringList members{QString::number(kOwnId)};
  for (int id = 2; id <= kGroupMembers + 1; ++id)
    members << QString::number(id);
  group.member = members.join(u',');
  return group;
}

struct Opening {
  double wallMs = -1;
  double cpuMs = -1;  // the UI thread's own processor time within it
};

// One cold opening in this (fresh) process: milliseconds to the first paint.
Opening OpenCold(const QString& what) {
  BenchPeople people;
  ChatWindowsForMainWindow windows;
  FirstPaint watch;
  qApp->installEventFilter(&watch);
  if (what == u"history") {
    // Signed in as the program is when a window opens: the main database's shared handle is
    // open already.
    SessionPaths::SetAccount(kAccount);
    CSqlite warm;
    if (!UserFolders::Setup() || warm.Open(UserFolders::MainDbPath()) != 0) return {};
  }
  const double cpuStart = ThreadCpuNs() / 1e6;
  QElapsedTimer timer;
  timer.start();
  if (what == u"tensile") {
    CTenSileDialog dialog;
    dialog.resize(639, 556);
    dialog.Create();
    WaitForPaint(watch, timer);
  } else if (what == u"group") {
    GroupWindowCalls::Current().CreateGroupChatDlg(BigGroup());
    WaitForPaint(watch, timer);
  } else {
    ChatDlgSetup setup;
    setup.ownId = kOwnId;
    setup.peerId = 3;
    windows.CreateChatDlg(setup);
    WaitForPaint(watch, timer);
  }
  if (!watch.painted) return {};
  return {static_cast<double>(timer.nsecsElapsed()) / 1e6, ThreadCpuNs() / 1e6 - cpuStart};
}

// The resident set of this process in megabytes.
double ResidentMb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : -1;
}

// The resident memory that 50 windows add, each made by open(i) and given its events, after a
// first one (so that the skin and the fonts count as loaded).
template <typename Open>
double FiftyWindowsMb(Open open) {
  open(-1);
  QApplication::processEvents();
  const double before = ResidentMb();
  for (int i = 0; i < kOpenWindows; ++i) {
    open(i);
    QApplication::processEvents();
  }
  return ResidentMb() - before;
}

double FiftyChatWindowsMb() {
  BenchPeople people;
  ChatWindowsForMainWindow windows;
  ChatDlgSetup setup;
  setup.ownId = kOwnId;
  return FiftyWindowsMb([&](int i) {
    setup.peerId = 3 + i;
    windows.CreateChatDlg(setup);
  });
}

// The same number of empty 639 x 556 skinned dialogs, shown: what any window of that size costs
// (chiefly the picture the window system keeps of it).
double FiftyEmptyDialogsMb() {
  std::vector<std::unique_ptr<CTenSileDialog>> dialogs;
  return FiftyWindowsMb([&](int) {
    dialogs.push_back(std::make_unique<CTenSileDialog>());
    dialogs.back()->resize(639, 556);
    dialogs.back()->Create();
  });
}

// 1,000 presence changes of the group's members through the windows' refresh, with 50 windows
// open: the mean milliseconds a change, and one pass over the members (the group's member tree
// refilled) in milliseconds.
std::pair<double, double> PresenceChanges() {
  BenchPeople people;
  ChatWindowsForMainWindow windows;
  CContactStore store;
  std::vector<ChatWindowEntry> entries;
  ChatDlgSetup setup;
  setup.ownId = kOwnId;
  for (int i = 0; i < kOpenWindows - 1; ++i) {
    setup.peerId = 2 + i;
    entries.push_back({0, QStringLiteral("1_%1_0").arg(setup.peerId), windows.CreateChatDlg(setup)});
  }
  const HWND group = GroupWindowCalls::Current().CreateGroupChatDlg(BigGroup());
  entries.push_back({0, QStringLiteral("3_0_9001"), group});
  QApplication::processEvents();
  CChatDlg* groupWindow = windows.Window(group);
  if (!groupWindow) return {-1, -1};
  QElapsedTimer pass;
  pass.start();
  groupWindow->People().FillMemberTree();
  const double passMs = static_cast<double>(pass.nsecsElapsed()) / 1e6;
  constexpr int kChanges = 1000;
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kChanges; ++i) {
    const std::int32_t id = 2 + (i * 7) % kGroupMembers;
    people.Person(id).m_nState = i % 2 == 0 ? 0 : 2;
    UpdateChatWindowsForContact(entries, store, id, true);
  }
  const double perChange = static_cast<double>(timer.nsecsElapsed()) / 1e6 / kChanges;
  return {perChange, passMs};
}

void PrintTimes(const char* what, std::vector<double> times, std::vector<double> cpu) {
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf(
      "%s, cold, creation to first paint: median %.1f ms (%.1f ... %.1f) over %zu runs; the UI "
      "thread's processor time median %.1f ms (%.1f ... %.1f)\n",
      what, times[times.size() / 2], times.front(), times.back(), times.size(),
      cpu[cpu.size() / 2], cpu.front(), cpu.back());
}

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  if (argc > 2 && qstrcmp(argv[1], "--cold") == 0) {
    const Opening opening = OpenCold(QString::fromLatin1(argv[2]));
    std::printf("%.3f %.3f\n", opening.wallMs, opening.cpuMs);
    return 0;
  }
  if (argc > 2 && qstrcmp(argv[1], "--memory") == 0) {
    std::printf("%.3f\n", qstrcmp(argv[2], "chat") == 0 ? FiftyChatWindowsMb()
                                                         : FiftyEmptyDialogsMb());
    return 0;
  }
  const int runs = BenchMeasures::CountArgument(argc, argv, 5);
  const struct {
    const char* name;
    const char* what;
  } kinds[] = {{"empty 639 x 556 CTenSileDialog", "tensile"},
               {"one-to-one window", "single"},
               {"one-to-one window over a 1,000,000-row chat log", "history"},
               {"public group of 2,000 members", "group"}};
  // The children find the chat log in this data folder.
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  qputenv("PELQUARDO_HOME", data.path().toUtf8());
  bool failed = !MakeLargeChatLog();
  for (const auto& kind : kinds) {
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
      QProcess child;
      child.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--cold"), QString::fromLatin1(kind.what)});
      child.waitForFinished(120000);
      const QList<QByteArray> figures = child.readAllStandardOutput().simplified().split(' ');
      const double ms = figures.value(0).toDouble();
      failed = failed || ms <= 0;
      times.push_back(ms);
      cpu.push_back(figures.value(1).toDouble());
    }
    PrintTimes(kind.name, times, cpu);
  }
  // Each in a fresh process, so that neither reuses memory the other freed.
  const auto memory = [](const char* what) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"), QString::fromLatin1(what)});
    child.waitForFinished(300000);
    return child.readAllStandardOutput().trimmed().toDouble();
  };
  const double chatMb = memory("chat");
  const double emptyMb = memory("empty");
  failed = failed || chatMb <= 0 || emptyMb <= 0;
  std::printf("%d open one-to-one windows add %.1f MB resident; %d empty 639 x 556 skinned "
              "dialogs add %.1f MB\n",
              kOpenWindows, chatMb, kOpenWindows, emptyMb);
  const auto [perChange, passMs] = PresenceChanges();
  std::printf("presence changes with %d windows open (a group of %d): %.3f ms a change on "
              "average; one pass over the members %.1f ms\n",
              kOpenWindows, kGroupMembers, perChange, passMs);
  failed = failed || perChange < 0;
  return failed ? 1 : 0;
}
