// A burst of received messages: an account that was away signs in and the service delivers
// the messages it kept for it (209 → 210), one-to-one messages from 500 colleagues in rounds
// (each colleague's first message, then each one's second...), while the conversation with the
// first colleague is open in front, as a user reading one has it.
// At 1,000 and 10,000 messages, against the stand-in service with a generated organisation,
// each figure beside references measured in the same run:
//
// - the connection alone: the account signs in, asks for its kept messages, and its window
//   only counts the received messages posted to it: route query, login, the 210s received,
//   acknowledged, decoded and posted, nothing shown or stored;
// - the measured run: the program's signed-in period as the program wires it (the main window
//   over the contact model and panes, the incoming events and the message box, the conversation
//   windows), which asks for the kept messages as it opens; it ends when every message is in
//   the message box in memory and the files' writer threads have committed every row (the chat
//   log, msgbox.db), which are then counted (nothing may be lost);
// - a probe: another thread posts an event to the user-interface thread every 5 ms; the longest
//   wait from a post to its handling while the burst is presented (from the first received
//   message until the search index has caught up with the last stored), beside the same probe
//   on an idle user-interface thread;
// - plain SQLite: the same rows (singlelog with its indexes and the history search index's
//   triggers, msgboxsingle and msgboxmain) inserted in one transaction per file, and again
//   without the triggers (the search index and the conversation counts, which the program
//   brings up to date after a burst): the least the burst must write before its messages are
//   stored. Beside it, the bound: the connection alone and those rows one after the other;
// - the user-interface thread's processor time over the burst, and the time from the sign-in
//   accepted to the first message (in the measured run the main window asks for the kept
//   messages as it starts to open, after the sign-in's other requests, and handles the first
//   once its opening is done; the connection alone asks at once).
//
// The kept messages are written into the service's directory before it starts (table
// stored_message, as the service keeps what colleagues sent while the account was away).
//
// Aims at the largest size: nothing lost, no wait of the probe over 50 ms, the measured run
// within 2 times the connection alone, each printed with "met" or "MISSED". Each run signs in
// in a process of its own (the bench starts itself with --run). The program exits 1 when an
// aim is missed.
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
//
// Measured (Release, 8 shared cores at load 30-40): at 10,000 the connection alone 0.46-1.1 s,
// stored 4.8-16.3 s (ratio 10.6-32.6), nothing lost, the probe's longest wait 69-148 ms (idle
// 20-89 ms: the machine's), plain SQLite 3.0-6.9 s for the same rows, itself 5-10 times the
// connection; at 1,000 stored 0.77-1.29 s against 0.08-0.26 s.
// Measured in a Debug build with the sanitizers, 8 shared cores at load 2-10: at 10,000
// the connection alone 1.3-1.6 s, stored 12.7 s (burst 11.8 s, ratio about 10: the aim is not
// met), nothing lost, the probe's longest wait 43-63 ms (idle 0.2 ms), plain SQLite 3.3-4.6 s
// for the same rows (already over 2 times the connection in this build); at 1,000 stored
// 2.4 s (burst 1.5 s) against 0.2 s, probe 12 ms. With the queue alone, before the received
// ids were looked up by index on a connection of the receive thread, the stamps stored in the
// slices and the recent list kept in order without a re-sort per message: 21-23 s at 10,000.
// The time goes mostly to the engine (the chat log's insert with its search index about 0.4 ms
// a message, the message box's rows 0.2 ms, the recent list 0.15 ms).
// Since the search index catches up after the burst and the recent list is read by index
// (Release, 8 shared cores at load 36-40, three runs each on disk and in memory, beside the
// same runs of the code before in the same hour): at 10,000 stored 1.57-1.94 s against the
// connection alone 0.44-1.0 s (ratio 2.7-4.3; before 3.8-7.2 s, ratio 9.7-15.3), nothing lost,
// the probe's longest wait 13-23 ms (before 23-113 ms), the search index caught up 1.5-1.9 s
// after the first message, plain SQLite 1.43-1.79 s. The aim of 2 times is still missed: what
// remains is the message box's rows in their savepoints (each page a savepoint touches is
// copied encrypted into its journal), the commits, the chat log's rows and the recent list.
// Since a slice writes its message-box rows together at its end (one savepoint, each conversation's
// row counted up once) and the main and message-box databases write through the write-ahead journal
// (Release, 8 shared cores at load 43-46, six runs; the code before, three runs and one profiled at
// load 36-42): at 10,000 stored 0.96-1.48 s against the connection alone 0.32-0.61 s (ratio
// 2.51-4.21; before 1.56-1.83 s, ratio 3.55-4.73), the burst itself 0.71-1.12 s (before 1.33-1.52
// s), nothing lost, the probe's longest wait 19-29 ms in five runs and 77 ms in one (idle 6-25 ms;
// before 14-20 ms), the search index caught up 0.91-1.29 s after the first message. Profiled, the
// message box's rows took about 0.38 s of the user-interface thread before, 0.13 s after. The aim
// of 2 times is still missed: about 0.3 s of the stored time is the signed-in period's opening (the
// main window, the keyed opens of the user's files, each deriving its key), which the connection
// alone does not do (at 1,000 messages stored 0.37-0.47 s against 0.05-0.08 s, the burst itself
// 23-130 ms); the rest is the chat log's rows, the recent list, the commits and the presenting of
// each message to its hidden window and the pending notices. With synchronous = NORMAL the
// write-ahead journal's checkpoints waited for the disk on the user-interface thread (probe 47-86
// ms, up to 8 waits over 50 ms), so it runs OFF as every other file does.
// With the bound and the processor time printed (Release, 8 shared cores at load 41-51, five runs
// of the bench and about twenty of the measured size): at 10,000 stored 1.01-1.87 s against the
// connection alone 0.29-2.5 s (the reference alone swung that far from run to run; ratios
// 1.07-3.9), nothing lost, the probe's longest wait 19-45 ms and once 73 ms; the burst took
// 0.58-0.80 s of the user-interface thread's processor, and the first message came 0.21-0.46 s
// after the sign-in (the connection alone 0.01-0.05 s): the main window's opening (about 0.1 s of
// processor, half of it the contact panes) and then the sign-in's other requests, which go
// before the kept messages' one packet at a time. The rows alone without the search index (log,
// message id, recent row, message box) take 0.20-0.38 s (with the index 2.0-3.2 s), so the
// connection and those rows one after the other come to 1.1-2.2 times the connection: the
// program's per-message work is about 60-80 us against 20-38 us for the rows (the commits of each
// slice with the pages they encrypt, the recent list's row found then changed, the message box's
// rows, the deferred index's notes, the stamps and the presenting).
// Since the main window sends every sign-in request before it builds its panels and decodes each
// avatar picture once (Release, 8 shared cores at load 36-42, runs of the code before and after
// alternated, three each at 10,000): the first message came 144-209 ms after the sign-in against
// 159-377 ms before (the connection alone 12-52 ms); the stored ratio swung 1.8-6.8 against
// 2.5-4.2 with the load. Step timers in the opening (load 36-50): the panels 87-227 ms, the
// avatars 15-65 ms, the message box's keyed first open 23-28 ms, the rest under 15 ms.
// Since a slice hands its rows to a writer thread per file (DatabaseWriter.h: the log rows,
// the recent rows, the stamps and the message box's rows, committed on the writers' own
// connections while the user-interface thread presents what follows; the measured run ends when
// the writers have committed everything too) (Release, 8 shared cores at load 30-45, five runs,
// beside five runs of the code before in the same half hour): at 10,000 the burst took 157-360 ms
// of the user-interface thread's processor (before 752-1065 ms); the burst itself from the first
// message 592-1436 ms, 1.06-5.1 times the connection alone (before 1119-3787 ms, 2.35-9.7
// times); stored 744-1983 ms against the connection alone 283-805 ms (ratios 1.33-6.4, met in
// one run of five; before 3.05-11.5), nothing lost, the probe's longest wait 22-67 ms (one run
// with 10 waits over 50 ms; before 30-254 ms). The connection alone swung by two and more
// between its two runs of one bench at that load. With the window thread's share this small,
// the burst waits on the writer threads and the arrival, not on presenting; no reader waited
// for a writer during the measured run (counted once). The time from the sign-in to the first
// message (125-553 ms) is the main window's opening, as above.
//
// With a conversation window open (the first colleague's: its window opens in front as soon as
// its partner is known, a few slices into the burst in a new user folder, and shows that
// colleague's messages; the message box keeps all the others; the probe measures from the turn
// after the opening, the user's own step) (Release, pinned to 4 processors, 15 shared cores at
// load 31-36, three runs): at 10,000 stored 511-625 ms against the connection alone 260-663 ms
// (ratios 0.96, 2.36 and 2.00: met in one run of three; three more runs of 10,000 alone at load
// 27-28: 2.18-2.99, the probe 21-28 ms, caught up 0.9-1.1 s), nothing lost (20 of 20 in the window,
// 9,980 in the message box), the probe's longest wait 20-41 ms with no wait over 50 ms (idle
// 3-4 ms), the burst 250-320 ms of the window thread's processor, the search index caught up
// 680-750 ms after the first message. Before the mend of the catch-up, two runs of three never
// caught up: a step of the catch-up that found the main database's writer busy with another
// write (with the window open) waited for a next message; it now has the writer schedule it
// once done.
//
//   incoming_burst_bench [messages ...]      (default 1000 10000)

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppPaths.h"
#include "BenchMeasures.h"
#include "BenchSignIn.h"
#include "BenchWait.h"
#include "BodyBytes.h"
#include "ChatDlg.h"
#include "ChatRequests.h"
#include "ChatWindowsForMainWindow.h"
#include "Clock.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "DatabaseUpdateRecord.h"
#include "KivDlg.h"
#include "MainWindowEvents.h"
#include "MessageBoxStore.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RichEditCtrlEx.h"
#include "SchemaUpgrade.h"
#include "SearchIndexDeferral.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "StandinProcess.h"
#include "UserFolders.h"
#include "contactviews/bridges/MainWindowContacts.h"

namespace {

using BenchMeasures::Ms;
using BenchSignIn::Account;
using BenchSignIn::TimedSignIn;

constexpr int kTimeoutMs = 600000;
constexpr int kPeers = 500;
constexpr int kProbeMs = 5;
// The generated organisation: two receivers (user00001, user00002) and the 500 colleagues
// (ids 1003 to 1502).
constexpr int kPeople = kPeers + 2;
constexpr int kFirstColleague = 1003;

// Another thread posts an event to this object every 5 ms; it keeps the longest wait from a
// post to its handling while it measures.
class UiProbe : public QObject {
 public:
  UiProbe()
      : m_thread([this] {
          while (!m_stop) {
            QCoreApplication::postEvent(this, new Posted(Clock::now()));
            std::this_thread::sleep_for(std::chrono::milliseconds(kProbeMs));
          }
        }) {}
  ~UiProbe() override {
    m_stop = true;
    m_thread.join();
    QCoreApplication::removePostedEvents(this);
  }
  void Measure(bool on) { m_measuring = on; }
  double LongestMs() const { return m_longestMs; }
  int Count() const { return m_count; }
  // Waits of more than 50 ms.
  int Stalls() const { return m_stalls; }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != kType) return QObject::event(event);
    if (m_measuring) {
      const double waited = std::chrono::duration<double, std::milli>(
                                Clock::now() - static_cast<Posted*>(event)->posted)
                                .count();
      m_longestMs = std::max(m_longestMs, waited);
      ++m_count;
      if (waited > 50) ++m_stalls;
    }
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 77);
  struct Posted : QEvent {
    explicit Posted(Clock::time_point at) : QEvent(kType), posted(at) {}
    Clock::time_point posted;
  };
  std::atomic<bool> m_stop{false};
  bool m_measuring = false;
  double m_longestMs = 0;
  int m_count = 0;
  int m_stalls = 0;
  std::thread m_thread;
};

// The messages of the conversation whose window is open: the first colleague's, one a round.
std::size_t ShownMessages(int messages) {
  return static_cast<std::size_t>((messages + kPeers - 1) / kPeers);
}
// The first colleague's messages the conversation's window shows (each names its sender).
std::size_t ShownIn(const CChatDlg& window) {
  return static_cast<std::size_t>(window.History()->document()->toPlainText().count(
      QStringLiteral("来自%1：").arg(kFirstColleague)));
}

// The reference: the received messages are counted and dropped, so are their stamps.
struct Connection {
  double ms = -1;
  double firstMs = -1;  // from the sign-in accepted to the first message received
};
Connection ConnectionAlone(const QString& account, int messages) {
  Connection result;
  int received = 0;
  QElapsedTimer signedIn;
  const auto handler = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgReceivedMessage) {
      if (kMsgReceivedMessage.Take(lParam)) ++received;
      if (result.firstMs < 0 && signedIn.isValid()) result.firstMs = Ms(signedIn);
      return true;
    }
    if (message == kMsgServerNotice && wParam == kNoticeMessageId) {
      (void)kMsgMessageIdNotice.Take(lParam);
      return true;
    }
    return false;
  };
  result.ms = TimedSignIn(account, {.handler = handler,
                                    .signedIn =
                                        [&] {
                                          signedIn.start();
                                          RequestMessagesSince(0);
                                        },
                                    .done = [&] { return received >= messages; },
                                    .timeoutMs = kTimeoutMs});
  return result;
}

std::int64_t CountRows(const QString& path, const QString& sql) {
  CSqlite db;
  if (db.Open(path) != 0 || db.ExecuteQuery(sql) != 0 || db.NextRow() != 0) return -1;
  return db.GetInt64At(0);
}

struct Presented {
  double ms = -1;
  double burstMs = -1;     // from the first received message to the last stored
  double indexedMs = -1;   // from the first received message to the search index caught up
  double burstCpuMs = -1;  // the user-interface thread's processor time over burstMs
  double firstMs = -1;     // from the sign-in accepted to the first message queued
  double probeLongestMs = -1;
  int probes = 0;
  int stalls = 0;
  std::size_t slices = 0;
  // The messages the message box held when the conversation's window opened (its partner known).
  std::int64_t boxedAtOpen = -1;
  std::int64_t logged = -1, boxRows = -1, items = -1, entries = -1;
  std::int64_t shown = -1;  // the entries of the open conversation's window
};

// The measured run: the program's signed-in period presents and keeps the messages.
Presented WithMainWindow(const QString& account, int messages) {
  Presented result;
  ChatWindowsForMainWindow chatWindows;
  MainWindowContacts contacts;
  MainWindowEvents events(contacts);
  CIncomingEvents& incoming = events.Events();
  std::unique_ptr<CKivDlg> window;
  CChatDlg* conversation = nullptr;
  UiProbe probe;
  QElapsedTimer burst;
  QElapsedTimer signedIn;
  std::int64_t burstCpuStart = 0;
  const auto stored = [&] {
    // One conversation is open as the burst comes, as a user reading one has it: its window
    // opens (and is shown in front) as soon as its partner is known, which in a new user folder
    // is a few slices into the burst. The probe measures from the turn after that opening, the
    // user's own step, and the first message, whichever is later.
    bool openedNow = false;
    if (window && !conversation) {
      window->OpenChatWindows().OpenChatWindow(kFirstColleague, false);
      if (const ChatWindowEntry* open =
              window->OpenChatWindows().FindSingleChatWindow(kFirstColleague)) {
        conversation = chatWindows.Window(open->window);
        chatWindows.ShowAndActivate(open->window);
        result.boxedAtOpen = static_cast<std::int64_t>(incoming.Store().Items().size());
        openedNow = true;
      }
    }
    // The first received message queued starts the burst.
    if (!burst.isValid() && (!incoming.Queue().Idle() || incoming.Queue().Slices() > 0)) {
      burst.start();
      burstCpuStart = ThreadCpuNs();
      if (signedIn.isValid()) result.firstMs = Ms(signedIn);
    }
    if (burst.isValid() && conversation && !openedNow) probe.Measure(true);
    // The open conversation's messages are shown in its window; the message box keeps the
    // others, and those too while the window is not in front.
    if (!conversation) return false;
    const std::size_t shown = ShownIn(*conversation);
    return shown >= ShownMessages(messages) &&
           incoming.Store().Items().size() + shown >= static_cast<std::size_t>(messages) &&
           incoming.Queue().Idle() && CSqlite::SharedWritersIdle();
  };
  result.ms = TimedSignIn(
      account,
      {.handler = [](UINT, WPARAM, LPARAM) { return false; },
       .signedIn =
           [&] {
             signedIn.start();
             window = std::make_unique<CKivDlg>();
             window->Create();
           },
       .done = stored,
       .close =
           [&] {
             if (burst.isValid()) {
               result.burstMs = Ms(burst);
               result.burstCpuMs = static_cast<double>(ThreadCpuNs() - burstCpuStart) / 1e6;
             }
             // The search index catches up in slices of its own after the burst (the probe
             // measures them too).
             WaitUntil([] { return WaitingRowCount(QStringLiteral("singlelog")) == 0; },
                       kTimeoutMs);
             if (burst.isValid()) result.indexedMs = Ms(burst);
             probe.Measure(false);
             result.slices = incoming.Queue().Slices();
             result.items = static_cast<std::int64_t>(incoming.Store().Items().size());
             result.entries = static_cast<std::int64_t>(incoming.Store().Entries().size());
             result.shown = static_cast<std::int64_t>(ShownIn(*conversation));
             // The conversation closes before the main window, as the user's last window.
             delete conversation;
             const QString own = QString::number(OwnUserId.load());
             result.logged = CountRows(
                 UserFolders::MainDbPath(),
                 QStringLiteral("select count(*) from singlelog where recver=%1 and sender<>%1")
                     .arg(own));
             result.boxRows = CountRows(UserFolders::MsgboxDbPath(),
                                        QStringLiteral("select count(*) from msgboxsingle"));
             window.reset();
           },
       .timeoutMs = kTimeoutMs});
  result.probeLongestMs = probe.LongestMs();
  result.probes = probe.Count();
  result.stalls = probe.Stalls();
  return result;
}

// The probe with the user-interface thread idle for the time.
double IdleProbe(int ms, int& count) {
  UiProbe probe;
  probe.Measure(true);
  QElapsedTimer timer;
  timer.start();
  WaitUntil([&] { return timer.elapsed() >= ms; }, ms);
  count = probe.Count();
  return probe.LongestMs();
}

// The same rows inserted with plain statements, one transaction per file: per message a row of
// singlelog, its message id in message_sid_recv, its conversation's recent_chat row brought up
// to date (made for the first) and a row of msgboxsingle; one msgboxmain row per colleague. The
// number of rows written is RowsWritten(messages). Without the search
// index, the chat log's triggers do not run (the search index and the conversation counts
// that the program brings up to date after a burst): the least a burst must write before its
// messages are stored.
enum class SearchIndex { Kept, Deferred };
constexpr int RowsWritten(int messages) {
  return 4 * messages + kPeers;
}
double PlainInserts(const QString& account, int messages, SearchIndex index) {
  SessionPaths::SetAccount(account);
  // The tables as the signed-in program has them: their indexes and the history search
  // index's triggers.
  if (!UserFolders::Setup() ||
      !UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()))
    return -1;
  CSqlite main;
  CSqlite box;
  // Opened (and keyed) before the time is taken.
  if (main.Open(UserFolders::MainDbPath()) != 0 || box.Open(UserFolders::MsgboxDbPath()) != 0)
    return -1;
  main.Close();
  box.Close();
  QElapsedTimer timer;
  timer.start();
  {
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) != 0) return -1;
    if (index == SearchIndex::Deferred &&
        sqlite3_db_config(db.Handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) != SQLITE_OK)
      return -1;
    SqlTransaction transaction(db);
    for (int i = 0; i < messages; ++i) {
      const QString text = QStringLiteral("第%1条消息：a message of a usual length").arg(i);
      (void)db.Execute(
          QStringLiteral("INSERT INTO singlelog (sender,recver,chat_type,message_type,"
                         "style,content,logtime) VALUES(?,?,?,?,?,?,?)"),
          {3000 + i % kPeers, 1001, 1, 1, CMessageBoxStore::kPlainStyle, text, 1700000000 + i});
      (void)db.Execute(QStringLiteral("INSERT INTO message_sid_recv (sid,type,msgtype,createid,"
                                      "chatid,update_time) VALUES(?,0,1,0,0,?)"),
                       {900000000 + i, 1700000000 + i});
      (void)db.Execute(QStringLiteral("UPDATE recent_chat SET content=?,last_time=? WHERE type=0 "
                                      "and from_id=? and createid=0 and chatid=0"),
                       {text, 1700000000 + i, 3000 + i % kPeers});
      if (sqlite3_changes(db.Handle()) == 0) {
        (void)db.Execute(QStringLiteral("INSERT INTO recent_chat (type,from_id,createid,chatid,"
                                        "title,content,last_time) VALUES(0,?,0,0,'',?,?)"),
                         {3000 + i % kPeers, text, 1700000000 + i});
      }
    }
    if (!transaction.Commit()) return -1;
  }
  {
    CSqlite db;
    if (db.Open(UserFolders::MsgboxDbPath()) != 0) return -1;
    SqlTransaction transaction(db);
    for (int i = 0; i < kPeers; ++i) {
      (void)db.Execute(QStringLiteral("INSERT INTO msgboxmain (id,type,count,log_from,log_to,"
                                      "subject,logtimestart,logtimeend) VALUES(?,1,?,?,?,?,?,?)"),
                       {i + 1, messages / kPeers, 3000 + i, QStringLiteral("1001"),
                        QStringLiteral("第一条"), 1700000000 + i, 1700000000 + i});
    }
    for (int i = 0; i < messages; ++i) {
      (void)db.Execute(
          QStringLiteral("INSERT INTO msgboxsingle (log_id,log_from,log_to,style,"
                         "content,logtime,type,recvsid) VALUES(?,?,?,?,?,?,1,?)"),
          {i % kPeers + 1, 3000 + i % kPeers, QStringLiteral("1001"), CMessageBoxStore::kPlainStyle,
           QStringLiteral("第%1条消息：a message of a usual length").arg(i), 1700000000 + i,
           900000000 + i});
    }
    if (!transaction.Commit()) return -1;
  }
  const double ms = Ms(timer);
  CloseFeedDatabase();
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  return ms;
}

// One run in this process (a child of the bench), printing its figures on one line.
int RunOne(const QString& kind, const QString& account, int messages, const QString& folder) {
  AppPaths::SetDataFolder(folder);
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  LoadProxySettings();
  if (kind == QStringLiteral("reference")) {
    const Connection c = ConnectionAlone(account, messages);
    std::printf("%.1f %.1f\n", c.ms, c.firstMs);
    return c.ms < 0 ? 2 : 0;
  }
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  const Presented p = WithMainWindow(account, messages);
  std::fprintf(stderr, "the conversation's window opened with %lld messages in the message box\n",
               static_cast<long long>(p.boxedAtOpen));
  std::printf("%.1f %.1f %.1f %d %d %zu %lld %lld %lld %lld %.1f %.1f %.1f %lld\n", p.ms, p.burstMs,
              p.probeLongestMs, p.probes, p.stalls, p.slices, static_cast<long long>(p.logged),
              static_cast<long long>(p.boxRows), static_cast<long long>(p.items),
              static_cast<long long>(p.entries), p.indexedMs, p.burstCpuMs, p.firstMs,
              static_cast<long long>(p.shown));
  return p.ms < 0 ? 2 : 0;
}

// Runs one sign-in in a fresh process with a data folder of its own (its server settings
// copied): the words it printed, none when it failed.
QList<QByteArray> RunChild(const char* kind, int account, int messages, const QString& settings) {
  QTemporaryDir folder;
  QDir().mkpath(folder.filePath(QStringLiteral("conf")));
  QFile::copy(settings, folder.filePath(QStringLiteral("conf/server.ini")));
  ProfileIni::WriteString(folder.filePath(QStringLiteral("fordebug.ini")), QStringLiteral("debug"),
                          QStringLiteral("resetserver"), QStringLiteral("1"));
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--run"), QString::fromLatin1(kind), Account(account),
               QString::number(messages), folder.path()});
  if (!child.waitForFinished(2 * kTimeoutMs) || child.exitCode() != 0) {
    std::fprintf(stderr, "the %s run at %d messages ended with %d\n", kind, messages,
                 child.exitCode());
    return {};
  }
  return child.readAllStandardOutput().trimmed().split(' ');
}

// A one-to-one chat body as a client builds it (an empty font record, no pictures).
std::vector<std::uint8_t> ChatBody(std::uint32_t sender, std::uint32_t receiver,
                                   const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  BodyBytes body;
  body.U32(1).U32(sender).U32(1).U32(receiver).U32(0).U32(80).Zeros(80);
  body.U32(static_cast<std::uint32_t>(utf8.size())).Bytes(AsBytes(utf8)).U32(0);
  return body.Get();
}

// Keeps the messages for the receiver in the service's directory, as the service keeps what
// colleagues sent while the receiver was away (table stored_message, message type 1, the
// sender's body): from the 500 colleagues in rounds, with rising message ids. False when the
// file could not be written.
bool KeepMessages(const std::string& directory, std::uint32_t receiver, int messages) {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  bool written = sqlite3_open(directory.c_str(), &db) == SQLITE_OK &&
                 sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                 sqlite3_prepare_v2(db,
                                    "INSERT INTO stored_message(receiver_id,message_id,"
                                    "message_type,own,time,inner) VALUES(?,?,1,0,?,?)",
                                    -1, &insert, nullptr) == SQLITE_OK;
  const auto now = static_cast<std::uint64_t>(std::time(nullptr));
  for (int i = 0; written && i < messages; ++i) {
    const auto sender = static_cast<std::uint32_t>(kFirstColleague + i % kPeers);
    const std::vector<std::uint8_t> body =
        ChatBody(sender, receiver,
                 QStringLiteral("第%1条消息，来自%2：a message of a usual length")
                     .arg(i / kPeers + 1)
                     .arg(sender));
    sqlite3_bind_int64(insert, 1, receiver);
    sqlite3_bind_int64(
        insert, 2, static_cast<std::int64_t>(((now - 3600) << 20) + (receiver - 1000) * 20000 + i));
    sqlite3_bind_int64(insert, 3, static_cast<std::int64_t>(now - 3600 + i / kPeers));
    sqlite3_bind_blob(insert, 4, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    written = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
  }
  sqlite3_finalize(insert);
  written = written && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 6 && QByteArray(argv[1]) == "--run") {
    return RunOne(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]), std::atoi(argv[4]),
                  QString::fromLocal8Bit(argv[5]));
  }
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty()) sizes = {1000, 10000};
  if (sizes.size() > 2) {
    std::fprintf(stderr, "usage: incoming_burst_bench [messages [messages]]\n");
    return 2;
  }
  if (std::getenv("PQ_TEST_BINARY_DIR") == nullptr) setenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR, 1);
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  const std::string directory = data.filePath(QStringLiteral("directory.db")).toStdString();
  QProcess generator;
  generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  generator.start(QString::fromStdString(StandinProcess::ProgramPath()),
                  {QStringLiteral("--generate-org"), QString::number(kPeople),
                   QStringLiteral("--db"), QString::fromStdString(directory)});
  if (!generator.waitForFinished(kTimeoutMs) || generator.exitCode() != 0) {
    std::fprintf(stderr, "the organisation could not be generated\n");
    return 2;
  }
  {
    // A first start makes the service's tables, the table of kept messages among them.
    StandinProcess first(directory);
    if (!first.Started() || first.Stop() != 0) {
      std::fprintf(stderr, "standin-service did not start\n");
      return 2;
    }
  }
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // user00001 and user00002, ids 1001 and 1002.
    if (!KeepMessages(directory, static_cast<std::uint32_t>(1001 + i), sizes[i])) {
      std::fprintf(stderr, "the kept messages could not be written\n");
      return 2;
    }
  }
  StandinProcess service(directory);
  if (!service.Started()) {
    std::fprintf(stderr, "standin-service did not start\n");
    return 2;
  }
  QDir().mkpath(data.filePath(QStringLiteral("conf")));
  const QString settings = data.filePath(QStringLiteral("conf/server.ini"));
  ProfileIni::WriteString(settings, QStringLiteral("kiv"), QStringLiteral("Host"),
                          QStringLiteral("127.0.0.1"));
  ProfileIni::WriteString(settings, QStringLiteral("kiv"), QStringLiteral("Port"),
                          QString::number(service.RoutePort()));

  int idleProbes = 0;
  const double idleLongest = IdleProbe(2000, idleProbes);
  bool within = true;
  std::printf("%8s | %-23s | %-16s | %-21s | %-22s | %s\n", "messages", "stored ms (connection)",
              "ratio (burst ms)", "probe longest (idle)", "plain SQLite ms (rows)",
              "kept: log, msgbox.db, memory");
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const int messages = sizes[i];
    const int account = static_cast<int>(1 + i);
    const QList<QByteArray> before = RunChild("reference", account, messages, settings);
    const QList<QByteArray> measured = RunChild("measured", account, messages, settings);
    const QList<QByteArray> after = RunChild("reference", account, messages, settings);
    const auto plainRun = [&](SearchIndex index, const char* name) {
      QTemporaryDir plainFolder;
      AppPaths::SetDataFolder(plainFolder.path());
      const double ms = PlainInserts(
          QStringLiteral("%1%2@bench.pelquardo").arg(QLatin1String(name)).arg(messages), messages,
          index);
      AppPaths::SetDataFolder(data.path());
      return ms;
    };
    const double plain = plainRun(SearchIndex::Kept, "plain");
    const double leastRows = plainRun(SearchIndex::Deferred, "least");
    if (before.size() != 2 || after.size() != 2 || measured.size() != 14) {
      std::fprintf(stderr, "a run at %d messages did not finish\n", messages);
      return 2;
    }
    const double reference = std::min(before[0].toDouble(), after[0].toDouble());
    const double stored = measured[0].toDouble();
    const long long logged = measured[6].toLongLong();
    const long long boxRows = measured[7].toLongLong();
    const long long items = measured[8].toLongLong();
    const long long shown = measured[13].toLongLong();
    std::printf(
        "%8d | %9.1f (%5.1f, %5.1f) | %5.2f (%8.1f) | %6.1f ms (%6.1f ms) | %8.1f (%d) | "
        "%lld, %lld, %lld\n",
        messages, stored, before[0].toDouble(), after[0].toDouble(), stored / reference,
        measured[1].toDouble(), measured[2].toDouble(), idleLongest, plain, RowsWritten(messages),
        logged, boxRows, items);
    std::printf(
        "         probes %s, %s over 50 ms; %s slices; %s conversations waiting; "
        "search index caught up %s ms after the first message; the burst took %s ms of the "
        "user-interface thread's processor\n",
        measured[3].constData(), measured[4].constData(), measured[5].constData(),
        measured[9].constData(), measured[10].constData(), measured[11].constData());
    std::printf(
        "         the first message came %s ms after the sign-in was accepted (the connection "
        "alone: %s, %s ms)\n",
        measured[12].constData(), before[1].constData(), after[1].constData());
    // The least the burst can take: the connection, then the rows it must write before its
    // messages count as stored (the search index and the counts follow later), or both at once
    // when the writing kept pace with the arrival.
    const double bound = reference + leastRows;
    std::printf(
        "         plain SQLite without the search index %.1f ms; the connection and those rows "
        "one after the other %.1f ms (%.2f of the connection), at once %.1f ms; the run "
        "reaches %.2f of the former\n",
        leastRows, bound, bound / reference, std::max(reference, leastRows), bound / stored);
    if (i + 1 == sizes.size()) {
      const bool kept = logged == messages && boxRows == items &&
                        shown == static_cast<long long>(ShownMessages(messages)) &&
                        (items == messages || items + shown == messages);
      const bool probed = measured[2].toDouble() <= 50;
      const bool fast = stored <= 2 * reference;
      std::printf(
          "aim at %d, nothing lost (%lld, %lld, %lld of %d; %lld of %zu in the open window): "
          "%s\n",
          messages, logged, boxRows, items, messages, shown, ShownMessages(messages),
          kept ? "met" : "MISSED");
      std::printf("aim at %d, the probe's longest wait %.1f ms of 50: %s\n", messages,
                  measured[2].toDouble(), probed ? "met" : "MISSED");
      std::printf("aim at %d, stored within 2 times the connection: %.2f times: %s\n", messages,
                  stored / reference, fast ? "met" : "MISSED");
      within = kept && probed && fast;
    }
  }
  std::printf("idle probe: %d posts, longest %.1f ms\n", idleProbes, idleLongest);
  return within ? 0 : 1;
}
