// The data-line window over 10,000 stored items: opened (made, shown with the first page of its
// history and painted) and each further page of its history put above the ones shown.
//
//   dataline_bench [runs]      (default 20; the median and the extremes are printed)

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "BenchAccount.h"
#include "BenchMeasures.h"
#include "DataLineDlg.h"
#include "DataLineHost.h"
#include "Sqlite.h"
#include "StatementSupport.h"

namespace {

// Fills the account's main database with items, then times the real window against a host that
// does nothing. The opening is measured with a new window in each run, while the pages are all
// added to one window that stays open. The account has to be opened before the items are stored,
// and they are stored before the first window is made.
constexpr int kItems = 10'000;
constexpr double kOpenAimMs = 200;
constexpr double kPageAimMs = 20;

// Answers at once with fixed values or does nothing, so no file dialog, network or transfer work
// enters the figures.
class BenchHost final : public DataLineHost {
 public:
  std::int64_t Now() override { return std::time(nullptr); }
  bool Online() override { return true; }
  QStringList ChooseFiles(QWidget*, bool) override { return {}; }
  void Tell(QWidget*, const QString&) override {}
  void SendText(const DataLineItem&) override {}
  bool Announce(const DataLineItem&) override { return true; }
  void StartUpload(std::shared_ptr<SessionRecord>) override {}
  void StartDownload(std::shared_ptr<FileTransferTask>) override {}
  void OpenFolder(const QString&) override {}
  std::int64_t LatestStamp(int) override { return 0; }
  void ReportRead(int, std::int64_t) override {}
};

// kItems texts of the computer and the phones, every hundredth deleted. False when they cannot
// be stored.
bool MakeItems(const QString& path) {
  CSqlite db;
  // One transaction holds all the inserts; without it SQLite would commit each of the 10,000
  // separately.
  if (db.Open(path) != 0 || db.Execute(QStringLiteral("BEGIN")) != 0) return false;
  const auto now = static_cast<std::int32_t>(std::time(nullptr));
  bool ok = true;
  // Times rise by one second per item: item 1 gets now - 9,999 and item 10,000 gets now. Devices
  // cycle 2, 3, 1.
  for (int i = 1; i <= kItems && ok; ++i)
    ok = db.Execute(QStringLiteral("INSERT INTO dataline (device,logtype,logtime,fileid,filestate,"
                                   "content,filename,filesize,filetransize) "
                                   "VALUES(?,?,?,0,0,?,'',0,0)"),
                    {1 + i % 3, i % 100 == 0 ? 0 : 1, now - kItems + i,
                     QStringLiteral("第 %1 条：下午三点的会议资料已经发到手机上了").arg(i)}) == 0;
  // COMMIT runs even after a failed insert, which closes the transaction; ok still makes the
  // result false.
  return db.Execute(QStringLiteral("COMMIT")) == 0 && ok;
}

using BenchMeasures::Time;

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 20);
  QTemporaryDir data;
  if (!BenchAccount::UseBuildSkin() || !BenchAccount::OpenAccount(data)) return 1;
  if (!MakeItems(MainDatabasePath())) {
    std::printf("the items could not be stored\n");
    return 1;
  }
  const QString folder = data.filePath(QStringLiteral("MobileFile/"));
  QDir().mkpath(folder);
  BenchHost host;
  // The window is destroyed as the lambda ends, so its teardown is part of the call.
  const double open = Time("the data-line window opened over 10,000 items", runs, [&] {
    CDataLineDlg window(host, 1001, folder);
    window.CreateHidden();
    window.Open();
    (void)window.grab();
  });
  CDataLineDlg window(host, 1001, folder);
  window.CreateHidden();
  window.Open();
  // By default this makes 100 calls on the same window, so later ones run with more history
  // already requested.
  const double page =
      Time("a further page of the history", runs * 5, [&] { window.ShowHistory(); });
  // A missed aim changes only this text; the exit code stays 0.
  std::printf("the opening %s the aim of %.0f ms; a page %s the aim of %.0f ms\n",
              open < kOpenAimMs ? "meets" : "misses", kOpenAimMs,
              page < kPageAimMs ? "meets" : "misses", kPageAimMs);
  return 0;
}
