#pragma once
// The finish page: what to do after an installation, or the end of a repair or removal.

#include "InstallPage.h"

class CFinishDlg : public CInstallPage {
 public:
  using CInstallPage::CInstallPage;
  // Hides the check boxes and texts and the separator (after a repair or a removal).
  void HideChoices();
  bool m_bSeparator = true;

 protected:
  void BuildPage() override;
  void DrawDialog(QPainter* dc) override;
};
