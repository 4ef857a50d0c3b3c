// End to end: signing in against the stand-in service with a generated organisation (50,000
// people in departments of 50 unless the arguments say otherwise: the first is the number of
// people, the others go to the service's generator as its shape, e.g. `--org-shape real` for
// 3,000 departments up to 12 levels deep, sizes from 1 to 8,000, long Chinese names, e-mail,
// mobile and nickname filled and a fifth of the people in a second department; see
// service/OrgShape.h) until the organisation
// is stored and the contact store built, beside the time the same contact data takes to cross
// the connection alone, both in the same run:
//
// - the reference: one account signs in, asks for the contact list (answer 10, which the
//   service follows with the organisation tree 125) and the presence list (14), and its window
//   only counts the rows that arrive: route query, login, the answers' parts received,
//   reassembled, decoded and posted, nothing stored;
// - the measured run: another account does the same with the contact model behind its window,
//   which writes both answers to the encrypted contact table and rebuilds the store; it ends
//   when the store holds every person and department and no rebuild waits;
// - the whole sign-in: the main window takes over once signed in, as in the program, sends every
//   request of its opening, and the contact model and the contact panes behind it store the
//   organisation and refresh the lists; then the organisation pane is shown, as the user who
//   opens it sees it: hidden until then (the window opens on another tab), it builds its tree
//   when first shown, and the run ends once that tree is built and painted. The aims are judged
//   on this run; the pane's first showing is printed apart too, with the peak memory after
//   it. Then presence changes of people picked at random, each as the
//   service's notice reaches the main window (the contact model, the panes and the presence
//   notices behind it), beside the store's own ApplyPresence of a change (aim: under 1 ms).
// - a re-login: an account signs in with every request the main window sends as it opens, the
//   contact model behind it, then signs in again and sends what the main window sends after a
//   re-login; each runs until the contact list and the presence list are stored, the store is
//   rebuilt and every answer to what it asked has come, and the time, the bytes received, the
//   processor time of all threads, the peak resident memory at its end and the presence lists
//   received of each are printed side by side. Twice: with the generated people's update times
//   a minute apart (as a real organisation's changes spread out), then, another account, with
//   one update time for all (as a bulk import leaves them). Aims of each re-login with nothing
//   changed: one presence list, under 0.3 times the first sign-in's processor time, and the
//   peak not raised above the first sign-in's. SIGNIN_BENCH_RELOGIN_ONLY set runs only these.
// - the exchange alone: the bytes of that first sign-in sent one datagram at a time between two
//   threads of the bench, each acknowledged before the next leaves, as the service sends: the
//   bound the exchange sets on any connection, beside the connection alone.
//
// Each sign-in runs in a process of its own (the bench starts itself with --run), so that its
// peak resident memory is its own. Both times run from the start of the sign-in (the route
// query); the reference is taken before and after the measured run, after a first sign-in
// that is not counted (it warms the service's directory). Aims, on the whole sign-in with the
// main window: under 1.0 s and within 2 times the reference, the process's peak resident memory
// under 200 MB, and a presence change under 1 ms; each is printed with "met" or "MISSED" and the
// program exits 1 when one is missed. Each run also prints the processor time of its window
// thread, its receive thread and the other threads it started, until its end: on a loaded
// machine the wall times wait for the processor, these do not.
//
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
// With SIGNIN_BENCH_WRAPPER set to a program, each sign-in's process is started through it (the
// bench's path and arguments follow), so that a profiler such as heaptrack or perf runs it.
//
// Measured at 50,000 people (Release, 8 shared cores at load 3-8):
// - stored and built 805-1,018 ms against 426-448 ms for the connection alone (ratio
//   1.79-2.30); peak resident 77 MB (the connection alone 54 MB). Before the contact list
//   waited for the tree that follows it, each was written and listed on its own: 1,084-1,533 ms.
// - the whole sign-in with the main window 963-1,129 ms (ratio 2.24-2.52), peak resident
//   128-136 MB; the organisation pane then shows its tree in 100-146 ms, and the peak is
//   152-160 MB. Under the 1.5 s and 200 MB aims, over the 2 times: the window asks for more
//   than the contacts (the contact ids first, as the service expects), so the organisation
//   arrives 70-250 ms later than in the reference, and after it has crossed its encrypted
//   write and read take about 170 and 210 ms. Before, with the contact requests sent after
//   the window built its panels, both lists of the whole organisation filled at sign-in and
//   every record's copy holding all its texts: 1,700-2,150 ms and 233-268 MB. A fresh process
//   pays 12-97 us for every new 4 KB page it touches on this machine.
// - a re-login receives 1,096,482 bytes where the first sign-in's requests receive 8,860,530
//   (a Debug build with the sanitizers: 2.1 s against 6.9 s); it brought the whole
//   organisation again, 9.3 MB, before it asked each table from its newest stored change.
//
// - the real shape (--org-shape real; Release, 3 runs each, 8 shared cores at load 36-47, so
//   the times say little): peak resident with the main window 162-163 MB, and still 162-163 MB
//   once the organisation pane is shown (departments of 50: 109 MB, then 129 MB). Before, each
//   of the seven panes made its own grey copy of the built-in avatars (17 MB) and the rows the
//   receive thread decoded, once freed by the window thread, stayed in the receive thread's own
//   allocator pool: 190 MB, then 222 MB (departments of 50: 135 MB, then 160 MB).
// - processor time, to judge a loaded machine (Release, 3 runs of each shape interleaved, load
//   47-48, wall times 2-7 times those of a quiet machine): the connection alone takes 13-45 ms
//   of the window thread, 201-240 ms of the receive thread and 131-167 ms of the others (the
//   process thread) on the real shape; 8-14, 79-88 and 56-63 ms on departments of 50. With the
//   main window the window thread takes 515-614 ms on the real shape, 387-459 ms of it after the
//   last rows arrived (departments of 50: 386-423, 266-288 ms). After the last rows, on the real
//   shape (a timeline of one run): merging the rows ~10 ms, the 53,000 inserts ~120 ms, the
//   commit ~150 ms (12,000 encrypted pages of 1 KB written to the write-ahead journal, then
//   copied into the file by its checkpoint, ~30 ms of it), reading the table back into the
//   store ~85 ms, the panes' refresh under 1 ms. Before, the window thread spun while it waited
//   (processEvents with a time limit does not wait for events) and took a core: 260-775 ms of
//   it in the connection alone, which did nothing else.
// - the rows written, committed and made into the store's records on a worker with its own
//   connection (ContactTableWrite), the checkpoint after the records are handed over, the
//   texts decoded into strings of their own size (Release, load 37-50, one to three runs of
//   each interleaved with the build before it; wall times say little at that load): the window
//   thread's processor time with the main window 148-215 ms on the real shape (before 513-613),
//   29-86 ms of it after the last rows (before 385-478); the others, the worker now included,
//   436-545 ms (before 154-161, the worker's work then on the window thread); departments of
//   50: 133-170 ms and 28-51 ms (before 405 and 287). Peak resident with the main window:
//   real shape 147 MB (before 163), departments of 50 114 MB (before 110). On the worker, at
//   load 36 (wall): the commit 52-101 ms, the checkpoint 225-247 ms, the records 143-227 ms.
//   Every "others" figure counts the threads that ended too; before this change it counted
//   only those still running.
// - the organisation tree read part by part and written as its rows come, in one transaction
//   committed with its last rows, its records built on a thread of their own meanwhile
//   (ContactTableStream; Release, 3 runs of each shape interleaved with the build before it,
//   8 shared cores at load 5-9): real shape with the main window 867-944 ms (before 909-971),
//   of it after the last rows 181-254 ms (before 330-545); stored and built without the window
//   725-844 ms (before 863-914); peak 140-143 MB (before 139). Departments of 50: 524-533 ms
//   (before 486-562), after the last rows 138-198 ms (before 203-224), peak 120-127 MB (before
//   106: the contact list's rows are kept until the commit, so that a tree cut off leaves them
//   to be written alone, and the records are made while they are held). The other threads take
//   90-200 ms more processor time (the rows and records are made beside the decoding, all
//   threads sharing one allocator pool). After the last rows the writer still has some of its
//   batches of 4,096 rows to write: it writes about as fast as the rows arrive (the inserts and
//   the encrypted pages they spill), then commits (~15 ms) and hands the records over.
// - where the connection alone goes (Release, real shape, 8 shared cores at load 11-20): the
//   service is a process of its own with one thread, and it sends one datagram at a time. It
//   builds both answers (the contact list and the tree, 21.3 MB in 15,000 datagrams) before it
//   sends the first part, 100-130 ms, and with the main window, whose requests it answers one
//   after the other, the first part of the contact list comes 240-270 ms after the first
//   answer. Then each datagram takes ~27 us: the receive thread's turn 12 us from reading it
//   to its acknowledgement sent, of which 11.9 us is the system's sendto (the datagram's
//   delivery and the service's wake-up) and 0.15 us the thread's own work, then 3.5 us of
//   reassembly after it; the service's turn 13 us, 11.4 of it in sendto. Per datagram the
//   receive thread makes one poll, one recvfrom and one sendto and nothing else (strace); its
//   processor time, 190-220 ms, is that of the exchange alone's receiving thread (140-165 ms)
//   and the reassembly. The exchange alone took 295-435 ms; the connection alone 600-1,150 ms.
//   A message of parts is now handed on in the buffer its parts were gathered in, not copied
//   again: peak resident with the main window 128-132 MB (before 139-142), the connection alone
//   75 MB (before 85), stored and built 104-105 MB (before 114-116); departments of 50 102-103
//   MB (before 106), 53-56 MB and 78-79 MB (before 55 and 82-83). A message past 64 KB is
//   then given the largest message's room at once, mapped on its own (its pages taken as they
//   are written), instead of growing by doubling: gathering 6,300 parts of 1,400 bytes took
//   15 ms with a longest single part of 4-5 ms (the copy at 5.8 MB, while the next parts
//   waited), now 7-10 ms with a longest part of 0.1-0.3 ms. The same room from the C library's
//   allocator had raised the peak with the main window to 140-142 MB in two runs of three (each
//   large block freed raises its threshold for mapping); mapped, it stays at 128-129 MB.
//   Both changes, three runs interleaved with the build before them at load 9-12, real shape:
//   with the main window 968-1,076 ms (before 1,061-1,182), the receive thread 218-292 ms of
//   processor time (before 229-324), the connection alone 615-677 ms (before 647-760).
//
// - the re-logins (Release, real shape, pinned to 4 processors of a machine at load 23-31, three
//   runs): before, a re-login received 1,479,909 bytes with update times a minute apart and
//   21,729,065 with one for all (the first sign-in 21,324,641), asked for the presence list
//   twice, took 0.50-0.87 and 1.33-1.78 times the first sign-in's processor time and raised
//   the peak from 113-121 MB to 153-190 and 220-232 MB: the first request after the whole list
//   overlapped its ten minutes, which a bulk import's one time fills, the same domains asked
//   for the presence again, and every answer made the store's records anew beside its own. Now
//   both receive 1,070,934 bytes and one presence list, take 0.16-0.21 times the first sign-in's
//   processor time (152-184 ms against 859-1,050 ms), and leave the peak where the first
//   sign-in left it (in two runs of eight 2.6 and 4.4 MB above it).
//
// - the organisation pane's first showing counted in the whole sign-in, as the user who opens it
//   sees it (Release, departments of 50, pinned to 4 processors, 15 shared cores at load 12-13,
//   three runs): with the main window 609-645 ms against the connection alone 231-297 ms, ratio
//   2.14-2.64: the aim of 2 times is MISSED in every run; the pane's showing, from its show to
//   its tree painted, 49-58 ms of it. Before, the run ended before the pane was shown, at ratios
//   1.84-2.36 in the same hour. The window thread's processor time after the last rows arrived
//   is 111-138 ms (the records handed over, the panes' refresh and the pane's tree of 51,000
//   rows), while the contact table's writer finishes beside it.
// - where the window thread's time after the last rows went (perf at 1,500 Hz with call graphs,
//   departments of 50, one run; the sampling about doubles each figure): the organisation pane's
//   tree ~39 ms (70% of it the record copies attached to 51,000 rows, the rest their inserts), a
//   copy of the contact writer's pages from the journal into the file run by the window thread's
//   own next commit (a personal-settings answer stored meanwhile) ~16 ms, the contact table's
//   newest update time read by a scan of the table ~17 ms, the presence list ~13 ms (5 ms of it an
//   empty mark entry for each of the 50,000 offline people), the store's indexes ~5 ms, the panes'
//   refresh under 1 ms. Now the pane builds the rows below a department when it is first opened
//   (the first showing builds the top-level rows and paints the same picture), the writer's pages
//   are copied by the writer alone after the hand-over, and only marks that exist are cleared; left
//   on the window thread after the last rows: the scan of the newest update time, the presence list
//   and the store's indexes (sampled on the real shape: the scan ~50 ms of ~85, the table's
//   encrypted pages read by a connection of its own; the presence list ~12 ms, the indexes ~5 ms,
//   the pane's top level ~3 ms). Release, pinned to the 4 least busy of 15 shared processors, load
//   11-23, 3 runs each (6 after on departments of 50), the runs before between two sets of runs
//   after, within 15 minutes: departments of 50 with the main window 471-693 ms against the
//   connection alone 270-542 ms, ratio 1.17-2.57 (1.17, 1.24, 1.19, 1.94, 1.47, 2.57: met in 5 of
//   6; before 578-666 ms against 287-310 ms, 1.94-2.15, met in 1 of 3); the pane's first showing
//   2.8-3.8 ms (before 35-67 ms); the window thread's processor time after the last rows 8-57 ms
//   (before 90-124 ms), the rest of that wait the writer's last batches, commit and records on its
//   own thread. Real shape: 803-1,049 ms against 435-608 ms, ratio 1.65-1.85 (before 736-1,155 ms
//   against 523-547 ms, 1.34-2.21, met in 1 of 3); the pane's first showing 4.7-8.1 ms (before
//   49-68 ms); the window thread after the last rows 84-94 ms (before 136-175 ms). Peak resident
//   with the pane shown: 113-126 MB on departments of 50 (before 120-131), 131-137 MB on the real
//   shape (before 141-167). The connection alone varies 2 times between runs at this load, and so
//   does the ratio.
//
//   signin_bench [people] [--org-shape plain|real] [--org-departments N] [--org-depth N]
//                [--org-largest N] [--org-cjk-names 0|1] [--org-filled 0|1]
//                [--org-second-department PERCENT]

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "AllocatorArenas.h"
#include "AppPaths.h"
#include "BenchExchange.h"
#include "BenchMeasures.h"
#include "BenchSignIn.h"
#include "ChatWindowsForMainWindow.h"
#include "Clock.h"
#include "ConnectionMessages.h"
#include "ContactModel.h"
#include "ContactRequests.h"
#include "KivDlg.h"
#include "MainWindowEvents.h"
#include "MessagePacket.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RecordingConnectionCalls.h"
#include "ReloginRequests.h"
#include "SignInRequests.h"
#include "SkinFiles.h"
#include "Sqlite.h"
#include "StandinProcess.h"
#include "SyncSince.h"
#include "UserFolders.h"
#include "WalCheckpoint.h"
#include "Wnd.h"
#include "contactviews/bridges/MainWindowContacts.h"

namespace {

using BenchMeasures::Ms;
using BenchSignIn::Account;
using BenchSignIn::ThreadTimes;
using BenchSignIn::TimedSignIn;

constexpr int kTimeoutMs = 120000;

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM"); -1 when absent.
double StatusMb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray prefix = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(prefix))
      return line.mid(prefix.size()).trimmed().split(' ')[0].toDouble() / 1024;
  }
  return -1;
}

// What a run without the main window asks for once signed in: what the main window asks first.
void RequestContacts() {
  RequestContactList(0);
  RequestPresenceList();
}

// The reference: the rows are counted and dropped.
double ConnectionAlone(const QString& account, int people, int departments, ThreadTimes& times) {
  std::size_t listRows = 0;
  std::size_t treeRows = 0;
  bool listDone = false;
  bool presence = false;
  const auto handler = [&](UINT message, WPARAM, LPARAM lParam) {
    if (message == kMsgContactRows) {
      if (const auto rows = kMsgContactRows.Take(lParam)) listRows += rows->size();
    } else if (message == kMsgOrganisationRows) {
      if (const auto rows = kMsgOrganisationRows.Take(lParam)) treeRows += rows->size();
    } else if (message == kMsgPresenceList) {
      presence = kMsgPresenceList.Take(lParam) != nullptr;
    } else if (message == kMsgContactListDone) {
      listDone = true;
    } else {
      return false;
    }
    return true;
  };
  return TimedSignIn(
      account, {.handler = handler,
                .signedIn = RequestContacts,
                .done =
                    [&] {
                      return listDone && presence && listRows >= static_cast<std::size_t>(people) &&
                             treeRows >= static_cast<std::size_t>(people + departments);
                    },
                .threadTimes = &times});
}

// The measured run: the contact model stores the rows and builds the store (through the main
// window's routes).
double StoredAndBuilt(const QString& account, int people, int departments, ThreadTimes& times) {
  CContactModel model;
  bool presence = false;
  const auto handler = [&](UINT message, WPARAM, LPARAM) {
    if (message == kMsgPresenceList) presence = true;
    return false;
  };
  return TimedSignIn(account, {.handler = handler,
                               .signedIn = RequestContacts,
                               .done =
                                   [&] {
                                     return presence && model.Store().PersonCount() == people &&
                                            static_cast<int>(model.Store().Departments().size()) ==
                                                departments &&
                                            !model.Sync().RebuildPending();
                                   },
                               .threadTimes = &times});
}

// What the window's run measures after its sign-in.
struct WindowFigures {
  double signInPeakMb = -1;        // the peak resident memory at the end of the sign-in
  double organisationShowMs = -1;  // the organisation pane's first showing of its tree
  double presenceNoticeMs = -1;    // a presence change through the main window (median)
  double presenceStoreMs = -1;     // the store's own ApplyPresence of such a change (median)
  // From the arrival of the last contact or organisation rows at the contact model until the
  // end of the sign-in: the wall time, and the window thread's processor time in it.
  double afterRowsMs = -1;
  double afterRowsCpuMs = -1;
};

// Presence changes of people picked at random, each once as the service's notice reaches the
// main window (the contact model, the contact panes and the presence notices behind it) and
// once through the store's own ApplyPresence: the median milliseconds of each.
void MeasurePresenceChanges(CContactStore& store, WindowFigures& figures) {
  constexpr int kChanges = 201;
  const std::vector<ContactInfo>& people = store.PersonsInTableOrder();
  std::mt19937 random(5);
  std::vector<double> notices;
  std::vector<double> direct;
  for (int i = 0; i < kChanges; ++i) {
    const std::int32_t id = people[random() % people.size()].m_nId;
    // Online and away in turn, so that every change changes something.
    const std::int32_t state = i % 2 ? 2 : 1;
    auto record = std::make_unique<PresenceRecord>();
    record->contactId = static_cast<std::uint32_t>(id);
    record->presence = static_cast<std::uint32_t>(state);
    QElapsedTimer timer;
    timer.start();
    PostMessage(GetMainWindowHandle(), kMsgPresenceChanged, 0, std::move(record));
    QCoreApplication::sendPostedEvents();
    notices.push_back(Ms(timer));
    const ContactInfo* person = store.FindCached(id);
    if (person == nullptr || person->m_nState != state) {
      std::fprintf(stderr, "a presence notice did not reach the store\n");
      return;
    }
    timer.restart();
    store.ApplyPresence(id, 3 - state, 0);
    direct.push_back(Ms(timer));
  }
  figures.presenceNoticeMs = BenchMeasures::Median(std::move(notices));
  figures.presenceStoreMs = BenchMeasures::Median(std::move(direct));
}

// With the main window: it takes over once signed in, as in the program, and sends every
// request of its opening; the contact model, the contact panes and the incoming events behind
// it, wired as the program wires them, store the organisation and list it. Done when the store
// holds everybody and the organisation pane lists the organisation; then the organisation pane
// is shown and presence changes are timed.
double WithMainWindow(const QString& account, int people, int departments, WindowFigures& figures,
                      ThreadTimes& times) {
  ChatWindowsForMainWindow chatWindows;
  MainWindowContacts contacts;
  MainWindowEvents events(contacts);
  CContactModel& model = contacts.Model();
  std::unique_ptr<CKivDlg> window;
  // The rows are noted once the window took them (the contact model holds more rows waiting
  // to be written than at the last look); their write waits at least for the next turn.
  std::size_t waitingRows = 0;
  QElapsedTimer sinceRows;
  QElapsedTimer shownAt;  // from the organisation pane shown until its tree is painted
  std::int64_t cpuAtRows = 0;
  return TimedSignIn(
      account,
      {.handler = [](UINT, WPARAM, LPARAM) { return false; },
       .signedIn =
           [&] {
             window = std::make_unique<CKivDlg>();
             window->Create();
           },
       .done =
           [&] {
             if (const std::size_t rows = model.Sync().StagedRowCount(); rows > waitingRows) {
               sinceRows.start();
               cpuAtRows = ThreadCpuNs();
               waitingRows = rows;
             }
             if (!window || model.Store().PersonCount() != people ||
                 static_cast<int>(model.Store().Departments().size()) != departments ||
                 model.Sync().RebuildPending())
               return false;
             // Then the user opens the organisation pane: it builds its tree when first
             // shown and paints it; the sign-in ends with that first showing.
             CUserListDlg* organisation = contacts.Panes().Pane(0);
             if (!organisation) return false;
             if (!shownAt.isValid()) {
               shownAt.start();
               organisation->show();
             }
             if (organisation->List().GetRootItem() == HTREEITEM{}) return false;
             organisation->List().viewport()->repaint();
             figures.organisationShowMs = Ms(shownAt);
             return true;
           },
       .close =
           [&] {
             if (sinceRows.isValid()) {
               figures.afterRowsMs = Ms(sinceRows);
               figures.afterRowsCpuMs = static_cast<double>(ThreadCpuNs() - cpuAtRows) / 1e6;
             }
             figures.signInPeakMb = StatusMb("VmHWM");
             MeasurePresenceChanges(model.Store(), figures);
             window.reset();
           },
       .threadTimes = &times});
}

// A first sign-in with the requests the main window sends as it opens, then a re-login with
// those it sends after one, the contact model behind both: each ends when its contact list and
// presence list are stored, the store is rebuilt with the whole organisation, and every answer
// to what it asked meanwhile has come (a last request 63 is sent then, whose answer follows
// every answer asked for before it: a presence list asked for twice is counted twice). The
// milliseconds, bytes received, processor time of every thread, the peak resident memory at
// its end and the presence lists received of each.
struct SignInCost {
  double ms = -1;
  std::uint64_t bytes = 0;
  double cpuMs = -1;
  double peakMb = -1;
  int presenceLists = 0;
  ThreadTimes threads;  // cpuMs by thread
};
std::pair<SignInCost, SignInCost> FirstSignInAndRelogin(const QString& account, int people,
                                                        int departments) {
  CContactModel model;
  bool listDone = false;
  int presenceLists = 0;
  int answeredSignals = 0;
  // The signal (63 -> 64) the last request is answered with: the sign-in's requests and the
  // re-login's hold one 63 each, the run's last request is the second.
  constexpr int kSignalsAtTheEnd = 2;
  bool lastAsked = false;
  // The model takes every record through the main window's routes; the run only notes them.
  const auto handler = [&](UINT message, WPARAM wParam, LPARAM) {
    if (message == kMsgPresenceList) ++presenceLists;
    if (message == kMsgContactListDone) listDone = true;
    if (message == kMsgServerNotice && wParam == kNoticeSignal) ++answeredSignals;
    return false;
  };
  const auto done = [&] {
    if (!lastAsked) {
      lastAsked = presenceLists > 0 && listDone && model.Store().PersonCount() == people &&
                  static_cast<int>(model.Store().Departments().size()) == departments &&
                  !model.Sync().RebuildPending();
      if (lastAsked) RequestCmd63();
    }
    return lastAsked && answeredSignals >= kSignalsAtTheEnd && !model.Sync().RebuildPending();
  };
  const auto cost = [](SignInCost& sign, const ThreadTimes& times, int lists) {
    sign.cpuMs = times.uiMs + times.receiveMs + times.othersMs;
    sign.threads = times;
    sign.peakMb = StatusMb("VmHWM");
    sign.presenceLists = lists;
  };
  SignInCost first;
  ThreadTimes firstTimes;
  first.ms = TimedSignIn(account, {.handler = handler,
                                   .signedIn =
                                       [] {
                                         SendContactSignInRequests();
                                         SendSignInRequests();
                                       },
                                   .done = done,
                                   .receivedBytes = &first.bytes,
                                   .threadTimes = &firstTimes});
  // The first sign-in's write copies its journal into the file after the store took its
  // records: the re-login starts once that copy has ended, as it would long after it.
  {
    CSqlite main;
    if (main.OpenOwnConnection(UserFolders::MainDbPath()) != 0 ||
        CheckpointWal(main.Handle()) != SQLITE_OK)
      std::fprintf(stderr, "the first sign-in's journal could not be copied\n");
  }
  cost(first, firstTimes, presenceLists);
  presenceLists = 0;
  answeredSignals = 0;
  listDone = false;
  lastAsked = false;
  SignInCost relogin;
  ThreadTimes reloginTimes;
  RecordingConnectionCalls calls;
  relogin.ms =
      TimedSignIn(account, {.handler = handler,
                            .signedIn = [&] { SendReloginRequests(ReadSyncSince(), calls); },
                            .done = done,
                            .receivedBytes = &relogin.bytes,
                            .threadTimes = &reloginTimes});
  cost(relogin, reloginTimes, presenceLists);
  return {first, relogin};
}

// One sign-in in this process (a child of the bench): prints its milliseconds, its peak
// resident MB, and for the window's run the figures after it.
int RunOne(const QString& kind, const QString& account, int people, int departments,
           const QString& folder) {
  AppPaths::SetDataFolder(folder);
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  LoadProxySettings();
  double ms = -1;
  WindowFigures window;
  ThreadTimes times;
  if (kind == QStringLiteral("measured")) {
    ms = StoredAndBuilt(account, people, departments, times);
  } else if (kind == QStringLiteral("relogin")) {
    const auto [first, relogin] = FirstSignInAndRelogin(account, people, departments);
    for (const SignInCost& sign : {first, relogin}) {
      std::printf("%.1f %llu %.1f %.1f %d %.1f %.1f %.1f ", sign.ms,
                  static_cast<unsigned long long>(sign.bytes), sign.cpuMs, sign.peakMb,
                  sign.presenceLists, sign.threads.uiMs, sign.threads.receiveMs,
                  sign.threads.othersMs);
    }
    std::printf("\n");
    return first.ms < 0 || relogin.ms < 0 ? 2 : 0;
  } else if (kind == QStringLiteral("window")) {
    SetSkinFolder(QStringLiteral("default"));
    LoadSkinColors();
    ms = WithMainWindow(account, people, departments, window, times);
  } else {
    ms = ConnectionAlone(account, people, departments, times);
  }
  // The whole run's peak, or the window's at the end of its sign-in.
  const double peakMb = window.signInPeakMb < 0 ? StatusMb("VmHWM") : window.signInPeakMb;
  std::printf("%.1f %.1f %.1f %.1f %.4f %.4f %.1f %.1f %.1f %.1f %.1f\n", ms, peakMb,
              window.organisationShowMs, StatusMb("VmHWM"), window.presenceNoticeMs,
              window.presenceStoreMs, times.uiMs, times.receiveMs, times.othersMs,
              window.afterRowsMs, window.afterRowsCpuMs);
  return ms < 0 ? 2 : 0;
}

struct Run {
  double ms = -1;
  double peakMb = -1;
  double organisationShowMs = -1;  // the window's run only
  double finalPeakMb = -1;         // the window's: once the organisation pane was shown
  double presenceNoticeMs = -1;    // the window's: a presence change through the main window
  double presenceStoreMs = -1;     // the window's: the store's own ApplyPresence
  ThreadTimes threads;             // processor time until the end of the sign-in
  double afterRowsMs = -1;         // the window's: from the last rows' arrival to the end
  double afterRowsCpuMs = -1;      // the window thread's processor time in it
};

// The organisation the service serves: its people and departments.
struct OrganisationSize {
  int people = 0;
  int departments = 0;
};

// Runs one kind of sign-in in a fresh process: the words it printed, none when it failed.
QList<QByteArray> ChildWords(const char* kind, int account, OrganisationSize size,
                             const QString& folder) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList arguments{
      QStringLiteral("--run"),      QString::fromLatin1(kind),         Account(account),
      QString::number(size.people), QString::number(size.departments), folder};
  // A profiler may run each sign-in: SIGNIN_BENCH_WRAPPER names a program that is given the
  // bench's own path and these arguments (e.g. a script that runs them under heaptrack).
  QString program = QCoreApplication::applicationFilePath();
  const QString wrapper = qEnvironmentVariable("SIGNIN_BENCH_WRAPPER");
  if (!wrapper.isEmpty()) {
    arguments.prepend(program);
    program = wrapper;
  }
  child.start(program, arguments);
  if (!child.waitForFinished(2 * kTimeoutMs) || child.exitCode() != 0) return {};
  // The last line: a wrapper may print before it.
  return child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
}

// Runs one sign-in in a fresh process, so that its peak memory is its own.
Run RunChild(const char* kind, int account, OrganisationSize size, const QString& folder) {
  Run run;
  const QList<QByteArray> words = ChildWords(kind, account, size, folder);
  if (words.size() == 11) {
    run = {words[0].toDouble(),
           words[1].toDouble(),
           words[2].toDouble(),
           words[3].toDouble(),
           words[4].toDouble(),
           words[5].toDouble(),
           {words[6].toDouble(), words[7].toDouble(), words[8].toDouble()},
           words[9].toDouble(),
           words[10].toDouble()};
  }
  return run;
}

// The processor time of a run's threads.
void PrintThreadTimes(const ThreadTimes& times) {
  std::printf("  processor time: window thread %.1f ms, receive thread %.1f ms, others %.1f ms\n",
              times.uiMs, times.receiveMs, times.othersMs);
}

// Prints an aim with its figure; whether it was met.
bool Aim(const char* what, double figure, double limit, const char* unit) {
  const bool met = figure >= 0 && figure < limit;
  std::printf("aim: %s: %.2f %s (%s)\n", what, figure, unit, met ? "met" : "MISSED");
  return met;
}

// The re-login figures of one child (ChildWords "relogin"): the first sign-in's, then the
// re-login's.
struct ReloginFigures {
  SignInCost first;
  SignInCost relogin;
};
std::optional<ReloginFigures> ReadRelogin(const QList<QByteArray>& words) {
  if (words.size() != 16) return std::nullopt;
  const auto read = [&](int at) {
    return SignInCost{
        words[at].toDouble(),
        words[at + 1].toULongLong(),
        words[at + 2].toDouble(),
        words[at + 3].toDouble(),
        words[at + 4].toInt(),
        {words[at + 5].toDouble(), words[at + 6].toDouble(), words[at + 7].toDouble()}};
  };
  return ReloginFigures{read(0), read(8)};
}

// Prints a re-login beside the first sign-in of its run, with its aims: the requests of the
// re-login sent once each (one presence list), its processor time under 0.3 times the first
// sign-in's, and the peak resident memory not raised above the first sign-in's.
bool PrintRelogin(const char* times, const ReloginFigures& run) {
  std::printf("re-login with %s:\n", times);
  for (const auto& [what, sign] : {std::pair{"first sign-in's requests", run.first},
                                   std::pair{"then a re-login's requests", run.relogin}}) {
    std::printf(
        "  %-26s %8.1f ms, %llu bytes received, processor time %.1f ms, peak resident "
        "%.1f MB, %d presence list(s)\n",
        what, sign.ms, static_cast<unsigned long long>(sign.bytes), sign.cpuMs, sign.peakMb,
        sign.presenceLists);
    std::printf("  ");
    PrintThreadTimes(sign.threads);
  }
  const bool aims[] = {
      Aim("a re-login asks for the presence list once", run.relogin.presenceLists, 2, "lists"),
      Aim("a re-login's processor time under 0.3 times the first sign-in's",
          run.relogin.cpuMs / run.first.cpuMs, 0.3, "times"),
      // Within a tenth of a megabyte: the peak is read in kilobytes.
      Aim("a re-login raises the peak resident memory by nothing",
          run.relogin.peakMb - run.first.peakMb, 0.1, "MB"),
  };
  return std::all_of(std::begin(aims), std::end(aims), [](bool met) { return met; });
}

// Gives every person of the directory the update time: one for all, as a bulk import leaves
// them, or (spread) a minute apart, as a real organisation's changes spread out.
bool SetUpdateTimes(const std::string& directory, bool spread) {
  sqlite3* plain = nullptr;
  const bool set = sqlite3_open(directory.c_str(), &plain) == SQLITE_OK &&
                   sqlite3_exec(plain,
                                spread ? "UPDATE person SET update_time=1600000000+60*id"
                                       : "UPDATE person SET update_time=1600000000",
                                nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(plain);
  if (!set) std::fprintf(stderr, "the organisation's update times could not be set\n");
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  // As the program's main does: its memory is what is measured.
  if (!LimitAllocatorArenas()) std::fprintf(stderr, "the allocator kept a pool per thread\n");
  QApplication app(argc, argv);
  if (argc == 7 && QByteArray(argv[1]) == "--run") {
    return RunOne(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]), std::atoi(argv[4]),
                  std::atoi(argv[5]), QString::fromLocal8Bit(argv[6]));
  }
  OrganisationSize size{argc > 1 ? std::atoi(argv[1]) : 50000, 0};
  if (size.people < 5) {
    std::fprintf(stderr,
                 "usage: signin_bench [people (at least 5)] [the service's --org-* options]\n");
    return 2;
  }
  // The organisation's shape: the service generator's options as given (see
  // service/OrgShape.h), e.g. --org-shape real.
  QStringList shape;
  for (int i = 2; i < argc; ++i)
    shape << QString::fromLocal8Bit(argv[i]);
  if (std::getenv("PQ_TEST_BINARY_DIR") == nullptr) setenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR, 1);
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());

  const std::string directory = data.filePath(QStringLiteral("directory.db")).toStdString();
  QProcess generator;
  generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  generator.start(QString::fromStdString(StandinProcess::ProgramPath()),
                  QStringList{QStringLiteral("--generate-org"), QString::number(size.people),
                              QStringLiteral("--db"), QString::fromStdString(directory)} +
                      shape);
  if (!generator.waitForFinished(kTimeoutMs) || generator.exitCode() != 0) {
    std::fprintf(stderr, "the organisation could not be generated\n");
    return 2;
  }
  // The people changed over the past months, a minute apart, as in a real organisation: a
  // re-login asks from the newest change it stores. The last re-login finds them as a bulk
  // import leaves them, every one with the same update time.
  if (!SetUpdateTimes(directory, true)) return 2;
  sqlite3* plain = nullptr;
  sqlite3_stmt* counted = nullptr;
  if (sqlite3_open(directory.c_str(), &plain) != SQLITE_OK ||
      sqlite3_prepare_v2(plain,
                         "SELECT (SELECT count(*) FROM department), "
                         "(SELECT count(*) FROM person_department)",
                         -1, &counted, nullptr) != SQLITE_OK ||
      sqlite3_step(counted) != SQLITE_ROW) {
    std::fprintf(stderr, "the organisation could not be counted\n");
    sqlite3_finalize(counted);
    sqlite3_close(plain);
    return 2;
  }
  size.departments = sqlite3_column_int(counted, 0);
  const int secondPlaces = sqlite3_column_int(counted, 1);
  sqlite3_finalize(counted);
  sqlite3_close(plain);
  StandinProcess service(directory);
  if (!service.Started()) {
    std::fprintf(stderr, "standin-service did not start\n");
    return 2;
  }
  QDir().mkpath(data.filePath(QStringLiteral("conf")));
  const QString settings = ServerSettingsFile();
  ProfileIni::WriteString(settings, QStringLiteral("kiv"), QStringLiteral("Host"),
                          QStringLiteral("127.0.0.1"));
  ProfileIni::WriteString(settings, QStringLiteral("kiv"), QStringLiteral("Port"),
                          QString::number(service.RoutePort()));
  ProfileIni::WriteString(AppPaths::MapPath(QStringLiteral("fordebug.ini")),
                          QStringLiteral("debug"), QStringLiteral("resetserver"),
                          QStringLiteral("1"));

  // Not counted: a first sign-in, which also warms the service's directory.
  if (RunChild("reference", 4, size, data.path()).ms < 0) {
    std::fprintf(stderr, "the warming sign-in did not finish\n");
    return 2;
  }
  // The re-logins of both shapes of update times, each in a process of its own with an account
  // of its own; SIGNIN_BENCH_RELOGIN_ONLY runs nothing else.
  const auto relogins = [&](const std::optional<ReloginFigures>& spread) {
    if (!spread) std::fprintf(stderr, "the re-login run did not finish\n");
    const std::optional<ReloginFigures> bulk =
        SetUpdateTimes(directory, false) ? ReadRelogin(ChildWords("relogin", 7, size, data.path()))
                                         : std::nullopt;
    if (!bulk) std::fprintf(stderr, "the re-login run with one update time did not finish\n");
    const bool spreadMet = spread && PrintRelogin("update times a minute apart", *spread);
    const bool bulkMet = bulk && PrintRelogin("one update time for all (a bulk import)", *bulk);
    return spreadMet && bulkMet;
  };
  if (qEnvironmentVariableIsSet("SIGNIN_BENCH_RELOGIN_ONLY"))
    return relogins(ReadRelogin(ChildWords("relogin", 6, size, data.path()))) ? 0 : 1;
  const Run first = RunChild("reference", 2, size, data.path());
  const Run measured = RunChild("measured", 1, size, data.path());
  const Run withWindow = RunChild("window", 5, size, data.path());
  const Run second = RunChild("reference", 3, size, data.path());
  const std::optional<ReloginFigures> relogin =
      ReadRelogin(ChildWords("relogin", 6, size, data.path()));
  if (first.ms < 0 || measured.ms < 0 || withWindow.ms < 0 || second.ms < 0) {
    std::fprintf(stderr,
                 "a sign-in did not finish (reference %.0f, measured %.0f, with the main window "
                 "%.0f, %.0f)\n",
                 first.ms, measured.ms, withWindow.ms, second.ms);
    return 2;
  }
  const double reference = (first.ms + second.ms) / 2;
  std::printf("people %d, departments %d, %d people also in a second department (shape: %s)\n",
              size.people, size.departments, secondPlaces,
              shape.isEmpty() ? "departments of 50" : qUtf8Printable(shape.join(QLatin1Char(' '))));
  std::printf("signed in, stored and built: %8.1f ms, peak resident %.1f MB\n", measured.ms,
              measured.peakMb);
  PrintThreadTimes(measured.threads);
  std::printf("with the main window:        %8.1f ms, peak resident %.1f MB\n", withWindow.ms,
              withWindow.peakMb);
  PrintThreadTimes(withWindow.threads);
  if (withWindow.afterRowsMs >= 0) {
    std::printf(
        "  of it after the last rows reached the window: %.1f ms, window thread %.1f ms of "
        "processor time\n",
        withWindow.afterRowsMs, withWindow.afterRowsCpuMs);
  } else {
    // The wait looks between turns of the event loop: when the rows and their write fall in
    // one turn (seen in a Debug build, where the rows arrive while the main window is being
    // made), the arrival is not seen.
    std::printf("  the last rows' arrival was not seen apart from their write\n");
  }
  std::printf(
      "  of it the organisation pane's first showing and paint: %6.1f ms, peak resident "
      "%.1f MB\n",
      withWindow.organisationShowMs, withWindow.finalPeakMb);
  std::printf(
      "a presence change through the main window: %.4f ms (the store's ApplyPresence "
      "%.4f ms)\n",
      withWindow.presenceNoticeMs, withWindow.presenceStoreMs);
  std::printf("connection alone:            %8.1f ms (%.1f, %.1f), peak resident %.1f MB\n",
              reference, first.ms, second.ms, std::max(first.peakMb, second.peakMb));
  PrintThreadTimes(first.threads);
  PrintThreadTimes(second.threads);
  if (relogin) {
    // The bound the exchange sets: the first sign-in's bytes sent one datagram at a time.
    const BenchExchange::Figures exchange =
        BenchExchange::StopAndWait(relogin->first.bytes, kPartHeaderSize + kMaxPartData);
    if (exchange.ms > 0) {
      std::printf(
          "the exchange alone (the first sign-in's %llu bytes in %zu datagrams, each "
          "acknowledged before the next, between two threads): %.1f ms, receiving thread %.1f ms "
          "of processor time; the connection alone takes %.2f times it\n",
          static_cast<unsigned long long>(relogin->first.bytes), exchange.datagrams, exchange.ms,
          exchange.receiverCpuMs, reference / exchange.ms);
    } else {
      std::fprintf(stderr, "the exchange alone could not be measured\n");
    }
  }
  std::printf("ratio %.2f, with the main window %.2f\n", measured.ms / reference,
              withWindow.ms / reference);
  // The aims hold for the whole sign-in, the main window's included.
  const bool aims[] = {
      Aim("with the main window under 1.0 s", withWindow.ms, 1000, "ms"),
      Aim("within 2 times the connection alone", withWindow.ms / reference, 2, "times"),
      Aim("peak resident under 200 MB", withWindow.peakMb, 200, "MB"),
      Aim("a presence change under 1 ms", withWindow.presenceNoticeMs, 1, "ms"),
      relogins(relogin),
  };
  return std::all_of(std::begin(aims), std::end(aims), [](bool met) { return met; }) ? 0 : 1;
}
