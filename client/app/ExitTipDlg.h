#pragma once
// The close-choice dialog: whether closing the main window quits the program or hides it to
// the tray, and whether to ask again. Edits "ishide" and "nshowtip" of [BaseSetup] in the
// user's setup (memory and file together), and only on confirmation.
//
// Results: 1 confirmed (saved); 2 close button, "取消" or Escape (nothing saved).

#include <QImage>

#include "ExControl.h"
#include "ExDialog.h"

class UserSetup;

class CExitTipDlg : public CExDialog {
 public:
  enum Element {
    kClose = 1,
    kOk = 2,
    kCancel = 3,
    kQuit = 4,
    kHide = 5,
    kNoTip = 6,
    kTitle = 7,
    kQuestion = 8,
  };

  // setup is the signed-in user's setup; it outlives the dialog.
  explicit CExitTipDlg(UserSetup& setup);
  ~CExitTipDlg() override;

  CExControl& ElementAt(Element id) { return m_elements[id]; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void SaveAndClose();

  UserSetup& m_setup;
  const QImage* m_pBkBitmap = nullptr;
  CExControl m_elements[kQuestion + 1];  // by element id; 0 unused
};
