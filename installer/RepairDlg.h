#pragma once
// The repair-or-remove page: two radio buttons, repair selected at first.

#include "InstallPage.h"

class CRepairDlg : public CInstallPage {
 public:
  using CInstallPage::CInstallPage;

 protected:
  void BuildPage() override;
  bool OnControlClick(int id) override;
};
