#pragma once
// The installer's wizard: one window (540 x 467) with seven pages that walks through a new
// installation (welcome, licence, folder, progress, options, finish) or, when the install
// record names an installation, through its repair or removal. The copying and removing run
// on a worker that reports with WorkerReport events; every text comes from the string table.
//
// Steps: 0 welcome, 1 licence, 2 progress, 3 finish, 4 install folder, 5 options, 6 repair or
// remove. There is no way back from step 2: Back, Next, Cancel and the close box are off.

#include <QString>

#include <array>
#include <functional>
#include <memory>

#include "ExDialog.h"
#include "InstallPaths.h"

#include <sys/types.h>

class CFeatureDlg;
class CFinishDlg;
class CInstallPage;
class CLicenseDlg;
class CPathDlg;
class CInstallProgressDlg;
class CRepairDlg;
class CWelcomeDlg;
class LegacySystem;

// What the wizard reaches outside itself, replaceable by tests.
struct InstallerContext {
  InstallPaths paths;
  QString payload;                 // the payload folder beside the installer
  LegacySystem* legacy = nullptr;  // not owned
  std::function<pid_t(const QString&)> findProcess;
  // A message box: button set, text, layout code, icon, caption, default-button flag → result
  // (1 OK, 2 Cancel or closed, 6 Yes, 7 No).
  std::function<int(int, const QString&, int, int, const QString&, bool)> ask;
  std::function<void(const QString&)> openFile;      // the read-me
  std::function<void(const QString&)> startProgram;  // the installed program
  QString defaultFolder;
  // The program context of the running system: per user, or system-wide as root.
  static InstallerContext FromSystem(const QString& installerFolder);
};

class CVantorixInstallDlg : public CExDialog {
 public:
  explicit CVantorixInstallDlg(InstallerContext context);
  ~CVantorixInstallDlg() override;

  enum Element { kClose = 1, kBack = 2, kNext = 3, kCancel = 4, kTitle = 5 };

  void ShowStep(int step);
  void OnNext();
  void OnBack();
  void OnCancel() override;
  // A key-down of the wizard or one of its pages; true when it ran an action.
  bool HandleKey(int key);

  int Step() const { return m_nStep; }
  // The code the wizard ended with, or -1 while it runs.
  int Result() const { return m_nResult; }
  int Operation() const { return m_nOperation; }
  QString InstallFolder() const { return m_strInstallFolder; }
  CExControl& Button(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  CInstallPage* Page(int step) const;
  CWelcomeDlg* Welcome() const { return m_pWelcome; }
  CLicenseDlg* License() const { return m_pLicense; }
  CInstallProgressDlg* Progress() const { return m_pProgress; }
  CFinishDlg* Finish() const { return m_pFinish; }
  CFeatureDlg* Feature() const { return m_pFeature; }
  CPathDlg* PathPage() const { return m_pPath; }
  CRepairDlg* Repair() const { return m_pRepair; }

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  bool event(QEvent* e) override;

 private:
  int Ask(int buttons, int text, int layout, int icon, bool defaultFirst);
  void Inform(const QString& text);
  // The first listed program that runs: its message shown, true.
  bool ProgramRunning(bool olderProduct);
  void NextFromFolder();
  void NextFromRepair();
  void NextFromProgress();
  void MakeDesktopLinks();
  void FinishActions();
  void StartInstall(const QString& target);
  void End(int result);

  InstallerContext m_context;
  int m_nStep = 0;
  int m_nResult = -1;
  int m_nOperation = 0;  // 0 install, 1 repair, 2 removal
  bool m_bOldProduct = false;
  QString m_strInstallFolder;
  std::array<CExControl, 6> m_elements;
  // Pages: children of the wizard, deleted with it.
  CWelcomeDlg* m_pWelcome = nullptr;
  CLicenseDlg* m_pLicense = nullptr;
  CInstallProgressDlg* m_pProgress = nullptr;
  CFinishDlg* m_pFinish = nullptr;
  CFeatureDlg* m_pFeature = nullptr;
  CPathDlg* m_pPath = nullptr;
  CRepairDlg* m_pRepair = nullptr;
};
