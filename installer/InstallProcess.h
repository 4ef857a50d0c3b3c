#pragma once
// The worker that installs or repairs: checks the payload against its manifest of digests,
// copies it into the install folder, makes the menu entries and writes the install record,
// reporting status texts, percentages and the result to the window (message 1025).
//
// Percentages: the copy fills 0 to 90 (90 x copied / files), then 96 after the menu entries and
// 100 with the result. A file that cannot be copied, a payload that fails its manifest and a
// record that cannot be written end the job with string 64; what was copied stays.

#include <QString>
#include <QStringList>

#include "InstallPaths.h"
#include "InstallerThread.h"

class LegacySystem;
class QObject;

class CInstallProcess : public CInstallerThread {
 public:
  QObject* m_pWnd = nullptr;
  QString m_strSource;  // the payload folder
  QString m_strTarget;  // the install folder
  bool m_bOldProduct = false;
  InstallPaths m_paths;
  LegacySystem* m_pLegacy = nullptr;  // not owned; outlives the worker
  int m_nEdition = 3;

  // Appends the folder's sub-folders (parents before their contents) and files, in name order.
  void CollectFiles(const QString& folder);
  QStringList m_folders;
  QStringList m_files;

 protected:
  void Run() override;

 private:
  void PostStatus(const QString& text);
  void PostPercent(int percent);
  void PostResult(bool success, const QString& text);
  bool CopyPayload();
  void MakeMenuEntries();
  bool WriteRecord();
};
