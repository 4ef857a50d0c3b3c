#pragma once
// The emoticon manager ("表情管理"): a modeless window with a system page and a custom page
// (ImageListDlg.h). Nothing reaches the emoticon files until OK, which rewrites both, reloads
// the picker and the main window's custom table and closes the manager; Cancel, Esc and the
// close button drop the changes. At most one exists (opened from the picker). UI thread.

#include "ExControl.h"
#include "ExDialog.h"

class CImageListDlg;

class CImageManageDlg : public CExDialog {
 public:
  enum Element { kOk = 1, kCancel = 2, kClose = 3, kSystemTab = 4, kCustomTab = 5, kTitle = 6 };
  static constexpr int kWidth = 402, kHeight = 430;

  // Shows the manager, creating it when there is none.
  static CImageManageDlg* Open();
  // The manager, or null while none is open.
  static CImageManageDlg* Manager();
  // Whether a row of either page other than excluded has the shortcut.
  static bool IsShortcutInUse(const QString& shortcut, const QString& excluded);

  // OK: saves both pages when there is room; whether it saved (and closed).
  bool Save();
  // Closes without saving; the manager deletes itself.
  void CloseManager();
  void ShowTab(int tab);

  int Tab() const { return m_tab; }
  CImageListDlg* SystemList() const { return m_pSystemList; }
  CImageListDlg* CustomList() const { return m_pCustomList; }
  CExControl& ElementAt(Element id) { return m_elements[id]; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnCancel() override;

 private:
  CImageManageDlg();
  ~CImageManageDlg() override;

  int m_tab = 1;
  CImageListDlg* m_pSystemList = nullptr;  // child window
  CImageListDlg* m_pCustomList = nullptr;  // child window
  CExControl m_elements[kTitle + 1];       // by id; 0 unused
};
