#pragma once
// The options page: the desktop entries the installation makes.

#include "InstallPage.h"

class CFeatureDlg : public CInstallPage {
 public:
  using CInstallPage::CInstallPage;

 protected:
  void BuildPage() override;
};
