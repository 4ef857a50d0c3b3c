// Cold start of the client: the time from exec to the first paint of the login window, beside
// the time from exec to the first paint of an empty Qt window, in the same run and on the same
// platform (offscreen unless QT_QPA_PLATFORM says otherwise). Until the program has its login
// window, the client's time is to the point where it is about to open it ("reached login").
//
// How they are launched: each run starts three child processes from this bench with QProcess,
// one after the other so that all see the same load, with the same environment (the bench's
// own, plus PELQUARDO_REPORT_PAINT=1, QT_QPA_PLATFORM=offscreen when unset, and XDG_DATA_HOME
// pointing at a folder of the bench's own, so the client's data folder holds only what these
// runs made: the first run seeds login.db from the program folder's template, later runs read
// it). The client is build/Pelquardo/Pelquardo; the empty window is this bench binary again
// with --empty-window (a QApplication and a QWidget of the login window's size); the least
// login window is startup_bound_window (see its file): the empty window plus only what the
// login window must do before its first paint (the font configuration and its texts, the skin
// pictures and the avatar, login.db opened keyed), the bound of the client's time. Each prints
// a line at its first paint, and the client and the least window a line at each mark of their
// start; the time runs from just before QProcess::start to reading the paint line, and each
// mark's time is read from the monotonic clock the lines carry.
//   startup_bench [runs [other client ...]]
//       runs: default 7; the medians of the wall and processor times are printed, and the
//       timeline of each window's thread. Build with -DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release
//       and `cmake --build build-rel --target startup_bench` (it builds the client and the least
//       login window). Each other client, another build's Pelquardo (in its own program folder),
//       is started in the same runs, for a before and after under the same load. The first run
//       starts this build's client first (it seeds login.db); each later run starts the same
//       children in an order turned by one place, so that no child always comes first.
//
// Measured (Release, offscreen, 8 shared cores at load 11-15; medians of 7 to 21 runs): before,
// 2.41 times the empty window (495 ms against 205 ms); with the faster key derivation of the
// sign-in database 1.75-2.56 times; with libcurl loaded at the first HTTP request as well,
// 1.40-1.73 times (295-417 ms against 211-250 ms). With the saved sign-ins' key derived on a
// worker while the skin and fonts load (load 4-7, three runs of 21 each): 1.71-1.79 times
// against 1.95-2.66 times (median 2.38) without it; the empty window took 56-63 ms in the runs
// without the worker and 138-167 ms in those with it, so the machine was busier for the
// latter. On a quieter moment (load 4.9, three runs of 7) 2.04-2.36 times (83-127 ms). What
// remains on the window's path: loading the 17 libraries the empty window does not use (Qt
// Network for the instance channel's local socket brings Kerberos and the proxy library),
// about 5 ms in the dynamic loader; decoding the login window's skin pictures, about 8 ms; the
// first keyed open of login.db with the engine's start-up, about 3 ms.
//
// Measured again (Release, offscreen, 8 shared cores at load 19-46, medians of 7): 4.45-6.36
// times the empty window by wall time (96-123 ms against 19-22 ms at load 19); by processor
// time up to the first paint, 96.5 ms (79.4 on the window's thread) against 15.3 ms. Where
// the client's time goes (perf over six starts; strace; LD_DEBUG=statistics):
// - the dynamic loader, more than half of it: the program now links Qt WebEngine for the
//   message manager's pages, 119 libraries against the empty window's 48 and 600,230
//   relative relocations. A main() that returns at once, linked with Qt Widgets alone, with
//   Qt Network, QtKeychain and Qt D-Bus as well, and with Qt WebEngine as well, starts in
//   17.0, 21.1 and 42.8 ms (medians of 30, load 24): Qt WebEngine alone costs more than the
//   whole empty window. Only loading the browser control when the message manager first
//   opens (a library of its own, opened then, behind an interface its window uses) takes it
//   off the start; that is a change of how the program is linked, not made here.
// - fontconfig's start (parsing about 60 configuration files), 4.7-5.2 ms of processor time
//   and 20-37 ms of wall time at load 40, which the empty window never pays because it draws
//   no text: now read on a worker from the start of the program. Interleaved starts at load
//   46 (21 each): 70.3-74.8 ms on the window's thread against 72.5-78.8 ms before, the
//   process's processor time unchanged (84.9-89.4 against 81.6-88.5 ms).
// - decoding the login window's pictures, about 7 ms; reading the skin's index file twice
//   per picture, about 2 ms;
// - the search of /proc for a running update assistant, about 3.5 ms on a machine with 290
//   processes; the first keyed open of login.db, about 3 ms.
//
// With the browser control in a module of its own, loaded when the message manager first
// shows a page (Release, offscreen, 8 shared cores at load 12-17, three runs of 7 each, in the
// same minute as the same program linked with Qt WebEngine again): 60.6-75.7 ms against
// 14.5-17.9 ms, 3.4-5.2 times (linked: 79.5-98.7 ms against 14.3-17.5 ms, 5.1-5.7 times); 86
// libraries mapped at the first paint against 122, Qt WebEngine not among them; processor time
// by the first paint 74-84 ms against 111-121 ms. Still on the path (perf over six starts):
// the saved sign-ins' key derivation on its worker (libcrypto and the SHA-1 compression, about
// half of the client's samples), fontconfig's parse on its worker (expat, 15 %), and the login
// pictures' decoding (zlib, libpng and the GIF reader, 19 %) on the window's thread. Reading
// a picture's place in the pack from one reading of the skin index instead of two: the
// window's thread 39.5-42.1 ms against 43.3-45.4 ms of processor time (three runs of 7 each,
// load 14, after the merge of the quick GIF reader; wall 3.4-4.9 against 3.7-3.9 times).
//
// The window's thread, by processor samples over twelve to twenty starts (perf, the main
// thread only), before: the dynamic loader about a third; the search of /proc for a running
// update assistant 7.7 % (Qt's sorted directory listing and link reading); the login window's
// pictures 12 % plus its combo list's 3.6 %; the first keyed open of login.db 5.3 % (most of
// it the crypto library's first look-ups of its algorithms and reading its configuration);
// the first paint 9 %. Now the search reads the directory plainly with one readlink per
// entry (4-5.6 %, the rest is the kernel's), the pictures are decoded on a worker started
// once the skin is known (the window shares its decodings), the key worker looks up the
// engine's algorithms first (the open 2.4-4.2 %), and a settings file read again unchanged is
// not parsed again. Three interleaved runs of 7 each against the same program before the
// change, load 35-46 (Release): the window's thread 35.6-41.5 ms of processor time against
// 44.7-53.1 ms; the process 60.6-70.2 against 59.8-72.4 ms; wall 3.4-5.1 times the empty
// window against 2.3-5.7 (the wall time is mostly waiting for a processor at that load).
//
// The libraries the login window does not use, each preloaded into the empty window (medians of 15,
// load 6): the sound libraries (libcanberra, PulseAudio and their codecs) +2.3 ms of processor, Qt
// Network (with Kerberos and the proxy library) +1.7, SQLCipher and libcrypto +1.3 (the login
// window opens login.db), QtKeychain, opencore-amrnb, libqrencode and the screen-saver extension
// each within 0.3 of nothing. With the sound players in a module of their own (pqsound.so, loaded
// at the first sound) and the instance channel on plain local sockets (taken before the
// window-thread change above was merged; load 27, two runs of 21 each beside the program before,
// same minute): 60 libraries mapped at the first paint against 86; processor time by the first
// paint 55.1-57.7 ms against 60.7-62.2 ms (the window's thread 39.3-41.1 against 44.4-45.3); the
// wall times moved with the load more than with the change (3.3-5.5 against 4.0-5.0 times the empty
// window).
//
// The window thread's timeline (the marks, medians of 20 starts, Release, load 24): the first
// line edit's text layout took 15.6 ms (11.7 of processor) because the window read the font
// configuration a second time beside the worker still reading it (fontconfig does not share a
// read under way; the worker, started with the start's checks, had had 8 ms). Now the reader
// starts at the top of main() and the window waits for it before its first text: that step
// takes 4.2 ms (3.4 of processor), the window's thread 26.8 ms of processor by the first paint
// against 35.6, the process 52.9 against 68.6. Pictures held in memory are decoded by the
// reader their first bytes name (Qt otherwise loads every image plugin to ask each); the QR
// symbol's encoder, the voice clips' decoder and the screen-saver extension are loaded at their
// first use: 56 libraries mapped at the first paint against 59 (the five not needed, preloaded
// into the empty window: +1.0 ms of processor, +1.2 ms of wall, medians of 21 at load 12). The
// key is derived from the end of the switches (its file and pass phrase), the engine's ciphers
// looked up from main(). Three runs of 7 beside the build before (Release, load 11-13): processor
// time by the first paint 63.8-64.4 ms against 69.1-75.1 (the window's thread 26.1-33.7 against
// 32.2-35.6); wall 2.34-4.16 times the empty window against 2.35-3.41 (the wall moved with the
// load). What remains, by the timeline: the dynamic loader and the libraries' relocation before
// main() (13-15 ms of processor against 8-10 for the empty window; libsqlcipher and libcrypto,
// needed by the first keyed open, cost +1.9 ms preloaded into the empty window), the wait for
// the font configuration (5-8 ms at load 11-24: fontconfig's parse, about 5.5 ms of processor,
// started at main()), the first paint's image blending on Qt's own worker threads (the first
// use starts them; 3 ms of waiting at load 12), and the login window's own set-up (controls
// 3.3 ms, pictures 1.5, avatar 1.6 of processor). fontconfig's start alone takes 6.9-7.6 ms
// of processor here; in the program it ends 12 ms after main(), slowed by the one memory pool
// all threads share (main() asks the allocator for one, for the sign-in's memory): the same
// program with a pool per thread, in the same runs (15, load 15), waited 1.3 ms for it instead
// of 4.6 and painted at 34.2 ms instead of 38.2 (2.30 against 2.57 times the empty window).
// Left as it is: the single pool serves the sign-in's peak memory.
//
// The bound (the least login window, see startup_bound_window): its path is the key of
// login.db, which the first paint needs (it shows the last account, or in the QR code form
// decides from it whether to sign in at once): the engine's start (2-3.5 ms of processor) and
// the derivation, 64,000 iterations of two HMAC-SHA1 chains, 8.1 ms on one processor here
// (OpenSSL's SHA-1 compression with the processor's SHA instructions; a two-chain version with
// the instructions directly measured 8.4 ms, and the two chains on two threads 6.9 ms for 60 %
// more processor time). The bound took 1.9-3.6 times the empty window in the runs above, and
// the login window 1.15-1.44 times the bound.
//
// The window's own path, measured against builds that differ by one change each, every build
// started as the other client beside one fixed build in the same runs (the first client of a run is
// about 5 % slower than the last, so builds are compared only in the other client's place; Release,
// ten runs of 7 per build, load 2-4): Qt's blending threads, which the avatar's disc and the first
// paint started on the window's thread (one per processor; 2.8-3.7 ms of waiting in the last step),
// started while the start waits for the fonts, and the saved sign-ins' key derived from main()'s
// first line (its file known from the environment and the executable's folder) instead of after the
// switches: 0.948 of the fixed build's time against 1.010 before (the threads alone 0.974, the key
// alone 0.958), 2.55 against 2.60 times the empty window (45.0 ms before, 44.2 after); the whole
// change against the build before, both as the other client in ten runs of 7 each (load 3.6-4.4):
// 40.4 against 43.2 ms, 2.47 against 2.66 times the empty window (the least login window 1.80-2.24
// times). Building the window's elements, pictures and animation and reading the saved sign-ins
// while the font configuration is read (only the two line edits, which lay out text as they are
// made, need the fonts) made it slower: 2.77 against 2.53 times with one memory pool, 2.63 against
// 2.17 with a pool per thread, so it is not done. The one memory pool is the largest lever left:
// the same program with a pool per thread took 39.4 ms against 46.3 (2.17 against 2.53 times). It
// is kept: glibc fixes its pool limit at the first new pool after the limit is set, but pools made
// before stay in use (a thread that ends leaves its pool to the next new thread, and threads beyond
// the limit are handed the existing pools in turn), and once more than eight pools exist a later
// limit is ignored; so a limit set after the first paint would leave the sign-in's receive thread
// in a start thread's pool, which the one pool is there to prevent. What remains on the path: the
// dynamic loader before main() (17 ms here against 11-14 for the empty window), the font
// configuration's read (main() to about 12 ms later, every thread sharing one pool), the key's
// derivation (which the least login window waits for as long), the controls (4 ms, the line edits'
// first text loads the fonts) and the pictures (2 ms).
//
// The database engine and libcrypto loaded at their first call (the key worker's, from main())
// instead of linked, tried and not kept (Release, offscreen, 8 shared cores at load 5-12, runs of
// 21 and 31 beside the build before, same minutes): libraries loaded before main() 53 -> 49, the
// dynamic loader's relocations 15,442 -> 11,547 by symbol and 93,740 -> 75,963 relative; main()
// reached 1.3-2.7 ms sooner. Both libraries, preloaded into the empty window, cost it +1.8 and +2.0
// ms (medians of 31; QtKeychain with Qt D-Bus +0.0 and +0.25, so they stay linked). The first paint
// did not move beyond the noise: the login window minus the build before -2.3 to +3.7 ms over eight
// runs, mean +0.7. The first paint needs both libraries (the key of login.db and its keyed open),
// so they are still loaded before it, now on a worker, and while that worker loads them the
// window's thread waits: Qt's application step took 7.4-8.7 ms instead of 4.9-5.6 (the dynamic
// loader opens one library at a time, and the application loads its platform plugin). Started after
// the application instead, the application step kept its time but the later steps waited as long
// (+0.8 ms mean over six runs); either way the window waited for the key as long or longer, since
// the key worker loads the libraries before it derives. The calls through the loaded entries cost
// the 64,000 iterations of the key derivation 0.15-0.3 ms (9.0 against 9.2 ms, best of 15). What is
// loaded before main() and what the first paint needs are the same work; moving it gains only where
// nothing else on the path waits for it.
//
// Two memory pools instead of one, set at the same place (Release, offscreen, load 3.4, two
// interleaved runs of 9 each): the wait for the font configuration 0.4-1.7 ms against 5.9-6.3, the
// login window 2.37-2.44 times the empty window against 2.56-2.66 (32.2-32.4 ms against 33.2-34.3);
// the 50,000-person sign-in of the real shape peaked at 128-140 MB against 129-133 (signin_bench),
// a pool per thread at 138-150 MB. So main() sets two.
//
// Each later build was started beside the build before in the same runs, the order of the starts
// turned in each run (Release, offscreen, 8 shared cores; loads as given; medians of 25-31 starts
// per run unless said). Two faults of the program's first lines came first, both found as starts
// that never painted: the key's worker, started from main()'s first line, reads login.db's header
// through Qt, and when it used Qt before the window's thread did, Qt took it for the main thread
// ("QApplication was not created in the main() thread"): the login window was made but never
// drawn (2 of 500 starts at load 2; at load 5-8 one in each of three runs of 93 starts of the
// older builds); and the font configuration's reader read the environment (fontconfig's getenv)
// while main() wrote the browser control's settings into it, a crash at the start (2 of 300
// starts with two programs starting at once). main() now uses Qt and writes the environment
// before it starts any thread: 0 of 500 and 0 of 200 starts failed.
// Where the window's thread goes (perf over five starts, the window's thread): the first account
// field's text layout loads Qt's font database, the fallback families (fontconfig's sort) and the
// default font's FreeType face, and setting the field's font loads "宋体" (together about 2 of the
// controls' 3-4 ms); the first decoding through Qt's image readers scans the image plugins (about
// 1.1 ms, at the signing-in animation's frames, or at the avatar when that comes first); the
// first keyed read of login.db 0.9-1.1 ms. The application step's waiting (0.4-4 ms) is the
// window's thread blocked in the kernel on the process's memory-map lock (setlocale's and the
// platform plugin's mmap behind the workers' new memory pools, thread stacks and fontconfig's cache
// maps; kernel stacks of the switches) and, in some starts, on the main memory pool; the same
// program without the font reader took 3.2 ms to the application instead of 6.6 (medians of 11).
// Kept: the skin's colours read once per section of the colour file instead of once per colour
// (26 reads to 3): the resources step 0.9 -> 0.6-0.7 ms of processor (three runs of 31, load 3-6).
// Tried and not kept:
// - the drawn elements, pictures and controls made while the font configuration is read, with
//   two pools (load 1.7-1.9): the window's thread then decodes the skin pack's pictures itself
//   (the worker has not reached them), its pictures step 6.6-6.9 ms of processor, and the login
//   window 48.8-50.0 ms against 45.4-47.7 for the build before (three runs of 31);
// - only the window's own work before that wait (drawn elements, the QR form's pictures, the
//   animation), the pack's pictures and fields after it: at load 1.4 33.4-34.3 ms against
//   33.9-35.4 (four runs of 25), at load 3.5-6 44.6-45.7 against 44.4-46.2 (three runs of 31),
//   at load 2.3-2.8 over the kept changes 41.5-47.5 against 40.9-46.5 (slower in four runs of 31
//   of four): at a low load the fonts are read before the window reaches the wait;
// - the key derived before the ciphers are looked up, or the look-ups on a thread of their own:
//   the key ready 19.1 ms after main() instead of 21.2 (15 starts), the first paint 34.9-35.0
//   against 34.4-35.4: the key is not on the path while the window reads the accounts last;
// - the font reader taking the second memory pool before any other thread allocates (main()
//   waiting for its start): 36.9-37.2 ms against 34.4-35.4; three pools (with the reordered
//   window above): 47.3-49.9 against 45.4-47.7 (the waits on the memory-map lock stay);
// - the animation's frames decoded at its first show: its pictures step 1.9 -> 0.8 ms of
//   processor, but the avatar's step 1.6 -> 2.8 (the image plugins' scan moves there);
// - the image readers warmed on a worker (the default avatar decoded while the window starts):
//   the avatar's step 1.5-1.7 -> 0.8 ms of processor in three runs of 31 (load 5-6), the window's
//   thread 0.1-0.7 ms less, the wall 0.92-1.08 of the build before, and at load 2.3-2.7 41.0-44.6
//   ms against 41.4-43.2 (three runs of 31): no gain shown.
// The whole change against the build before (five runs of 7, load 4-5): 42.1-46.9 ms against
// 43.0-47.8, 2.19-2.50 times the empty window (18.4-20.1 ms) against 2.21-2.45; the least login
// window 1.95-2.10 times. What remains, by the timeline: main() 3-5 ms later than the empty
// window's (the libraries the first paint needs), the application step's waits on the memory-map
// lock, and the window's own 9-10 ms (fonts for its fields, its pictures, the first keyed read,
// the avatar) after the font configuration has been read.
//
// Three works run from the start beside the window's thread and each is needed by the first
// paint: the font configuration's read, the skin pictures' decoding and the saved sign-ins' key.
// Per start (ten starts, Release, offscreen, load 0.5), the fonts were read 9.1-15.4 ms after
// main() and the window painted 22.4-25.3 ms after it whichever came last: where the fonts came
// early, the accounts step waited for the key (to 20.6-21.0 ms) or the pictures step for the
// pictures (5 ms instead of 2). The font reader's thread waits 0.1-2 ms after its creation before
// it first runs (no processor time, no lock: the time to be given an idle processor of this
// virtual machine), and fontconfig's read takes 5.2-5.7 ms of processor when nothing runs beside
// it, 7-10 ms beside the application's start. The key's 64,000 iterations take 15-17 ms of
// processor there, against 8.7 ms in a process of their own and 11.6 ms with three other
// processors kept busy (the processor's SHA-1 steps slow down as more processors run). Tried and
// not kept (each build beside the build
// before in the same runs of 21, load 0.2-0.7):
// - no key derived and no saved sign-in read at all: 42.7 against 43.8 ms, 40.0 against 39.9;
// - a memory pool per thread: 42.1 against 43.7, 41.6 against 39.6;
// - the font configuration read on the window's thread before the application: 54.9 against
//   45.0, 54.5 against 45.2.
// The least login window without the key (its account left blank) paints at 1.67-1.71 times the
// empty window, with it at 2.04-2.12 times: the key alone puts the bound above 2 times, and the
// program without the key stays where it was, its own path (the fields' fonts, the pictures, the
// window's set-up) ending as late.

#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QFile>
#include <QEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchMeasures.h"

namespace {

using BenchMeasures::Median;

// Milliseconds on the monotonic clock, which the children's lines give too.
double MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Milliseconds of processor time (user and system) of the process or of the calling thread,
// measured as the client measures its own.
double ProcessorMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A line as the client prints it at a mark of its start-up or at its first paint.
void PrintTimes(const char* what) {
  std::printf("%s at %.2f ms processor %.1f ms thread %.1f ms\n", what, MonotonicMs(),
              ProcessorMs(RUSAGE_SELF), ProcessorMs(RUSAGE_THREAD));
  std::fflush(stdout);
}

// The empty window of the comparison: prints "painted" at its first paint, with the processor
// time of the process and of its thread as the client prints them, and ends.
class EmptyWindow : public QWidget {
 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Paint && !m_painted) {
      m_painted = true;
      PrintTimes("painted EmptyWindow");
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QWidget::event(event);
  }

 private:
  bool m_painted = false;
};

int RunEmptyWindow(int argc, char** argv) {
  PrintTimes("reached main");
  QApplication application(argc, argv);
  PrintTimes("reached application");
  EmptyWindow window;
  window.resize(309, 587);
  window.show();
  return application.exec();
}

// The shared libraries a running process has mapped, by file name.
QSet<QString> MappedLibraries(qint64 pid) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  QSet<QString> libraries;
  if (!maps.open(QIODevice::ReadOnly)) return libraries;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const qsizetype slash = line.lastIndexOf('/');
    if (slash >= 0 && line.indexOf(".so", slash) > slash)
      libraries.insert(QString::fromUtf8(line.mid(slash + 1)));
  }
  return libraries;
}

// One mark of a child's start: its name ("main", ..., "painted"), the milliseconds from the
// launch, and the processor time of the process and of the window's thread by then.
struct Mark {
  QString name;
  double at = -1, processor = -1, thread = -1;
};

// One start of a child: the time from the launch to its first paint (-1 when it never
// painted), its marks in order, and the libraries it had mapped at its first paint.
struct Start {
  double wall = -1;
  std::vector<Mark> marks;
  QSet<QString> libraries;
  QString painted;  // the paint line
};

QString DataFolder() {
  static const QTemporaryDir data;
  return data.path();
}

// Starts the program and reads its lines until its first paint ("painted ...") or its end.
Start StartOnce(const QString& program, const QStringList& arguments) {
  static const QRegularExpression line(QStringLiteral(
      "^(?:reached (\\S+)|(painted) \\S+)(?: at ([0-9.]+) ms)? processor ([0-9.]+) ms thread "
      "([0-9.]+) ms"));
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("PELQUARDO_REPORT_PAINT", "1");
  environment.insert("XDG_DATA_HOME", DataFolder());
  if (!environment.contains("QT_QPA_PLATFORM")) environment.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  Start start;
  const double launched = MonotonicMs();
  process.start(program, arguments);
  while (start.wall < 0 && process.waitForReadyRead(60000)) {
    while (process.canReadLine()) {
      const QString text = QString::fromUtf8(process.readLine()).trimmed();
      const QRegularExpressionMatch match = line.match(text);
      if (!match.hasMatch()) continue;
      const bool painted = !match.captured(2).isEmpty();
      // A build whose lines carry no time (before the marks had one): the time of reading.
      const double at = match.captured(3).isEmpty() ? MonotonicMs() : match.captured(3).toDouble();
      start.marks.push_back({painted ? QStringLiteral("painted") : match.captured(1),
                             at - launched, match.captured(4).toDouble(),
                             match.captured(5).toDouble()});
      if (painted) {
        start.wall = MonotonicMs() - launched;
        start.painted = text;
        start.libraries = MappedLibraries(process.processId());
        break;
      }
    }
  }
  process.kill();
  process.waitForFinished();
  return start;
}

// The starts of one child over the runs.
struct Starts {
  const char* name;
  std::vector<Start> runs;

  double MedianOf(double Start::*what) const {
    std::vector<double> values;
    for (const Start& start : runs) values.push_back(start.*what);
    return Median(values);
  }
  // The median of a figure of the first paint's mark.
  double PaintMedian(double Mark::*what) const {
    std::vector<double> values;
    for (const Start& start : runs) values.push_back(start.marks.back().*what);
    return Median(values);
  }
  qsizetype Libraries() const { return runs.empty() ? 0 : runs.back().libraries.size(); }

  // The timeline of the window's thread, medians over the runs: each mark's time from the
  // launch, the step's wall time since the mark before it, the window thread's processor time
  // in that step, and the difference, the step's time off the processor (waiting for a worker,
  // a file or a processor). The first step runs from the launch to main(): the dynamic loader
  // and the static initialisers.
  void PrintTimeline() const {
    std::printf("timeline of %s, medians of %zu starts (ms):\n", name, runs.size());
    std::printf("  %-12s %8s %8s %10s %10s\n", "mark", "at", "step", "processor", "waiting");
    const std::vector<Mark>& order = runs.front().marks;
    for (std::size_t i = 0; i < order.size(); ++i) {
      std::vector<double> at, step, processor, waiting;
      for (const Start& start : runs) {
        if (start.marks.size() != order.size()) continue;  // a start that took another path
        const Mark& mark = start.marks[i];
        const double before = i == 0 ? 0 : start.marks[i - 1].at;
        const double threadBefore = i == 0 ? 0 : start.marks[i - 1].thread;
        at.push_back(mark.at);
        step.push_back(mark.at - before);
        processor.push_back(mark.thread - threadBefore);
        waiting.push_back(mark.at - before - (mark.thread - threadBefore));
      }
      std::printf("  %-12s %8.1f %8.1f %10.1f %10.1f\n", qUtf8Printable(order[i].name),
                  Median(at), Median(step), Median(processor), Median(waiting));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && QByteArray(argv[1]) == "--empty-window") return RunEmptyWindow(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 7);
  const QString self = QString::fromLocal8Bit(argv[0]);
  const QString programFolder = QStringLiteral(PQ_BINARY_DIR "/Pelquardo");
  const QString client = programFolder + QStringLiteral("/Pelquardo");
  const QString bound = QStringLiteral(PQ_BINARY_DIR "/bench/startup_bound_window");
  // Other builds of the client (other commits'), started in the same runs for a before and
  // after taken under the same load.
  std::vector<QString> others;
  for (int i = 2; i < argc; ++i)
    others.push_back(QString::fromLocal8Bit(argv[i]));

  Starts empty{"the empty window", {}}, least{"the least login window", {}},
      login{"the login window", {}};
  std::vector<QByteArray> otherNames;
  for (std::size_t i = 0; i < others.size(); ++i)
    otherNames.push_back(QByteArray("another build's login window ") +
                         QByteArray::number(qulonglong(i + 1)));
  std::vector<Starts> otherLogins;
  for (const QByteArray& name : otherNames)
    otherLogins.push_back({name.constData(), {}});
  // Each child with how it is started, in the order of the first run.
  struct Child {
    Starts* starts;
    QString program;
    QStringList arguments;
  };
  std::vector<Child> children = {
      {&login, client, {}},
      {&empty, self, {"--empty-window"}},
      {&least, bound, {programFolder, DataFolder() + QStringLiteral("/Pelquardo")}}};
  for (std::size_t i = 0; i < others.size(); ++i)
    children.push_back({&otherLogins[i], others[i], {}});
  std::vector<Starts*> all;
  for (const Child& child : children)
    all.push_back(child.starts);
  for (int i = 0; i < runs; ++i) {
    // Interleaved, so that all see the same load. The client runs first in the first run: it
    // seeds login.db in the data folder, which the least window reads.
    for (std::size_t k = 0; k < children.size(); ++k) {
      const Child& child = children[(k + i) % children.size()];
      child.starts->runs.push_back(StartOnce(child.program, child.arguments));
      if (child.starts->runs.back().wall < 0) {
        std::fprintf(stderr, "startup_bench: %s did not report its first paint\n",
                     child.starts->name);
        return 1;
      }
    }
  }
  const double emptyMs = empty.MedianOf(&Start::wall), loginMs = login.MedianOf(&Start::wall),
               leastMs = least.MedianOf(&Start::wall);
  std::printf("exec to the first paint, medians of %d runs:\n", runs);
  std::printf("  an empty Qt window:         %8.1f ms\n", emptyMs);
  std::printf("  the least login window:     %8.1f ms, %.2f times the empty window\n", leastMs,
              leastMs / emptyMs);
  std::printf(
      "  the login window:           %8.1f ms, %.2f times the empty window, %.2f times "
      "the least login window\n",
      loginMs, loginMs / emptyMs, loginMs / leastMs);
  for (std::size_t i = 0; i < others.size(); ++i) {
    const double otherMs = otherLogins[i].MedianOf(&Start::wall);
    std::printf(
        "  another build's login %zu:    %8.1f ms, %.2f times the empty window, %.3f of "
        "this build's (%s)\n",
        i + 1, otherMs, otherMs / emptyMs, otherMs / loginMs, qUtf8Printable(others[i]));
  }
  std::printf("aim: the login window within 2 times the empty window: %s\n",
              loginMs <= 2 * emptyMs ? "met" : "MISSED");
  std::printf("the least login window is %.2f of the login window's time (the share of the "
              "bound the program reaches)\n",
              leastMs / loginMs);
  // What the dynamic loader brought in by then: the libraries of the program's modules (the
  // message manager's Qt WebEngine, the sound libraries) and Qt Network must not be among them.
  std::printf("libraries mapped at the first paint: empty window %lld, least login window %lld, "
              "login window %lld\n",
              static_cast<long long>(empty.Libraries()), static_cast<long long>(least.Libraries()),
              static_cast<long long>(login.Libraries()));
  const struct {
    const char* name;
    const char* prefix;
  } unwanted[] = {{"Qt WebEngine", "libQt6WebEngine"},
                  {"libcanberra", "libcanberra"},
                  {"PulseAudio", "libpulse"},
                  {"Qt Network", "libQt6Network"}};
  const QSet<QString>& loginLibraries = login.runs.back().libraries;
  for (const auto& library : unwanted) {
    const bool mapped = std::ranges::any_of(loginLibraries, [&](const QString& file) {
      return file.startsWith(QLatin1String(library.prefix));
    });
    std::printf("  %-13s %s at the login window's first paint\n", library.name,
                mapped ? "MAPPED" : "not mapped");
  }
  // On a loaded machine the wall time is mostly waiting for a processor: the processor time
  // of each by its first paint (the dynamic loader included) moves less.
  std::printf("processor time by the first paint (medians, ms):\n");
  for (const Starts* starts : all) {
    std::printf("  %-30s %6.1f (its window's thread %.1f), %.2f times the empty window\n",
                starts->name, starts->PaintMedian(&Mark::processor),
                starts->PaintMedian(&Mark::thread),
                starts->PaintMedian(&Mark::processor) / empty.PaintMedian(&Mark::processor));
  }
  for (const Starts* starts : all) starts->PrintTimeline();
  return 0;
}
