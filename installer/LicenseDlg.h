#pragma once
// The licence page: the text of license.txt (UTF-16) in a read-only box, and three lines under
// it.

#include "InstallPage.h"

class QTextEdit;

class CLicenseDlg : public CInstallPage {
 public:
  using CInstallPage::CInstallPage;
  QTextEdit* TextBox() const { return m_pText; }
  // The text of a licence file's bytes: a byte-order mark skipped, UTF-16 little-endian, up to
  // its last whole character.
  static QString LicenseText(const QByteArray& bytes);

 protected:
  void BuildPage() override;
  void DrawDialog(QPainter* dc) override;

 private:
  QTextEdit* m_pText = nullptr;  // a child of the page
};
