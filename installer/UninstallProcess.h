#pragma once
// The worker that removes an installation, reporting to the window with message 1026.
//
// It deletes only what the install record's manifest lists, inside the install folder and
// never through a link, keeps the users' data ("account" and "kivuser" directly in the folder,
// case aside) unless told otherwise, deletes the record, the menu and desktop entries and the
// file-type defaults, and then the folders the manifest lists that are left empty, the install
// folder last. Percentages: 4, 7, 10, then 10 + 90 x deleted / entries, 100 with the result.
// A folder that is not the one the record names, or whose last component is not the product
// folder, is refused with string 65 before anything is deleted.

#include <QString>

#include "InstallPaths.h"
#include "InstallerThread.h"

class LegacySystem;
class QObject;

class CUninstallProcess : public CInstallerThread {
 public:
  QObject* m_pWnd = nullptr;
  QString m_strInstallFolder;
  bool m_bRemoveUserData = false;
  bool m_bOldProduct = false;
  InstallPaths m_paths;
  LegacySystem* m_pLegacy = nullptr;  // not owned; outlives the worker
  int m_nEdition = 3;

 protected:
  void Run() override;

 private:
  void PostStatus(const QString& text);
  void PostPercent(int percent);
  void PostResult(bool success, const QString& text);
  void RemoveEntries();
};
