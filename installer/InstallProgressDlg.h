#pragma once
// The progress page: title, subtitle, the workers' status line and the bar.

#include "InstallPage.h"

class CInstallProgressDlg : public CInstallPage {
 public:
  using CInstallPage::CInstallPage;
  // The bar's position (0-100); false when it was already there or is negative.
  bool SetPosition(int percent);
  int Position() const { return m_nPosition; }

 protected:
  void BuildPage() override;
  void DrawDialog(QPainter* dc) override;

 private:
  int m_nPosition = 0;
};
