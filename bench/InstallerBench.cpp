// The installer's workers over a payload of 5,000 files (200 MB in 50 folders), beside the
// system's own tools in the same run: an install (the payload checked against its manifest of
// digests, copied, the entries and the record written) beside `cp -r` of the payload and beside
// its bound, the digest check plus that copy; a removal by the install record beside `rm -r`
// of the copy. The page cache holds the payload throughout (it is read once before timing).
//
//   installer_bench [runs]      (default 5; the median and the extremes are printed)

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchMeasures.h"
#include "InstallPaths.h"
#include "InstallProcess.h"
#include "InstallRecord.h"
#include "LegacySystem.h"
#include "PayloadManifest.h"
#include "UninstallProcess.h"

namespace {

constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 100;
constexpr int kFileBytes = 40 * 1024;
constexpr double kAim = 1.5;

// The payload's files, each with bytes of its own so that no two digests agree.
bool MakePayload(const QString& folder) {
  QByteArray content(kFileBytes, '\0');
  for (int f = 0; f < kFolders; ++f) {
    const QString sub = QStringLiteral("%1/part%2").arg(folder).arg(f);
    if (!QDir().mkpath(sub)) return false;
    for (int i = 0; i < kFilesPerFolder; ++i) {
      for (int b = 0; b < kFileBytes; b += 64)
        content[b] = char(f * 131 + i * 7 + b);
      QFile file(QStringLiteral("%1/file%2.bin").arg(sub).arg(i));
      if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return false;
    }
  }
  {
    QFile client(folder + QStringLiteral("/Pelquardo"));
    if (!client.open(QIODevice::WriteOnly) || client.write("client") != 6) return false;
  }
  return PayloadManifest::Write(folder);
}

bool Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// The payload's files relative to it, as the installer checks them.
QStringList PayloadFiles(const QString& folder) {
  CInstallProcess collector;
  collector.m_strSource = folder;
  collector.CollectFiles(folder);
  QStringList files;
  for (const QString& file : collector.m_files)
    files.append(file.mid(folder.size() + 1));
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 5);
  QTemporaryDir root;
  const QString payload = root.filePath(QStringLiteral("payload"));
  if (!MakePayload(payload)) {
    std::printf("the payload cannot be written\n");
    return 1;
  }
  const QStringList files = PayloadFiles(payload);
  NullLegacySystem legacy;
  QObject window;  // the workers' reports go to a window; this one drops them
  const InstallPaths paths = InstallPaths::Below(root.filePath(QStringLiteral("home")));
  const QString target = root.filePath(QStringLiteral("home/opt/tewuk/Pelquardo"));
  const QString copy = root.filePath(QStringLiteral("copy"));
  bool ok = true;
  QString failed;
  PayloadManifest::Verify(payload, files, &failed);  // the payload read into the page cache

  std::printf("payload: %d files, %d MB\n", int(files.size()),
              kFolders * kFilesPerFolder * kFileBytes / (1024 * 1024));
  const double digests = BenchMeasures::Time("digest check of the payload", runs, [&] {
    ok = PayloadManifest::Verify(payload, files, &failed) && ok;
  });
  std::vector<double> install, removal, cp, rm;
  for (int i = 0; i < runs && ok && failed.isEmpty(); ++i) {
    ok = QDir().mkpath(target);
    QElapsedTimer timer;
    timer.start();
    CInstallProcess installer;
    installer.m_pWnd = &window;
    installer.m_strSource = payload;
    installer.m_strTarget = target;
    installer.m_paths = paths;
    installer.m_pLegacy = &legacy;
    installer.Start();
    installer.Wait();
    install.push_back(BenchMeasures::Ms(timer));
    if (!QFileInfo::exists(paths.RecordPath(QStringLiteral("Pelquardo"))) ||
        !QFileInfo::exists(target + QStringLiteral("/part49/file99.bin")))
      failed = QStringLiteral("the install");

    timer.restart();
    CUninstallProcess remover;
    remover.m_pWnd = &window;
    remover.m_strInstallFolder = target;
    remover.m_paths = paths;
    remover.m_pLegacy = &legacy;
    remover.Start();
    remover.Wait();
    removal.push_back(BenchMeasures::Ms(timer));
    QCoreApplication::sendPostedEvents();
    if (QFileInfo::exists(target)) failed = QStringLiteral("the removal");

    timer.restart();
    ok = ok && Run(QStringLiteral("cp"), {QStringLiteral("-r"), payload, copy});
    cp.push_back(BenchMeasures::Ms(timer));
    timer.restart();
    ok = ok && Run(QStringLiteral("rm"), {QStringLiteral("-r"), copy});
    rm.push_back(BenchMeasures::Ms(timer));
  }
  if (!ok || !failed.isEmpty()) {
    std::printf("a run failed: %s\n", qPrintable(failed));
    return 1;
  }
  const double rmMs = BenchMeasures::Median(rm);
  const double cpMs = BenchMeasures::Median(cp);
  const double installMs = BenchMeasures::Median(install);
  const double removalMs = BenchMeasures::Median(removal);
  std::printf(
      "install: median %.1f ms = %.2f x cp -r (%.1f ms); bound digest + copy %.1f ms "
      "(%.2f x the bound)\n",
      installMs, installMs / cpMs, cpMs, digests + cpMs, installMs / (digests + cpMs));
  std::printf("removal: median %.1f ms = %.2f x rm -r (%.1f ms)\n", removalMs, removalMs / rmMs,
              rmMs);
  std::printf("aim %.1f x cp -r: %s; aim %.1f x rm -r: %s\n", kAim,
              installMs <= kAim * cpMs ? "met" : "missed", kAim,
              removalMs <= kAim * rmMs ? "met" : "missed");
  return 0;
}
