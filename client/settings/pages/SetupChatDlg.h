#pragma once
// Page 2 of the system settings ("会话窗口"): received messages open their window by
// themselves, window shakes are accepted, and the two buttons that open the muted
// conversations and the muted group conversations. The refusal of temporary sessions stays
// hidden; its stored value is sent and stored again at every confirmation.

#include <functional>

#include "ChatSetupModel.h"
#include "SetupPageDlg.h"

class UserSetup;

class CSetupChatDlg : public CSetupPageDlg {
 public:
  enum Element : int {
    kMessageTitle = 1,
    kPopUp = 2,
    kShakeTitle = 3,
    kShake = 4,
    kTempTitle = 5,
    kRefuseTemp = 6,
    kMuteTitle = 7,
    kMutedPeople = 8,
    kMutedGroups = 9,
  };
  static constexpr int kNumber = 2;

  CSetupChatDlg(QWidget* frame, UserSetup& setup);

  bool LoadSettings() override;
  bool SaveSettings() override;

  // Opens the muted conversations of a mode (0 people, 1 groups); the program's opens the
  // muted-conversations window.
  void SetOpenMuted(std::function<void(QWidget*, int)> open) { m_openMuted = std::move(open); }

 protected:
  void CreateElements() override;
  void OnElementClick(int id) override;

 private:
  UserSetup& m_setup;
  ChatSetupModel m_model;
  std::function<void(QWidget*, int)> m_openMuted;
};
