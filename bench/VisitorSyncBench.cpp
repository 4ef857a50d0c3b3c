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
// Measured at 5,000 visitors (Release, 8 shared cores at load 33-37): the connection alone
// 48-105 ms, synchronised and applied 199-446 ms (ratio 4.0-8.6: under 1 s, over 2 times). In a
// profile the bench's thread spends about 80 ms of processor time on it (the visitor rows, one
// statement each, about 30 ms); the rest of the wall time is spent elsewhere (the stand-in's
// answers on a loaded machine). The notices of all 5,000 15-27 ms beside 1-23 ms for one pane
// refill. In a Debug build with the sanitizers at load 15-18: the connection alone 270-282 ms,
// synchronised and applied 4,885 ms (ratio 18); the notices 127 ms beside 28 ms for a refill.
// Again in Release at load 37-44, five runs: the connection alone 47-139 ms, synchronised and
// applied 158-575 ms. Its statements take about 60 ms in all (the visitor rows 20 ms, the two
// commits 19 ms), so the cure of the burst of received messages does not apply. One run's
// phases: the states answered at 2.5 ms, the details asked for at 27 ms, the details answered
// at 130 ms (the stand-in), decoded at 162 ms, applied at 492 ms; the processor time of the
// application (details, store, pane) is about 90 ms of that last step in a profile.
//
//   visitor_sync_bench [visitors]

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "BenchMeasures.h"
#include "AppPaths.h"
#include "ByteOrder.h"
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

bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > kTimeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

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

struct Measured {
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
      sessions.SendVisitorSessionList();
      desk.Send(CMDG_VISITOR_SESSION_LIST, QueuedBody(CMDG_VISITOR_SESSION_LIST));
      const auto states = desk.Receive(CMDG_VISITOR_STATES, kTimeoutMs);
      if (states) DispatchCommand(*states, 1);
      // The states name visitors the map does not hold: the sessions ask for their details.
      const bool asked = WaitUntil([&] { return SendQueue.Size() > 0; });
      const auto details =
          asked ? QueuedBody(CMDG_VISITOR_DETAILS_REQUEST) : std::vector<std::uint8_t>{};
      desk.Send(CMDG_VISITOR_DETAILS_REQUEST, details);
      const auto list = desk.Receive(CMDG_VISITOR_LIST, kTimeoutMs);
      if (list) DispatchCommand(*list, 1);
      const bool applied = list && WaitUntil([&] {
                             return static_cast<int>(store.Visitors().size()) == visitors &&
                                    static_cast<int>(operations.Sessions().size()) == visitors;
                           });
      if (applied) result.syncMs = Ms(timer);
      SendQueue.Clear();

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
  std::printf("ApplyVisitorNotices of %d notices: %.1f ms; one pane refill of the rows: %.1f ms\n",
              visitors, measured.noticesMs, measured.paneMs);
  const bool failed = measured.syncMs < 0 || reference < 0;
  const bool over = measured.syncMs > 1000 || measured.syncMs > 2 * reference;
  return failed ? 2 : over ? 1 : 0;
}
