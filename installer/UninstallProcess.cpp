/*
 * Removes an installation on a worker thread and tells the window how far it has got. Run checks
 * the request against the install record, deletes the record and the desktop integration, then
 * works through the manifest it already holds in memory: files first, folders afterwards. The
 * three Post helpers carry status, percentage and outcome to m_pWnd, and every path through Run
 * ends in one PostResult. The caller fills the public fields before the worker starts, since Run
 * reads them without locking.
 */
#include "UninstallProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "DesktopEntry.h"
#include "Edition.h"
#include "InstallLog.h"
#include "InstallRecord.h"
#include "LanguageStrings.h"
#include "LegacySystem.h"
#include "SystemFunctions.h"

using LanguageStrings::GetLanguageString;

namespace {

// Only the first path component counts, so "Account/a.db" is user data while "data/account/a.db"
// and "accounts/a.db" are not.
bool IsUserData(const QString& relative) {
  const QString first = relative.section(QLatin1Char('/'), 0, 0);
  return first.compare(QLatin1String("account"), Qt::CaseInsensitive) == 0 ||
         first.compare(QLatin1String("kivuser"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void CUninstallProcess::PostStatus(const QString& text) {
  PostReport(m_pWnd, WorkerReport::kUninstallMessage, WorkerReport::Status, 0, text);
}

void CUninstallProcess::PostPercent(int percent) {
  PostReport(m_pWnd, WorkerReport::kUninstallMessage, WorkerReport::Percent, percent);
}

void CUninstallProcess::PostResult(bool success, const QString& text) {
  PostReport(m_pWnd, WorkerReport::kUninstallMessage, WorkerReport::Result, success ? 1 : 0, text);
}

void CUninstallProcess::RemoveEntries() {
  const EditionInfo& edition = Edition(m_nEdition);
  for (const auto& link : edition.menuLinks) {
    // The file name must come from the same EntryFileName call that created the entry, or the
    // entry would be left behind.
    DeletePath(m_paths.applications + QLatin1Char('/') +
               InstallPaths::EntryFileName(edition.productFolder, link.first));
  }
  NotifyShellChanged(m_paths.applications);
  PostPercent(7);
  for (const QString& stem : edition.removedDesktopStems) {
    DeletePath(m_paths.desktop + QLatin1Char('/') +
               InstallPaths::EntryFileName(edition.productFolder, stem));
  }
  if (edition.mailAssociation) {
    const QString id = InstallPaths::EntryFileName(edition.productFolder, edition.mainProgram);
    // The final true asks for removal; the wizard's finish step passes false with the same id to
    // register the types.
    DesktopEntry::SetMimeDefaults(
        m_paths.mimeapps, id,
        {QStringLiteral("message/rfc822"), QStringLiteral("x-scheme-handler/mailto")}, true);
  }
  PostPercent(10);
}

void CUninstallProcess::Run() {
  if (m_pWnd == nullptr || m_strInstallFolder.isEmpty()) {
    PostResult(false, GetLanguageString(65));
    return;
  }
  // An older product is handled without reading the install record, so this branch must return
  // before the record check below.
  if (m_bOldProduct) {
    if (m_bRemoveUserData) {
      DeletePath(m_strInstallFolder + QStringLiteral("/account"));
    }
    if (m_pLegacy != nullptr) {
      m_pLegacy->RemoveOlderProduct();
    }
    PostPercent(100);
    PostResult(true, QString());
    return;
  }
  const EditionInfo& edition = Edition(m_nEdition);
  const QString folder = QDir::cleanPath(m_strInstallFolder);
  const QString recordPath = m_paths.RecordPath(edition.productFolder);
  const auto record = InstallRecord::Read(recordPath);
  // The missing record is tested first because the other two conditions depend on it. cleanPath on
  // both sides makes "/opt/app/" and "/opt/app" compare equal.
  if (!record ||
      QDir::cleanPath(InstallRecord::InstallFolderOf(record->uninstallString)) != folder ||
      folder.section(QLatin1Char('/'), -1).compare(edition.productFolder, Qt::CaseInsensitive) !=
          0) {
    PQ_INSTALL_LOG(
        QStringLiteral("removal refused: %1 is not the recorded install folder\r\n").arg(folder));
    PostResult(false, GetLanguageString(65));
    return;
  }
  // The record's contents were read above, so the manifest stays usable after its file is gone.
  QFile::remove(recordPath);
  PostPercent(4);
  RemoveEntries();

  QStringList entries;
  QStringList folders;
  for (const QString& relative : record->manifest) {
    // Skipped entries reach neither list, so kept user data also keeps its folders.
    if (!m_bRemoveUserData && IsUserData(relative)) {
      continue;
    }
    (relative.endsWith(QLatin1Char('/')) ? folders : entries).append(relative);
  }
  // User data created after installation is not in the manifest, so the folder itself is scanned
  // for it. The contains test avoids handling a name twice.
  if (m_bRemoveUserData) {
    const QFileInfoList direct = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : direct) {
      if (IsUserData(entry.fileName()) && !entries.contains(entry.fileName())) {
        entries.append(entry.fileName());
      }
    }
  }
  const int n = static_cast<int>(entries.size());
  int counter = 0;
  int left = 0;
  for (const QString& relative : entries) {
    const QString path = folder + QLatin1Char('/') + relative;
    PostStatus(LanguageStrings::FillText(GetLanguageString(41), path));
    // Most entries are files (or links, which go themselves): unlinked at once; a folder of
    // user data goes with everything below it.
    if (IsConfinedPath(folder, path) && ::unlink(QFile::encodeName(path).constData()) != 0 &&
        errno != ENOENT && !DeletePath(path)) {
      ++left;
    }
    // Multiplying before dividing keeps the integer steps even: three entries give 40, 70 and 100.
    // The loop body runs only with entries present, so n is not zero here.
    counter += 90;
    PostPercent(counter / n + 10);
  }
  // The folders the manifest lists, deepest first, when nothing else is left in them.
  std::sort(folders.begin(), folders.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& relative : folders) {
    // The trailing slash is dropped so that the link test looks at the entry itself; rmdir then
    // leaves a folder that still has contents.
    const QString path = folder + QLatin1Char('/') + relative.chopped(1);
    if (IsConfinedPath(folder, path) && !QFileInfo(path).isSymLink()) {
      QDir().rmdir(path);
    }
  }
  QDir().rmdir(folder);
  if (left > 0) {
    PQ_INSTALL_LOG(QStringLiteral("removal left %1 entries in %2\r\n").arg(left).arg(folder));
  }
  PostPercent(100);
  PostResult(true, QString());
}
