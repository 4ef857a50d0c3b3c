// The signed-in program left alone: its processor time and wake-ups a second, and its memory,
// measured on the real program under an X server of its own, each beside its aim.
//
//   idle_bench [seconds [runs [wakes]]]
//       seconds: default 60, the time each run samples; runs: default 3; wakes: the client
//       reports what wakes its window thread (PELQUARDO_REPORT_WAKES=1, README) and each run
//       prints the last report of its sampled time: the timer events by receiver and interval,
//       and the paints by widget.
//
// Each run starts Xvfb on a free display (-displayfd), then the demo launcher of this build
// (pelquardo-demo, which starts the stand-in service with the demo organisation and signs the
// demo account in with the built client) with DISPLAY set, in a throw-away data folder with a
// runtime folder of its own (XvfbProgram.h: another client of the demo account elsewhere on the
// machine is not taken for this one's running instance). The
// client is the launcher's child; PELQUARDO_REPORT_PAINT=1 makes it print a line at the first
// paint of each window, and the run waits for the main window's (CKivDlg) and then 5 s more for
// the organisation to arrive and settle. Then it reads, for every thread of the client,
// /proc/<pid>/task/<tid>/stat (utime + stime) and status (voluntary and involuntary context
// switches, each a wake-up of that thread) at the start and the end of the sampled time, and
// smaps_rollup (Rss, Pss) at the end. Printed per run: processor ms a second and wake-ups a
// second of the process beside their aims (1 ms and 20 a second), the threads that woke, and
// RSS and PSS beside the PSS aim (60 MB with the demo organisation).
//
// Each run measures three scenes, each in a program started for it, the pointer away from the
// windows (Xvfb puts it at the screen's centre, the main window stands at the right edge): the
// main window shown and untouched; the demo colleague's conversation window open beside it
// (PELQUARDO_DEMO_CHAT=bob, measured once it has painted); the main window docked, moved to
// the screen's top edge through Xlib once it has painted, where it hides above the edge with
// the pointer off it (a run whose window did not go above the edge is refused).
// Build with -DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release -DPQ_BENCH=ON and
// `cmake --build build-rel --target idle_bench` (it builds the client, the launcher and the
// stand-in service).
//
// Figures (Release, Xvfb 1600x1000x24, 15 shared cores, three runs of 30 s each, in the same
// minutes). Before the windows' timers slept: 12.7-17.7 ms/s of processor and 727-842 wake-ups a
// second (the window's thread 345-409, the X event reader 275-288, each of Qt's 15 drawing
// threads 7-10: the message-box button was redrawn at every tick of its timer), RSS 123 MB, PSS
// 82-86 MB. Every skinned window, hidden ones included, asked the X server for the pointer every
// 150 ms; every contact pane flashed its rows and watched its hover card, shown or not; the last
// sign-in notice ticked while hidden; the docking timer asked for the pointer every 100 ms with
// the window away from the edge; the weather tip's timer asked for the pointer with no tip shown.
// After: 1.0-1.7 ms/s and 24-26 wake-ups a second (the window's thread 15-16, the X event reader
// 9-10), RSS 122-123 MB, PSS 76-82 MB (PSS moves with what the machine's other processes share;
// the processor time is read in 10 ms ticks, 0.33 ms/s over 30 s). With the weather tip's and
// the message-box pop-up's timers asleep as well (pinned to three cores, load 14-19 from other
// builds): 1.0-1.3 ms/s and 25.6-26.4 wake-ups a second (the window's thread 16.0-16.3), against
// 1.3-1.7 ms/s and 25.1-26.7 in the same minutes without: Qt aligns the window's 500 ms timers to
// the same instants, so their wake-ups stay while the tray's health and the message-box button
// run. What still wakes: the main window's own timers of 500 ms and 1 s (the tray's health, the
// message-box button, the login-time rule, the voice engine). The shown pane's flashing every
// 300 ms, still running in these figures, now sleeps while no conversation has unread messages
// and no row flashes (not measured again). Of the resident memory 44 MB is Mesa's
// software OpenGL (libLLVM-15 and swrast_dri), loaded at the start by the X platform's GLX
// integration although no window draws with OpenGL: with QT_XCB_GL_INTEGRATION=none the RSS is
// 68 MB and PSS 48 MB, but the browser control's page (message manager) then needs Qt Quick's
// software renderer, with which the program ended on a fault when the manager opened under X, so
// that is not done here.
// Since the program loads no OpenGL integration and draws the browser control's scene with the
// software scene graph (WebEngineSetup; the message manager's page draws under Xvfb, a test of
// historywindow_tests), alternated with runs given QT_XCB_GL_INTEGRATION=xcb_glx, which the
// program keeps as a user's choice (the build before), in the same minutes (Release, pinned to 4
// processors, 15 shared cores at load 23-30, three runs of 20 s each): RSS 63.1-65.7 MB and PSS
// 28.8-35.9 MB (aim 60: met) against RSS 122.6-123.8 MB and PSS 48.1-68.4 MB with the GLX
// integration; 0.5-1.0 ms/s of processor and 24.9-26.6 wake-ups a second in both. The memory
// after 10,000 received messages with their windows closed is not measured by this bench.
//
// With the message-box button following the box's own reports, the voice tick asleep without
// an engine and the shown pane's flashing asleep while no shown row flashes (one run of 30 s a
// scene, load 14-19 from other builds): main window idle 1.0 ms/s and 27.5 wake-ups a second
// (the window's thread 17.5, the X event reader 9.9); docked 1.7 ms/s and 25.2 (16.1 and 9.0);
// a conversation window open 6.0 ms/s and 242 (130 and 112). The demo account signs in with
// three messages waiting (service/DemoMessages.cpp), so the tray flashes on the tray's 500 ms
// health tick and a shown row of a sender flashes every 300 ms: the program showing unread
// messages rather than idling. The remaining 500 ms and 1 s timers (the tray's health, the
// login-time rule) wake at the instants the stopped ones shared, so the main window's figures
// did not move. In the conversation window each of its two message views runs a 100 ms timer
// that asks the X server for the pointer (20 wake-ups a second and their replies); what makes
// the rest of its wake-ups is not traced yet.
//
// Traced by counting the timer events the window thread handles, per receiving class (a
// debugger's breakpoint on the dispatch of QEvent::Timer): the new-mail tip, made hidden at the
// start, ticked every 100 ms with nothing queued; in a conversation window the message view's
// new-message strip ticked every 100 ms and 1 s and its item tool bar every 600 ms, both hidden.
// Before (Release, pinned to 4 processors, 15 shared cores at load 22-26, one run of 20 s a
// scene): main window 1.5 ms/s and 30.4 wake-ups a second (the window's thread 21.0, the X event
// reader 9.3); a conversation window 2.0-3.5 ms/s and 35.2-38.3 (23.9-25.4 and 11.2-12.8);
// docked 1.5 ms/s and 25.3-32.3. With those timers running only while their windows show (two
// runs of 20 s a scene, load 22-26): main window 0.5 ms/s and 23.9-24.1 (13.7-13.8 and
// 10.0-10.3); a conversation window 1.0-1.5 ms/s and 31.4-31.8 (18.3-18.4 and 12.9-13.5);
// docked 0.5-1.0 ms/s and 22.4-25.2 (12.7-14.4 and 9.6-10.7). The processor aim is met; the
// wake-ups are not. The timers left are the main window's two of 500 ms (the tray's health with
// its flashing, and the message-box pop-up while notices wait: the demo account signs in with
// messages waiting, so both run), its one-second login-time rule, a 500 ms timer without a
// parent object and the notes window's one-second reminder check; the rest of the window
// thread's wake-ups follow the X event reader, which wakes for the replies and events of what
// those ticks draw.
//
// With the hidden message-box pop-up's timer asleep while the tray's place is unknown (under
// Xvfb there is no tray, so it asked the X server for the pointer twice a second for nothing)
// and the notes window looking at the clock only at the next reminder's second, at midnight
// and at least once a minute (Release, 15 shared cores under other builds, in the same
// minutes, one run of 20 s a scene): main window 21.9 -> 15.8 wake-ups a second (the window's
// thread 12.6 -> 9.5, the X event reader 9.3 -> 6.2); a conversation window 30.1 -> 26.9; docked
// 20.3 -> 16.1; processor 0.5-1.5 ms/s before and after. One run of 60 s a scene after: 16.8,
// 24.0 and 17.6 wake-ups a second, 0.8-1.2 ms/s. The main window's aims are met; the
// conversation window's wake-ups are not. The 1 s login-time rule still ticks, at the instants
// of the tray's 500 ms health tick, which flashes the tray for the demo's waiting messages.
//
// Traced with the program's own report of the timer events and paints its window thread
// delivers (PELQUARDO_REPORT_WAKES=1, `idle_bench 20 1 wakes`) and strace of its X connections
// (Release, pinned to 4 processors, load 16-30, one run of 20 s a scene). Before: main window
// 16.8, a conversation window 24.4, docked 18.1 wake-ups a second (the window's thread 9.8,
// 14.4 and 10.6, the X event reader 6.9, 10.0 and 7.4). The window thread's timer events a
// second: the tray's health tick 2 (500 ms), the hidden message-box pop-up's own tick 2 (500 ms,
// keeping rows nobody saw up to date), the login-time rule 1 (1 s) and, in the conversation
// window, the focused input's caret 2 (500 ms, each blink a paint of the input). Beside its
// frames the health tick asked the X server at each tick whether a notification area exists
// (GetSelectionOwner, a round trip that wakes the X event reader and then the window thread):
// to see whether the area came back, to add again the icon that the missing area had refused
// (logging the refusal twice a second) and, while the message-box pop-up waited for the
// tray's place, to find it; and each second the login-time rule asked the X server's
// screen-saver extension for the idle time. Mended, each in a commit of its own: the pop-up
// ticks only while it shows; a text input's caret rests, shown, after 10 s without a key, a
// click or input-method text, and blinks again at the next one (CaretRest); the login-time rule
// looks again at the moment something falls due (an edge of the login-time window, midnight,
// the automatic away's limit), at least once a minute, and every second only while away
// automatically or offline outside the window; the notification area and the tray's place are
// asked once in 5 s, and a refused icon is added again at those looks only while an area is
// there. After, in the same minutes: 2.8-4.8 wake-ups a second, 0-0.5 ms/s. Three runs of 60 s
// a scene (pinned to 4 processors, load 38 falling to 15 from other builds): main window
// 4.2-4.6 wake-ups a second, a conversation window open 4.7-5.5, docked 4.6-4.9 (the window's
// thread 2.8-3.5, the X event reader under 1); processor 0.17-0.33 ms/s; all aims met. What
// still wakes: the tray's 500 ms health tick (2 a second), which flashes the tray for the demo's
// three waiting messages (from carol, erin and judy; the conversation with bob reads none of
// them, so the flashing rightly goes on), Qt's own timers of 20 and 30 s, and a 10 s timer of the
// main window. While nothing waits the health tick still runs at 500 ms: a slower tick would
// need a wake at the next notice and would save the file-id counter later, not done here.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <map>
#include <optional>

#include <unistd.h>

#include "XvfbProgram.h"

#include <X11/Xlib.h>

namespace {

constexpr double kAimProcessorMsPerS = 1.0;
constexpr double kAimWakeUpsPerS = 20.0;
constexpr double kAimPssMb = 60.0;
constexpr int kSettleMs = 5000;
constexpr int kStartTimeoutMs = 60000;

// What the program shows while it is measured.
enum class Scene { kMainWindow, kConversation, kDocked };
constexpr Scene kScenes[] = {Scene::kMainWindow, Scene::kConversation, Scene::kDocked};

const char* SceneName(Scene scene) {
  switch (scene) {
    case Scene::kMainWindow:
      return "main window idle";
    case Scene::kConversation:
      return "a conversation window open beside it";
    case Scene::kDocked:
      return "main window docked at the top edge";
  }
  return "";
}

struct ThreadCount {
  QString name;
  double processorMs = 0;  // utime + stime
  long long wakeUps = 0;   // voluntary + involuntary context switches
};

std::map<int, ThreadCount> CountThreads(pid_t pid) {
  const double tickMs = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::map<int, ThreadCount> counts;
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QByteArray stat = XvfbProgram::ReadProcFile(tasks + '/' + tid + QStringLiteral("/stat"));
    const int close = stat.lastIndexOf(')');
    if (close < 0) continue;
    // After the name: state ppid ... utime is the 12th field after it, stime the 13th.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13) continue;
    const QByteArray status =
        XvfbProgram::ReadProcFile(tasks + '/' + tid + QStringLiteral("/status"));
    ThreadCount count;
    count.name = QString::fromUtf8(stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1));
    count.processorMs = (fields[11].toDouble() + fields[12].toDouble()) * tickMs;
    count.wakeUps = XvfbProgram::StatusField(status, "voluntary_ctxt_switches") +
                    XvfbProgram::StatusField(status, "nonvoluntary_ctxt_switches");
    counts[tid.toInt()] = count;
  }
  return counts;
}

// The client's shown window that is tallest (the main window when no other shows), or none.
std::optional<XvfbProgram::ShownWindow> MainWindowOf(const XvfbProgram& program) {
  std::optional<XvfbProgram::ShownWindow> tallest;
  for (const XvfbProgram::ShownWindow& window : program.ShownWindows())
    if (!tallest || window.height > tallest->height) tallest = window;
  return tallest;
}

// Moves the client's main window to the screen's top edge, where it docks once the pointer
// is off it (Xvfb keeps the pointer at the screen's centre); false without such a window.
bool MoveMainWindowToTop(const XvfbProgram& program) {
  const std::optional<XvfbProgram::ShownWindow> window = MainWindowOf(program);
  if (!window) return false;
  Display* display = XOpenDisplay(program.Display().toLocal8Bit().constData());
  if (display == nullptr) return false;
  XMoveWindow(display, window->id, window->x, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// The last report of what woke the window thread in the output, or nothing.
QByteArray LastWakeReport(const QByteArray& output) {
  const int timers = output.lastIndexOf("timers in ");
  if (timers < 0) return {};
  const int paints = output.indexOf('\n', output.indexOf("paints in ", timers));
  return output.mid(timers, paints < 0 ? -1 : paints - timers);
}

bool RunOnce(const QString& build, int seconds, int run, Scene scene, bool wakes) {
  XvfbProgram program;
  QProcessEnvironment additions;
  // The demo colleague's conversation opens once the organisation has arrived, and stays.
  if (scene == Scene::kConversation)
    additions.insert(QStringLiteral("PELQUARDO_DEMO_CHAT"), QStringLiteral("bob"));
  if (wakes) additions.insert(QStringLiteral("PELQUARDO_REPORT_WAKES"), QStringLiteral("1"));
  if (!program.Start(build, {}, additions, "idle_bench")) return false;
  const pid_t client = program.Client();
  if (scene == Scene::kConversation && !program.WaitForLine("painted CChatDlg", kStartTimeoutMs)) {
    std::fprintf(stderr, "idle_bench: the conversation window did not show within %d s\n",
                 kStartTimeoutMs / 1000);
    return false;
  }
  if (scene == Scene::kDocked && !MoveMainWindowToTop(program)) {
    std::fprintf(stderr, "idle_bench: no main window to move to the top edge\n");
    return false;
  }
  QThread::msleep(kSettleMs);
  program.ReadOutput();
  const std::optional<XvfbProgram::ShownWindow> main = MainWindowOf(program);
  if (scene == Scene::kDocked && (!main || main->y >= 0)) {
    std::fprintf(stderr, "idle_bench: the main window did not dock (its top at %d)\n",
                 main ? main->y : 0);
    return false;
  }
  const std::map<int, ThreadCount> before = CountThreads(client);
  QElapsedTimer clock;
  clock.start();
  QThread::sleep(seconds);
  const std::map<int, ThreadCount> after = CountThreads(client);
  program.ReadOutput();
  const double wall = static_cast<double>(clock.elapsed()) / 1000.0;
  double processor = 0;
  double wakeUps = 0;
  QStringList threads;
  for (const auto& [tid, end] : after) {
    const auto start = before.find(tid);
    const double ms = end.processorMs - (start != before.end() ? start->second.processorMs : 0);
    const double woke =
        static_cast<double>(end.wakeUps - (start != before.end() ? start->second.wakeUps : 0));
    processor += ms;
    wakeUps += woke;
    if (woke / wall >= 0.5)
      threads << QStringLiteral("%1 %2/s").arg(end.name).arg(woke / wall, 0, 'f', 1);
  }
  const double rss = XvfbProgram::RollupMb(client, "Rss");
  const double pss = XvfbProgram::RollupMb(client, "Pss");
  std::printf("run %d, %s, %.1f s:\n", run, SceneName(scene), wall);
  std::printf("  processor %.2f ms/s (aim under %.0f), wake-ups %.1f/s (aim under %.0f)\n",
              processor / wall, kAimProcessorMsPerS, wakeUps / wall, kAimWakeUpsPerS);
  std::printf("  threads that woke: %s\n", qUtf8Printable(threads.join(QStringLiteral(", "))));
  std::printf("  RSS %.1f MB, PSS %.1f MB (aim under %.0f with the demo organisation)\n", rss, pss,
              kAimPssMb);
  if (wakes) {
    std::printf("  %s\n", LastWakeReport(program.Output()).replace('\n', "\n  ").constData());
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  const int seconds = arguments.size() > 1 ? arguments[1].toInt() : 60;
  const int runs = arguments.size() > 2 ? arguments[2].toInt() : 3;
  const bool wakes = arguments.size() > 3 && arguments[3] == QStringLiteral("wakes");
  if (seconds <= 0 || runs <= 0 || (arguments.size() > 3 && !wakes)) {
    std::fprintf(stderr, "usage: idle_bench [seconds [runs [wakes]]]\n");
    return 2;
  }
  int failed = 0;
  for (int run = 1; run <= runs; ++run) {
    for (const Scene scene : kScenes) {
      if (!RunOnce(QStringLiteral(PQ_BINARY_DIR), seconds, run, scene, wakes)) ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
