// The transfer tree of a public group's window under a file sent to all its members: 2,000
// members, 200 of them online, the offline-file server known (the offline members go to the
// upload, a stand-in engine records it and starts nothing).
//
// - the tree built: the file sent from the window (its root, six groups, 2,000 receivers);
// - the 200 acceptances (each a move from "等待接收" to "发送中" and the captions of every group);
// - 60 seconds' worth of progress, 10 updates a second for each online receiver (120,000
//   updates), applied as fast as the window takes them, the window's events (its paints)
//   handled after every round of 200, as after every tenth of a second of transfer;
// - then every receiver finished (each a move to "接收成功" and the captions).
// Each progress update and each result is timed on its own, beside updating one row of a plain
// item model (a QStandardItemModel of 2,000 rows in a shown QTreeView) as often in the same run,
// its events handled as often. The window writes the members' results to the file's result row
// at most once a second: the bench waits for that row to count every online member, then times
// one write of it. Aims: an update under 0.5 ms, a result under 2 ms (the 95th percentile); the
// program exits 1 when one is missed and 2 when the tree or the row did not end as they should.
//
// Measured (Debug build with the sanitizers, 8 shared cores at load 8-9): an update median
// 0.011 ms, p95 0.026 ms (the plain model 0.026 / 0.047 ms); an acceptance median 1.71 ms, p95
// 2.27 ms; a finished receiver median 1.57 ms, p95 1.65 ms; one write of the result row 2.9 ms.
// Before: results 115-126 ms (every caption refresh searched the 2,000 member results once per
// receiver and wrote the row for each change), updates 0.08 ms (a receiver was searched among
// its group's children).
//
//   transfer_tree_bench

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "AppPaths.h"
#include "BenchMeasures.h"
#include "BenchWait.h"
#include "ChatDlg.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "ChatWindowsForMainWindow.h"
#include "Communicate.h"
#include "ConnectionValues.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "DataLineStatements.h"
#include "FileResultRecord.h"
#include "GroupWindowCalls.h"
#include "RecordingEngine.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "Sqlite.h"
#include "TransferSize.h"
#include "TransferTree.h"
#include "UserFolders.h"

namespace {

constexpr std::int32_t kOwnId = 1;
constexpr int kMembers = 2000;
constexpr int kOnlineEvery = 10;  // every tenth member is online: 200
constexpr int kRounds = 600;      // 60 s at 10 updates a second
constexpr std::int64_t kFileBytes = 3 * 1024 * 1024;
constexpr std::uint32_t kGroupId = 9001;
constexpr int kAccepted = 2;  // the result that moves a receiver to "发送中"
constexpr double kUpdateAimMs = 0.5;
constexpr double kResultAimMs = 2.0;

bool Online(std::int32_t id) {
  return id % kOnlineEvery == 0;
}

// The members 2 ... 2,001 (every tenth online) and the user.
class BenchPeople : public ContactDirectory, public ContactModelCalls {
 public:
  BenchPeople() {
    for (std::int32_t id = 2; id <= kMembers + 1; ++id) {
      ContactInfo& c = m_people[id];
      c.m_nId = id;
      c.m_nType = 2;
      c.m_strName = QStringLiteral("同事%1").arg(id);
      c.m_nState = Online(id) ? 2 : 0;
    }
    m_own.m_nId = kOwnId;
    m_own.m_nType = 2;
    m_own.m_strName = QStringLiteral("bench");
    m_own.m_nState = 2;
    ContactDirectory::Register(this);
    ContactModelCalls::Register(this);
  }
  ~BenchPeople() override {
    ContactModelCalls::Register(nullptr);
    ContactDirectory::Register(nullptr);
  }
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    const auto found = m_people.find(id);
    if (found != m_people.end()) info = found->second;
  }
  ContactInfo& OwnRecord() override { return m_own; }

 private:
  std::map<std::int32_t, ContactInfo> m_people;
  ContactInfo m_own;
};

PublicGroupInfo BigGroup() {
  PublicGroupInfo group;
  group.sid = kGroupId;
  group.name = QStringLiteral("全体成员");
  group.master = kOwnId;
  QStringList members{QString::number(kOwnId)};
  for (int id = 2; id <= kMembers + 1; ++id)
    members << QString::number(id);
  group.member = members.join(u',');
  return group;
}

std::vector<std::uint32_t> OnlineMembers() {
  std::vector<std::uint32_t> ids;
  for (std::int32_t id = 2; id <= kMembers + 1; ++id)
    if (Online(id)) ids.push_back(static_cast<std::uint32_t>(id));
  return ids;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[at];
}

void Print(const char* what, const std::vector<double>& ms) {
  std::printf("%-44s median %.4f ms, p95 %.4f ms, p99 %.4f ms, max %.3f ms over %zu\n", what,
              Percentile(ms, 0.5), Percentile(ms, 0.95), Percentile(ms, 0.99), Percentile(ms, 1.0),
              ms.size());
}

// Times one call in milliseconds into the list.
void Timed(std::vector<double>& into, const std::function<void()>& call) {
  QElapsedTimer timer;
  timer.start();
  call();
  into.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
}

QString ProgressText(const QString& name, int round) {
  const std::int64_t done = kFileBytes * round / kRounds;
  return QStringLiteral("%1\n(%2_%3%)")
      .arg(name, FormatProgressSize(done, kFileBytes))
      .arg(round * 100 / kRounds);
}

// The same number of updates on one row each of a plain model shown in a tree view.
std::vector<double> PlainModelUpdates(std::vector<double>& eventsMs) {
  QStandardItemModel model;
  for (int row = 0; row < kMembers; ++row)
    model.appendRow(new QStandardItem(QStringLiteral("同事%1").arg(row + 2)));
  QTreeView view;
  view.setModel(&model);
  view.resize(260, 600);
  view.show();
  QApplication::processEvents();
  const std::vector<std::uint32_t> online = OnlineMembers();
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(kRounds) * online.size());
  for (int round = 1; round < kRounds; ++round) {
    for (std::uint32_t id : online) {
      const QModelIndex index = model.index(static_cast<int>(id) - 2, 0);
      const QString text = ProgressText(QStringLiteral("同事%1").arg(id), round);
      Timed(times, [&] { model.setData(index, text); });
    }
    Timed(eventsMs, [] { QApplication::processEvents(); });
  }
  return times;
}

// The members the file's result row counts as having received it; -1 when it cannot be read.
int ReceivedInResultRow() {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT member_succeed FROM file_resultlog")) != 0 ||
      db.NextRow() != 0)
    return -1;
  const QString ids = db.GetTextAt(0);
  return ids.isEmpty() ? 0 : static_cast<int>(ids.count(u',')) + 1;
}

// The row written once more as the window writes it.
void WriteResultRow() {
  FileResultRecord record;
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT multilogatt_id,filelognew_id FROM file_resultlog")) !=
          0 ||
      db.NextRow() != 0)
    return;
  record.multilogatt_id = db.GetIntAt(0);
  record.filelognew_id = db.GetIntAt(1);
  db.Finalize();
  for (std::int32_t id = 2; id <= kMembers + 1; ++id)
    record.members.emplace_back(id, Online(id) ? 1 : 0);
  UpdateFileResult(record);
}

// The receivers under each group of the file: their number by group.
std::vector<int> GroupSizes(CTransferTree* tree, HTREEITEM root) {
  std::vector<int> sizes;
  for (HTREEITEM group : tree->Children(root))
    sizes.push_back(tree->ChildCount(group));
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  SessionPaths::SetAccount(QStringLiteral("bench@demo.pelquardo"));
  if (!UserFolders::Setup() ||
      !UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath())) {
    std::fprintf(stderr, "the user folder could not be laid out\n");
    return 2;
  }
  const QString path = data.filePath(QStringLiteral("季度计划.pdf"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(kFileBytes)) {
      std::fprintf(stderr, "the sent file could not be made\n");
      return 2;
    }
  }
  BenchPeople people;
  RecordingEngine engine;
  // The offline-file server is known: the offline members go to one upload.
  auto main = std::make_shared<CCommunicate>();
  ServerTable servers;
  servers.offlineFile = {0x7F000001, 12002};
  main->SetServers(servers);
  CCommunicate::SetMain(main);
  ChatWindowsForMainWindow windows;
  const HWND handle = GroupWindowCalls::Current().CreateGroupChatDlg(BigGroup());
  CChatDlg* window = windows.Window(handle);
  if (!window || !window->Files().FilePage().TransferTree()) {
    std::fprintf(stderr, "the group window did not open\n");
    return 2;
  }
  QApplication::processEvents();

  QElapsedTimer built;
  built.start();
  windows.SendFilesAndFolders(handle, {path}, {});
  const double buildMs = static_cast<double>(built.nsecsElapsed()) / 1e6;
  QApplication::processEvents();
  SendQueue.Clear();
  CTransferTree* tree = window->Files().FilePage().TransferTree();
  const std::vector<HTREEITEM> roots = tree->Roots();
  if (roots.size() != 1 || !tree->Node(roots.front())) {
    std::fprintf(stderr, "the file has no root in the tree\n");
    return 2;
  }
  const HTREEITEM root = roots.front();
  const std::uint32_t fileId = tree->Node(root)->fileId;
  const std::vector<std::uint32_t> online = OnlineMembers();
  const auto total = static_cast<int>(online.size());
  bool wrong = GroupSizes(tree, root) != std::vector<int>{total, 0, 0, 0, 0, kMembers - total};

  std::vector<double> accepted;
  for (std::uint32_t id : online)
    Timed(accepted, [&] { windows.SetFileItemResult(handle, fileId, kAccepted, id); });
  QApplication::processEvents();
  wrong = wrong || GroupSizes(tree, root) != std::vector<int>{0, total, 0, 0, 0, kMembers - total};

  std::vector<double> updates;
  std::vector<double> treeEvents;
  updates.reserve(static_cast<std::size_t>(kRounds) * online.size());
  for (int round = 1; round < kRounds; ++round) {
    const int percent = round * 100 / kRounds;
    const std::int64_t done = kFileBytes * round / kRounds;
    for (std::uint32_t id : online)
      Timed(updates, [&] { windows.UpdateFileProgress(handle, fileId, id, percent, done, false); });
    Timed(treeEvents, [] { QApplication::processEvents(); });
  }

  std::vector<double> finished;
  for (std::uint32_t id : online)
    Timed(finished,
          [&] { windows.UpdateFileProgress(handle, fileId, id, 100, kFileBytes, false); });
  QApplication::processEvents();
  const std::vector<HTREEITEM> groups = tree->Children(root);
  wrong = wrong ||
          GroupSizes(tree, root) != std::vector<int>{0, 0, total, 0, 0, kMembers - total} ||
          tree->GetItemText(groups[2]) != QStringLiteral("接收成功\n(%1)").arg(total);

  // The members' results reach the result row within a second, in one write.
  WaitUntil([&] { return ReceivedInResultRow() == total; }, 3000);
  wrong = wrong || ReceivedInResultRow() != total;
  QElapsedTimer written;
  written.start();
  WriteResultRow();
  const double writeMs = static_cast<double>(written.nsecsElapsed()) / 1e6;

  std::vector<double> plainEvents;
  const std::vector<double> plain = PlainModelUpdates(plainEvents);

  std::printf(
      "a file to a public group of %d members, %d online, the offline-file server "
      "known\n",
      kMembers, total);
  std::printf("tree built (the file sent): %.1f ms\n", buildMs);
  Print("acceptance (a move and the captions):", accepted);
  Print("progress update of one receiver:", updates);
  Print("one row of a plain item model:", plain);
  Print("events after 200 tree updates:", treeEvents);
  Print("events after 200 plain model updates:", plainEvents);
  Print("finished (a move and the captions):", finished);
  std::printf("one write of the result row of %d members (at most once a second): %.2f ms\n",
              kMembers, writeMs);
  if (wrong) {
    std::fprintf(stderr, "the tree did not end with every online receiver under 接收成功\n");
    return 2;
  }
  std::vector<double> results = accepted;
  results.insert(results.end(), finished.begin(), finished.end());
  const bool over =
      Percentile(updates, 0.95) > kUpdateAimMs || Percentile(results, 0.95) > kResultAimMs;
  return over ? 1 : 0;
}
