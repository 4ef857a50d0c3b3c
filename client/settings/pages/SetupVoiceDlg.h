#pragma once
// Page 4 of the system settings ("声音设置"): the sounds on or off, the message sound and the
// online sound each with its wave file, chosen with the file chooser. A sound switched on must
// name an existing file when the frame confirms.

#include "SetupPageDlg.h"
#include "SoundSetupModel.h"

class QLineEdit;
class UserSetup;

class CSetupVoiceDlg : public CSetupPageDlg {
 public:
  enum Element : int {
    kSoundOn = 1,
    kSoundOff = 2,
    kOnline = 3,
    kMessage = 4,
    kBrowseOnline = 5,
    kBrowseMessage = 6,
    kTitle = 7
  };
  static constexpr int kNumber = 4;

  CSetupVoiceDlg(QWidget* frame, UserSetup& setup);

  bool LoadSettings() override;
  bool ValidateInput() override;
  bool SaveSettings() override;

  QLineEdit& MessageBox() { return *m_messageBox; }

 protected:
  void CreateElements() override;
  void OnElementClick(int id) override;

 private:
  void ReadControls();
  void ApplyEnabling();
  void Browse(QLineEdit& box);

  UserSetup& m_setup;
  SoundSetupModel m_model;
  QLineEdit* m_messageBox = nullptr;
  QLineEdit* m_onlineBox = nullptr;
};
