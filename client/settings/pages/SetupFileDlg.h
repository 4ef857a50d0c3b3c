#pragma once
// Page 6 of the system settings ("文件传输设置"): the receive folder, chosen with the folder
// chooser, files received without asking, and the reminder to clean the personal folder above
// a size in MB; its buttons open the file-receive rules and the folder cleaner. The checks run
// before any page writes: a missing folder is asked about and made then.

#include "FileSetupModel.h"
#include "SetupPageDlg.h"

class QLineEdit;
class UserSetup;

class CSetupFileDlg : public CSetupPageDlg {
 public:
  enum Element : int {
    kAutoReceive = 1,
    kAutoClean = 2,
    kRules = 3,
    kCleaner = 4,
    kBrowse = 5,
    kFolderLabel = 6,
    kSizeLabel = 7,
    kTitle = 8,
  };
  static constexpr int kNumber = 6;
  static constexpr int kPageWidth = 427;  // as the frame places its pages

  CSetupFileDlg(QWidget* frame, UserSetup& setup);

  bool LoadSettings() override;
  bool ValidateInput() override;
  bool SaveSettings() override;

  QLineEdit& FolderBox() { return *m_folder; }
  QLineEdit& SizeBox() { return *m_size; }

 protected:
  void CreateElements() override;
  void OnElementClick(int id) override;

 private:
  void ReadControls();

  UserSetup& m_setup;
  FileSetupModel m_model;
  QLineEdit* m_folder = nullptr;
  QLineEdit* m_size = nullptr;
};
