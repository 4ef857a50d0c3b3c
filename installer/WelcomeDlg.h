#pragma once
// The welcome page: title and up to four lines of greeting.

#include "InstallPage.h"

class CWelcomeDlg : public CInstallPage {
 public:
  using CInstallPage::CInstallPage;

 protected:
  void BuildPage() override;
};
