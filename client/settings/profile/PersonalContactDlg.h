#pragma once
// Page 2 of the personal profile ("联系方式"): the e-mail address, mobile number and office
// telephone of the own profile, editable, the number boxes keeping only what a number holds;
// for another contact also the postal address, as a read-only view: the values as plain texts
// beside their labels (the address wrapped), no box shown. Its check refuses the first
// malformed value and gives its box the focus.

#include "ProfilePageDlg.h"

class QLineEdit;
class QPlainTextEdit;

class CPersonalContactDlg : public CProfilePageDlg {
 public:
  enum Element : int {
    kEmailLabel = 1,
    kMobileLabel,
    kTelLabel,
    kAddressLabel,
    kEmailText = 301,  // the read-only view's values
    kMobileText,
    kTelText,
    kAddressText,
  };
  static constexpr int kNumber = 2;

  CPersonalContactDlg(QWidget* frame, ProfileRecord& record);

  bool LoadSettings() override;
  bool ValidateInput() override;
  bool SaveSettings() override;
  void SetViewMode() override;

  QLineEdit* EmailBox() const { return m_email; }
  QLineEdit* MobileBox() const { return m_mobile; }
  QLineEdit* TelBox() const { return m_tel; }
  QPlainTextEdit* AddressBox() const { return m_address; }

 protected:
  void CreateElements() override;

 private:
  QLineEdit* m_email = nullptr;  // children of the page
  QLineEdit* m_mobile = nullptr;
  QLineEdit* m_tel = nullptr;
  QPlainTextEdit* m_address = nullptr;
};
