#pragma once
// Page 3 of the system settings ("切换状态"): the change to away or offline after idle
// minutes, cancelled by activity. The auto-reply group with its phrase list is hidden; its
// values are still loaded and saved, and a change of the phrase list is written at once.

#include "ReplySetupModel.h"
#include "SetupPageDlg.h"

class QComboBox;
class QLineEdit;
class UserSetup;

class CSetupReplayDlg : public CSetupPageDlg {
 public:
  enum Element : int { kAutoState = 1, kCancel = 2, kAutoReply = 3, kMinutesLabel = 7 };
  static constexpr int kNumber = 3;

  // sendingDisabled: the account may not send (login result 4), so the auto-reply is off.
  CSetupReplayDlg(QWidget* frame, UserSetup& setup, bool sendingDisabled);

  bool LoadSettings() override;
  bool ValidateInput() override;
  bool SaveSettings() override;

  QLineEdit& MinutesBox() { return *m_minutes; }
  QComboBox& StatusList() { return *m_status; }

 protected:
  void CreateElements() override;
  void OnElementClick(int id) override;

 private:
  void ReadControls();
  void ApplyEnabling();

  UserSetup& m_setup;
  ReplySetupModel m_model;
  QLineEdit* m_minutes = nullptr;
  QComboBox* m_status = nullptr;
};
