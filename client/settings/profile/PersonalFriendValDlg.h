#pragma once
// Page 6 of the personal profile ("好友验证"), own profile only: how others may add the user
// as a friend, one of three radio buttons; the frame stores and sends a changed choice.

#include "ProfilePageDlg.h"

class CPersonalFriendValDlg : public CProfilePageDlg {
 public:
  enum Element : int { kTitle = 1, kAnyone, kVerify, kNobody };
  static constexpr int kNumber = 6;

  CPersonalFriendValDlg(QWidget* frame, ProfileRecord& record);

  // Reads the stored type and checks its button (a type outside 1 to 3 checks none).
  bool LoadSettings() override;
  bool SaveSettings() override { return true; }
  // The loaded type and the one checked now (0 when none is).
  int LoadedType() const { return m_loaded; }
  int ChosenType() const;

 protected:
  void CreateElements() override;
  void OnElementClick(int id) override;

 private:
  int m_loaded = 2;
};
