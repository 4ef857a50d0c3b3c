#pragma once
// The about box: the product title, the installed version (version.txt), the support mailbox
// (SysConfig.ini [FEEDBACKMAILBOX] mailbox) and the copyright line (OEMSet [OEM] CopyRight),
// all from the program folder, over the skin's "version.gif". Reads again on every opening;
// writes nothing.
//
// Results: 1 close button or Enter; 2 Escape.

#include <QImage>
#include <QString>

#include "ExControl.h"
#include "ExDialog.h"

// Shown when the program folder names no mailbox or copyright. The copyright sign is an
// element of its own that sits just after "版权所有", so the line leaves a gap for it.
inline constexpr char16_t kDefaultSupportMailbox[] = u"support@pelquardo.example";
inline constexpr char16_t kDefaultCopyright[] = u"版权所有      2026 Pelquardo Operations";

class CAboutdlg : public CExDialog {
 public:
  enum Element { kClose = 1, kTitle = 2, kVersion = 3, kMailbox = 4, kCopyright = 5, kSign = 6 };

  explicit CAboutdlg(QWidget* parent);
  ~CAboutdlg() override;

  CExControl& ElementAt(Element id) { return m_elements[id]; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  const QImage* m_pBkBitmap = nullptr;
  CExControl m_elements[kSign + 1];  // by element id; 0 unused
};

// The first 255 bytes of <program folder>/version.txt; empty (and a log line) when it cannot
// be read.
QString ReadInstalledVersion();
