#pragma once
// Page 5 of the system settings ("热键设置"): the two global hot keys on or off, each the
// default or a key pressed in its key box (HotKeyEdit).

#include "HotKeySetupModel.h"
#include "SetupPageDlg.h"

class HotKeyEdit;
class UserSetup;

class CSetupHotkeyDlg : public CSetupPageDlg {
 public:
  enum Element : int {
    kUseKey = 1,
    kMainDefault = 2,
    kMainCustom = 3,
    kCaptureDefault = 4,
    kCaptureCustom = 5,
    kMainLabel = 6,
    kCaptureLabel = 7
  };
  static constexpr int kNumber = 5;

  CSetupHotkeyDlg(QWidget* frame, UserSetup& setup);

  bool LoadSettings() override;
  bool ValidateInput() override;
  bool SaveSettings() override;
  // The first showing leaves no key box with the focus, so no key is taken by accident.
  void OnShown() override;

  HotKeyEdit& MainBox() { return *m_mainBox; }
  HotKeyEdit& CaptureBox() { return *m_captureBox; }

 protected:
  void CreateElements() override;
  void OnElementClick(int id) override;

 private:
  // The model from the elements and boxes, and the elements' enabling from the model.
  void ReadControls();
  void ApplyEnabling();

  UserSetup& m_setup;
  HotKeySetupModel m_model;
  HotKeyEdit* m_mainBox = nullptr;
  HotKeyEdit* m_captureBox = nullptr;
  bool m_firstShow = true;
};
