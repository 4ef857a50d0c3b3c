/*
 * Installs a payload folder on a worker thread. Run lists the source into m_folders and m_files,
 * and CopyPayload verifies and copies from these lists. Menu entries follow, and WriteRecord turns
 * the same lists into the manifest, so the lists must not change in between. Progress and the
 * outcome leave only as posted reports; a failed copy or record ends the job, while a failed menu
 * entry is just logged.
 */
#include "InstallProcess.h"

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
#include "PayloadManifest.h"
#include "SystemFunctions.h"

using LanguageStrings::GetLanguageString;

void CInstallProcess::PostStatus(const QString& text) {
  PostReport(m_pWnd, WorkerReport::kInstallMessage, WorkerReport::Status, 0, text);
}

void CInstallProcess::PostPercent(int percent) {
  PostReport(m_pWnd, WorkerReport::kInstallMessage, WorkerReport::Percent, percent);
}

void CInstallProcess::PostResult(bool success, const QString& text) {
  PostReport(m_pWnd, WorkerReport::kInstallMessage, WorkerReport::Result, success ? 1 : 0, text);
}

void CInstallProcess::CollectFiles(const QString& folder) {
  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    // A link to a folder is listed with the files and not entered, so the recursion stays in the
    // real tree and cannot loop.
    if (entry.isDir() && !entry.isSymLink()) {
      m_folders.append(entry.filePath());
      CollectFiles(entry.filePath());
    } else if (folder != m_strSource ||
               entry.fileName() != QLatin1String(PayloadManifest::kFileName)) {
      // The digest manifest at the top of the payload is left out, so it is neither copied nor
      // recorded; a file of that name in a sub-folder is kept.
      m_files.append(entry.filePath());
    }
  }
}

bool CInstallProcess::CopyPayload() {
  // Cutting at the source's length keeps the leading slash: with source "/tmp/p", "/tmp/p/bin/a"
  // becomes "/bin/a", and cut + 1 gives "bin/a". This needs a source path without a trailing
  // slash.
  const qsizetype cut = m_strSource.size();
  QStringList relativeFiles;
  for (const QString& file : m_files) {
    relativeFiles.append(file.mid(cut + 1));
  }
  QString failed;
  // The whole payload is checked before the first folder is made, so a mismatch stops the job with
  // nothing copied.
  if (!PayloadManifest::Verify(m_strSource, relativeFiles, &failed)) {
    PQ_INSTALL_LOG(QStringLiteral("payload check %1\r\n").arg(failed));
    return false;
  }
  for (const QString& folder : m_folders) {
    // mkdir makes a single level, so it relies on CollectFiles listing parents first. On a repair
    // the folder exists already and the false it returns does not matter.
    QDir().mkdir(m_strTarget + folder.mid(cut));
  }
  const int n = static_cast<int>(m_files.size());
  int counter = 0;
  for (const QString& file : m_files) {
    // The confinement test below must come before unlink, or a file outside the target could be
    // removed. ENOENT is the normal case of a fresh install; any other unlink error, such as a
    // folder in the file's place, ends the copy.
    const QString destination = m_strTarget + file.mid(cut);
    PostStatus(LanguageStrings::FillText(GetLanguageString(34), destination));
    // Never write through a link: the destination's folders must be real folders of the target,
    // and an existing destination (a link too) is replaced, not written into.
    if (!IsConfinedPath(m_strTarget, destination) ||
        (::unlink(QFile::encodeName(destination).constData()) != 0 && errno != ENOENT) ||
        !CopyNewFile(file, destination)) {
      PQ_INSTALL_LOG(
          QStringLiteral("file copy %1: %2\r\n").arg(destination, InstallLog::FormatLastError()));
      return false;
    }
    // Adding 90 per file and dividing the sum avoids piling up rounding: 7 files give 12, 25, 38
    // and so on up to 630 / 7 = 90, where steps of 90 / 7 = 12 would end at 84. With no files the
    // loop, and so the division, is never reached.
    counter += 90;
    PostPercent(std::min(counter / n, 100));
  }
  return true;
}

void CInstallProcess::MakeMenuEntries() {
  const EditionInfo& edition = Edition(m_nEdition);
  // Stale entries go before the current ones are written, so a name in both lists still ends up
  // with its new entry.
  for (const QString& stem : edition.staleMenuStems) {
    DeletePath(m_paths.applications + QLatin1Char('/') +
               InstallPaths::EntryFileName(edition.productFolder, stem));
  }
  for (const auto& [stem, target] : edition.menuLinks) {
    DesktopEntry::Entry entry;
    entry.name = stem;
    // An empty target marks the uninstaller's link; its program name is string 70, the same one
    // WriteRecord puts into the uninstall string.
    const bool uninstaller = target.isEmpty();
    entry.target = m_strTarget + QLatin1Char('/') + (uninstaller ? GetLanguageString(70) : target);
    entry.categories =
        uninstaller ? QStringLiteral("Utility;") : QStringLiteral("Network;InstantMessaging;");
    const QString link = m_paths.applications + QLatin1Char('/') +
                         InstallPaths::EntryFileName(edition.productFolder, stem);
    if (!DesktopEntry::CreateShortcut(entry, link)) {
      PQ_INSTALL_LOG(
          QStringLiteral("menu entry %1: %2\r\n").arg(link, InstallLog::FormatLastError()));
    }
  }
  NotifyShellChanged(m_paths.applications);
}

bool CInstallProcess::WriteRecord() {
  const EditionInfo& edition = Edition(m_nEdition);
  const QString recordPath = m_paths.RecordPath(edition.productFolder);
  InstallRecord record;
  const QString quote = QStringLiteral("\"");
  record.displayIcon = quote + m_strTarget + QLatin1Char('/') + GetLanguageString(66) + quote;
  record.displayName = GetLanguageString(67);
  record.displayVersion = GetLanguageString(68);
  record.publisher = GetLanguageString(69);
  record.uninstallString = quote + m_strTarget + QLatin1Char('/') + GetLanguageString(70) + quote;
  // Manifest paths are relative, so an earlier record counts only if its uninstall string leads to
  // this same folder.
  record.urlInfoAbout = GetLanguageString(71);
  // A repair keeps what an earlier install put there in the manifest, so a removal finds it.
  if (const auto earlier = InstallRecord::Read(recordPath);
      earlier && InstallRecord::InstallFolderOf(earlier->uninstallString) == m_strTarget) {
    record.manifest = earlier->manifest;
  }
  const qsizetype cut = m_strSource.size() + 1;
  for (const QString& folder : m_folders) {
    record.manifest.append(folder.mid(cut) + QLatin1Char('/'));
  }
  for (const QString& file : m_files) {
    record.manifest.append(file.mid(cut));
  }
  // A repair lists most paths twice, once from the earlier record and once from this payload.
  record.manifest.removeDuplicates();
  if (!record.Write(recordPath)) {
    PQ_INSTALL_LOG(
        QStringLiteral("record write %1: %2\r\n").arg(recordPath, InstallLog::FormatLastError()));
    return false;
  }
  return true;
}

void CInstallProcess::Run() {
  if (m_pWnd == nullptr || m_strSource.isEmpty() || m_strTarget.isEmpty()) {
    PostResult(false, GetLanguageString(64));
    return;
  }
  if (m_bOldProduct && m_pLegacy != nullptr) {
    m_pLegacy->RemoveOlderProduct();
  }
  // CollectFiles only appends, so the lists must start empty.
  m_folders.clear();
  m_files.clear();
  CollectFiles(m_strSource);
  if (!CopyPayload()) {
    PostResult(false, GetLanguageString(64));
    return;
  }
  PostStatus(GetLanguageString(33));
  MakeMenuEntries();
  PostPercent(96);
  PostStatus(GetLanguageString(32));
  if (!WriteRecord()) {
    PostResult(false, GetLanguageString(64));
    return;
  }
  // A failed registration does not fail the installation.
  if (m_pLegacy != nullptr && !m_pLegacy->RegisterImageComponent(m_strTarget)) {
    PQ_INSTALL_LOG(QStringLiteral("注册ole.dll失败 %1\r\n").arg(0));
  }
  PostPercent(100);
  PostResult(true, QString());
}
