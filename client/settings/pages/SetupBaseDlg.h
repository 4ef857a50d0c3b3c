#pragma once
// Page 1 of the system settings ("基本设置"): start with the desktop, sign in by itself, the
// status after sign-in, the main window's style, the tray icon's style and what the close
// button does. The new-mail group (its switch and the button that chooses the mail folders)
// stays hidden; its switch is still loaded and saved.

#include <QImage>

#include <array>

#include "BaseSetupModel.h"
#include "SetupPageDlg.h"

class QComboBox;
class UserSetup;

class CSetupBaseDlg : public CSetupPageDlg {
 public:
  enum Element : int {
    kHideOnClose = 1,
    kQuitOnClose = 2,
    kFront = 3,
    kAutoHide = 4,
    kNewMail = 5,
    kStartWithDesktop = 6,
    kAutoLogin = 7,
    kTray0 = 8,
    kTray1 = 9,
    kTray2 = 10,
    kStartTitle = 11,
    kStatusLabel = 12,
    kStyleTitle = 13,
    kMailTitle = 14,
    kTrayTitle = 15,
    kCloseTitle = 16,
    kMailFolders = 17,
  };
  static constexpr int kNumber = 1;

  CSetupBaseDlg(QWidget* frame, UserSetup& setup);

  bool LoadSettings() override;
  bool SaveSettings() override;

  QComboBox& StatusList() { return *m_status; }

 protected:
  void CreateElements() override;
  void OnElementClick(int id) override;
  void DrawDialog(QPainter* dc) override;

 private:
  void ReadControls();

  UserSetup& m_setup;
  BaseSetupModel m_model;
  QComboBox* m_status = nullptr;
  std::array<QImage, 3> m_trayIcons;
};
