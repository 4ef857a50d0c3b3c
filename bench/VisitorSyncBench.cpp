// A customer-service desk that knows 5,000 visitors signs in and synchronises them: the
// sessions it knows (256, none here) answered with the states (257), then the details of
// every visitor named (244 → 245). Two runs against the stand-in service in the same process:
//
// - the reference: a raw session sends 256, receives 257, sends 244 for the ids it named and
//   receives 245; the answers only cross the connection (reassembled, nothing decoded);
// - the measured run: the same exchange with the client's visitor sessions behind it: each
//   answer is decoded by the client's handlers, posted to the main window and applied to the
//   sessions' map, the visitor store (one transaction each), the contact store and the visitor
//   pane (a real pane over the generated skin); the 244 is the one the sessions built. It ends
//   when every visitor is applied.
//
// Then ApplyVisitorNotices for 5,000 notices beside one refill of the visitor pane with the
// same rows. Aims: the measured run within 2 times the reference and under 1 s.
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
//
// The run prints its phases and the processor time of the interface thread (the bench's),
// which a loaded machine does not stretch as it stretches the wall time.
//
// Measured at 5,000 visitors (Release, 8 shared cores, the former and the present code in
// turn): at load 14-17, six runs each, the processor time of the interface thread 90-170 ms
// before, 56-99 ms now (mostly 56-67); synchronised and applied 141-217 ms before, 58-103 ms
// now; the connection alone 12-49 ms before (the smaller of its two runs), 5-7 ms now (ratio
// 9-14). At load 40, three runs each: 87-94 ms of processor time before, 57-61 ms now;
// synchronised and applied 333-614 ms before, 161-296 ms now. ApplyVisitorNotices of the
// 5,000 notices 6-14 ms beside 1-3 ms for one refill of the pane's unchanged rows, as before.
// What went:
// - both ends of the bench's connection waited for delayed acknowledgements (40 ms a time,
//   about half of the exchanges): the stand-in and the raw session now send each packet when
//   written. That was most of the former reference; the exchange itself takes about 6 ms;
// - the statement texts of the visitor rows were parsed again for every row (as long as
//   running them): the names of their parameters are remembered per text;
// - a delete of a picture file that was not there for every WeChat visitor (7 ms): the
//   avatar folder is read once;
// - the pane's first painting (fonts loaded) fell into the run: it is painted before;
// - the bench's waits spun on the event loop (counted as processor time): they sleep until an
//   event comes.
// A second round (Release, load 15-40, three runs of each build in turn): processor time of
// the interface thread 57-65 ms before, 46-55 ms now; the wall time swings between 60 and
// 230 ms on that machine for both. What went:
// - a look-up before every visitor and details row (4 statements for a new visitor with
//   details, 2 now): the insert gives way to a stored row, which the update then writes;
// - the coordinates of app visitors read through the string class (about 4 ms): a plain
//   decimal text is read from the packet's bytes;
// - the pane walked the store's visitors once per group: once for all groups.
// The 2-times aim is not met and cannot be without other writes than the synchronisation
// needs: the bench ends by timing those writes alone on the same store (each state of the
// 257, then each visitor row and details row inserted, prepared statements, two
// transactions): about 20-23 ms of processor time, three to four times the whole exchange and
// 0.39-0.45 of the run's processor time. The rest is the contact records and the pane's 5,000
// new rows (about 17 ms), the details decoded (about 3 ms) and the states' transaction. Under
// 1 s is met.
//
//   visitor_sync_bench [visitors]

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "BenchMeasures.h"
#include "BenchWait.h"
#include "AppPaths.h"
#include "ByteOrder.h"
#include "Clock.h"
#include "CommandDispatch.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "ContactPaneCalls.h"
#include "ContactStore.h"
#include "IncomingMessageHost.h"
#include "MessageRoutes.h"
#include "PostQueue.h"
#include "RawSession.h"
#include "SchemaUpgrade.h"
#include "SendQueue.h"
#include "ServiceTestClient.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "Sqlite.h"
#include "StandinProcess.h"
#include "UserFolders.h"
#include "VisitorRequests.h"
#include "VisitorSessions.h"
#include "Wnd.h"
#include "WndMessageThread.h"
#include "contactviews/panes/ContactPaneHost.h"
#include "contactviews/panes/UserListDlg.h"

namespace {

using BenchMeasures::Ms;

constexpr int kTimeoutMs = 120000;

// The main window of the run: what it is posted goes to the route table.
class RoutedWindow : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (MainWindowRoutes().Deliver(message, wParam, lParam)) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The presenter host the sessions read: no conversation windows.
class QuietHost final : public IncomingMessageHost {
 public:
  ChatWindows* Windows() override { return nullptr; }
  ContactInfo OwnRecord() override { return {}; }
  ContactInfo Contact(std::int32_t) override { return {}; }
  QString NameList(const std::vector<std::int32_t>&) override { return {}; }
  std::optional<std::int32_t> ParentDepartment(std::int32_t) override { return std::nullopt; }
  bool AutoReplyHidden(std::int32_t) override { return false; }
  bool IsPublicGroupMember(std::int32_t) override { return false; }
  void RecordRecentMessage(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t,
                           const QString&) override {}
  void SaveRecentGroup(std::int32_t, std::int32_t, const std::vector<std::int32_t>&) override {}
  void AddRecentGroupMembers(std::int32_t, std::int32_t, const QString&) override {}
  void RemoveRecentGroupMember(std::int32_t, std::int32_t, std::int32_t) override {}
};

// The visitor pane the sessions refill.
class PaneCalls final : public ContactPaneCalls {
 public:
  explicit PaneCalls(CUserListDlg& pane) : m_pane(pane) {}
  void RefreshVisitorList() override {
    ++refills;
    m_pane.RefreshList();
  }
  int refills = 0;

 private:
  CUserListDlg& m_pane;
};

// The ids of a 257 body (after the transaction id and the count), each with time 0.
std::vector<VisitorTimePair> NamedIds(const InboundPacket& states) {
  std::vector<VisitorTimePair> ids;
  const std::uint32_t count = LoadU32BE(states.Body() + 4);
  for (std::uint32_t i = 0; i < count && 8 + 24 * (i + 1) <= states.BodySize(); ++i)
    ids.emplace_back(LoadU32BE(states.Body() + 8 + 24 * i), 0);
  return ids;
}

// The raw exchange alone: milliseconds from the 256 sent to the 245 received.
double ConnectionAlone(std::uint16_t loginPort) {
  RawSession desk(loginPort, "alice@demo.pelquardo");
  if (!desk.SignedIn()) return -1;
  QElapsedTimer timer;
  timer.start();
  desk.Send(CMDG_VISITOR_SESSION_LIST, VisitorPairsBody(1, {}));
  const auto states = desk.Receive(CMDG_VISITOR_STATES, kTimeoutMs);
  if (!states) return -1;
  desk.Send(CMDG_VISITOR_DETAILS_REQUEST, VisitorPairsBody(2, NamedIds(*states)));
  if (!desk.Receive(CMDG_VISITOR_LIST, kTimeoutMs)) return -1;
  return Ms(timer);
}

// The body of the request the client queued last for the command, parts put together.
std::vector<std::uint8_t> QueuedBody(std::uint16_t command) {
  std::vector<std::uint8_t> body;
  for (const PacketBytes& packet : SendQueue.TakeAll()) {
    if (LoadU16BE(packet.data() + 2) != command) continue;
    const std::uint16_t length = LoadU16BE(packet.data() + 14);
    body.insert(body.end(), packet.begin() + 16, packet.begin() + 16 + length);
  }
  return body;
}

// Milliseconds from the 256 sent to each step of the measured run, and the processor time the
// bench's thread (the user-interface thread) used meanwhile.
struct Phases {
  double statesAnswered = -1;
  double detailsAsked = -1;
  double detailsAnswered = -1;
  double detailsDecoded = -1;
  double processorMs = -1;
};

struct Measured {
  Phases phases;
  std::vector<VisitorInfo> applied;  // the visitors as the sessions hold them at the end
  double syncMs = -1;
  double noticesMs = -1;
  double paneMs = -1;
};

Measured Applied(std::uint16_t loginPort, int visitors) {
  Measured result;
  RoutedWindow window;
  CWndMessageThread poster;
  SetMainWindowHandle(window.GetSafeHwnd());
  MainWindowRoutes().ServeWindow(window.GetSafeHwnd());
  poster.Start();
  {
    CContactStore store;
    store.OwnRecord().m_nId = 1001;
    store.OwnRecord().m_nState = 2;
    ContactPaneHost paneHost;
    ContactPaneSetup setup;
    setup.listType = 6;
    CUserListDlg pane(setup, CUserListDlg::Context{&store, &paneHost, false}, nullptr);
    pane.CreatePane();
    pane.resize(280, 600);
    pane.show();
    pane.RefreshList();
    // The pane is painted once before the run, as a signed-in window's is: its first painting
    // loads the fonts, which is no part of the synchronisation.
    pane.grab();
    PaneCalls paneCalls(pane);
    ContactPaneCalls::Register(&paneCalls);
    QuietHost host;
    VisitorOperations operations;
    operations.SetDownload([](std::uint32_t, const QString&, const QString&) {});
    CVisitorSessions::Environment environment;
    environment.visitors = [&operations] { return &operations; };
    environment.queueIncoming = [](std::unique_ptr<ReceivedMessage>) {};
    environment.now = [] { return std::int64_t{1700000000}; };
    CVisitorSessions sessions(host, store, std::move(environment));

    RawSession desk(loginPort, "alice@demo.pelquardo");
    if (desk.SignedIn()) {
      SendQueue.Clear();
      QElapsedTimer timer;
      timer.start();
      const std::int64_t processorStart = ThreadCpuNs();
      Phases& phases = result.phases;
      sessions.SendVisitorSessionList();
      desk.Send(CMDG_VISITOR_SESSION_LIST, QueuedBody(CMDG_VISITOR_SESSION_LIST));
      const auto states = desk.Receive(CMDG_VISITOR_STATES, kTimeoutMs);
      phases.statesAnswered = Ms(timer);
      if (states) DispatchCommand(*states, 1);
      // The states name visitors the map does not hold: the sessions ask for their details.
      const bool asked = WaitUntil([&] { return SendQueue.Size() > 0; }, kTimeoutMs);
      const auto details =
          asked ? QueuedBody(CMDG_VISITOR_DETAILS_REQUEST) : std::vector<std::uint8_t>{};
      phases.detailsAsked = Ms(timer);
      desk.Send(CMDG_VISITOR_DETAILS_REQUEST, details);
      const auto list = desk.Receive(CMDG_VISITOR_LIST, kTimeoutMs);
      phases.detailsAnswered = Ms(timer);
      if (list) DispatchCommand(*list, 1);
      phases.detailsDecoded = Ms(timer);
      const auto allApplied = [&] {
        return static_cast<int>(store.Visitors().size()) == visitors &&
               static_cast<int>(operations.Sessions().size()) == visitors;
      };
      const bool applied = list && WaitUntil(allApplied, kTimeoutMs);
      if (applied) result.syncMs = Ms(timer);
      phases.processorMs = static_cast<double>(ThreadCpuNs() - processorStart) / 1e6;
      SendQueue.Clear();
      for (const auto& [id, session] : operations.Sessions())
        result.applied.push_back(session);

      std::vector<VisitorNotice> notices;
      for (const auto& [id, session] : operations.Sessions())
        notices.push_back({id, CVisitorSessions::kDetailsChanged});
      timer.restart();
      sessions.ApplyVisitorNotices(notices);
      result.noticesMs = Ms(timer);
      SendQueue.Clear();
      timer.restart();
      pane.RefreshList();
      result.paneMs = Ms(timer);
    }
    ContactPaneCalls::Register(nullptr);
  }
  poster.StopAndWait();
  MainWindowRoutes().ServeWindow(HWND{});
  SetMainWindowHandle(HWND{});
  PostQueueClear();
  CSqlite::CloseSharedHandles();
  return result;
}

// The wall and processor milliseconds of the store's required writes.
struct Writes {
  double ms = -1;
  double processorMs = -1;
};

// The writes the synchronisation cannot do without, alone, on the same store: each state of
// the 257 written in one transaction, then each visitor's row and its details row inserted in
// another (what the store holds afterwards), by prepared statements with bound values. The
// tables are emptied and the journal folded back into the file first (not timed), as the
// measured run found them.
Writes RequiredWrites(const std::vector<VisitorInfo>& visitors) {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0) return {};
  for (const char* table : {"visitor", "visitor_weixin_info", "visitor_app_info"}) {
    if (db.Execute(QStringLiteral("DELETE FROM ") + QLatin1String(table)) != 0) return {};
  }
  if (db.Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) != 0) return {};
  QElapsedTimer timer;
  timer.start();
  const std::int64_t processorStart = ThreadCpuNs();
  bool ok = db.Execute(QStringLiteral("BEGIN")) == 0;
  for (const VisitorInfo& v : visitors) {
    ok = ok && db.Execute(QStringLiteral("UPDATE visitor SET state=?, session_state=?, "
                                         "reply_state=?, state_update_time=?, last_staff_if=? "
                                         "WHERE id=?"),
                          {v.state, v.session_state, v.reply_state, v.state_update_time,
                           v.last_staff_if, v.id}) == 0;
  }
  ok = ok && db.Execute(QStringLiteral("COMMIT")) == 0 &&
       db.Execute(QStringLiteral("BEGIN")) == 0;
  for (const VisitorInfo& v : visitors) {
    ok = ok && db.Execute(QStringLiteral("INSERT INTO visitor(id, orgid, type, last_send_time, "
                                         "last_staff_if, last_login_ip, last_login_province, "
                                         "last_login_city, remark, session_state, state, "
                                         "reply_state, state_update_time, update_time) "
                                         "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                          {v.id, v.orgid, v.type, v.last_send_time, v.last_staff_if,
                           v.last_login_ip, v.last_login_province, v.last_login_city, v.remark,
                           v.session_state, v.state, v.reply_state, v.state_update_time,
                           v.update_time}) == 0;
    if (const auto* w = std::get_if<VisitorWeixinInfo>(&v.details)) {
      ok = ok && db.Execute(QStringLiteral("INSERT INTO visitor_weixin_info(id, avatar_url, "
                                           "name, sex, subscribe_time, subscribe_state) "
                                           "VALUES(?,?,?,?,?,?)"),
                            {w->id, w->avatar_url, w->name, w->sex, w->subscribe_time,
                             w->subscribe_state}) == 0;
    } else if (const auto* a = std::get_if<VisitorAppInfo>(&v.details)) {
      ok = ok && db.Execute(QStringLiteral("INSERT INTO visitor_app_info(id, "
                                           "last_login_longitude, last_login_latitude, "
                                           "last_login_address) VALUES(?,?,?,?)"),
                            {a->id, a->last_login_longitude, a->last_login_latitude,
                             a->last_login_address}) == 0;
    }
  }
  ok = ok && db.Execute(QStringLiteral("COMMIT")) == 0;
  Writes writes;
  writes.ms = Ms(timer);
  writes.processorMs = static_cast<double>(ThreadCpuNs() - processorStart) / 1e6;
  db.Close();
  return ok ? writes : Writes{};
}

const char* Verdict(bool met) {
  return met ? "met" : "MISSED";
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int visitors = argc > 1 ? std::atoi(argv[1]) : 5000;
  // The stand-in service of this build folder, unless another is named.
  if (std::getenv("PQ_TEST_BINARY_DIR") == nullptr) setenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR, 1);
  QTemporaryDir folder;
  AppPaths::SetDataFolder(folder.path());
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  SessionPaths::SetAccount(QStringLiteral("alice@demo.pelquardo"));
  if (!UserFolders::Setup() ||
      !UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath())) {
    std::fprintf(stderr, "the user folder could not be laid out\n");
    return 2;
  }
  StandinProcess service(folder.filePath(QStringLiteral("directory.db")).toStdString());
  if (!service.Started()) {
    std::fprintf(stderr, "standin-service did not start\n");
    return 2;
  }
  // The desk's visitors, of the four sources in turn, all assigned to alice.
  for (int i = 0; i < visitors; ++i) {
    const std::string line = "visitor arrive alice@demo.pelquardo " + std::to_string(1 + i % 4) +
                             " v" + std::to_string(i);
    if (HookCommand(service.PhonePort(), line).rfind("ok", 0) != 0) {
      std::fprintf(stderr, "the desk refused visitor %d\n", i);
      return 2;
    }
  }
  const double before = ConnectionAlone(service.LoginPort());
  const Measured measured = Applied(service.LoginPort(), visitors);
  const double after = ConnectionAlone(service.LoginPort());
  const double reference = std::min(before, after);
  std::printf("visitors %d\n", visitors);
  std::printf("connection alone: %.1f ms and %.1f ms\n", before, after);
  std::printf("synchronised and applied: %.1f ms (ratio %.2f)\n", measured.syncMs,
              reference > 0 ? measured.syncMs / reference : 0.0);
  const Phases& phases = measured.phases;
  std::printf("  states answered at %.1f ms, details asked for at %.1f, answered at %.1f, decoded "
              "at %.1f, applied at %.1f; processor time of the interface thread %.1f ms\n",
              phases.statesAnswered, phases.detailsAsked, phases.detailsAnswered,
              phases.detailsDecoded, measured.syncMs, phases.processorMs);
  std::printf("ApplyVisitorNotices of %d notices: %.1f ms; one pane refill of the rows: %.1f ms\n",
              visitors, measured.noticesMs, measured.paneMs);
  const Writes writes = RequiredWrites(measured.applied);
  const double bound = reference + writes.ms;
  std::printf("the store's required writes alone: %.1f ms (processor %.1f ms); with the "
              "connection alone %.1f ms, %.2f times the reference; the run reaches %.2f of that "
              "bound (processor time: the writes are %.2f of the run's)\n",
              writes.ms, writes.processorMs, bound, reference > 0 ? bound / reference : 0.0,
              measured.syncMs > 0 ? bound / measured.syncMs : 0.0,
              measured.phases.processorMs > 0 ? writes.processorMs / measured.phases.processorMs
                                              : 0.0);
  const bool failed = measured.syncMs < 0 || reference < 0 || writes.ms < 0;
  const bool withinTwice = !failed && measured.syncMs <= 2 * reference;
  const bool underOneSecond = !failed && measured.syncMs <= 1000;
  std::printf("aim within 2 times the connection alone: ratio %.2f, %s\n",
              reference > 0 ? measured.syncMs / reference : 0.0, Verdict(withinTwice));
  std::printf("aim under 1 s: %.1f ms, %s\n", measured.syncMs, Verdict(underOneSecond));
  return failed ? 2 : withinTwice && underOneSecond ? 0 : 1;
}
