// The system settings frame opened at each of its seven pages (made, every page loaded, the
// page shown and painted once), and the folder cleaner's count of a folder of 100,000 files
// in 100 sub-folders beside du of the same tree in the same run.
//
//   settings_bench [runs]      (default 20; the median and the extremes are printed)

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchAccount.h"
#include "BenchMeasures.h"
#include "FileCook.h"
#include "SetupEffects.h"
#include "SystemSetupDlg.h"
#include "UserSetup.h"

namespace {

constexpr double kOpenAimMs = 150;
constexpr double kCountAimRatio = 2;
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

// A confirmation changes nothing outside the frame here.
class NoEffects final : public SetupEffects {
 public:
  int ReRegisterHotKeys() override { return 0; }
  void ApplyWindowStyle(bool, bool) override {}
  void UpdateTrayIcon() override {}
};

bool MakeTree(const QString& root) {
  for (int folder = 0; folder < kFolders; ++folder) {
    const QString path = root + QStringLiteral("/d%1").arg(folder);
    if (!QDir().mkpath(path)) return false;
    for (int file = 0; file < kFilesPerFolder; ++file) {
      QFile one(path + QStringLiteral("/f%1.png").arg(file));
      if (!one.open(QIODevice::WriteOnly) || one.write("x", 1) != 1) return false;
    }
  }
  return true;
}

using BenchMeasures::Time;

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 20);
  QTemporaryDir data;
  if (!BenchAccount::UseBuildSkin() || !BenchAccount::OpenAccount(data)) return 1;
  UserSetup::Instance().Load();

  NoEffects effects;
  double slowest = 0;
  for (int page = 1; page <= CSystemSetupDlg::kPageCount; ++page) {
    const std::string what = "the frame opened at page " + std::to_string(page);
    slowest = std::max(slowest, Time(what.c_str(), runs, [&] {
                         CSystemSetupDlg frame(effects, UserSetup::Instance(), false);
                         frame.SetCurrentPage(page);
                         frame.Create();
                         frame.show();
                         (void)frame.grab();
                       }));
  }

  const QString tree = data.path() + QStringLiteral("/recvpic");
  if (!MakeTree(tree)) {
    std::printf("the folder of 100,000 files could not be made\n");
    return 1;
  }
  const double count = Time("the cleaner's count of 100,000 files", runs, [&] {
    if (CountFolderFiles(tree) != kFolders * kFilesPerFolder) std::printf("wrong count\n");
    (void)GetFolderSize(tree);
  });
  const double du = Time("du -sb of the same folder", runs, [&] {
    QProcess process;
    process.start(QStringLiteral("du"), {QStringLiteral("-sb"), tree});
    process.waitForFinished(-1);
  });
  std::printf(
      "the slowest opening %s the aim of %.0f ms; the count takes %.2f times du's time "
      "(aim: %.0f)\n",
      slowest < kOpenAimMs ? "meets" : "misses", kOpenAimMs, count / du, kCountAimRatio);
  return 0;
}
