#pragma once
// Page 7 of the system settings ("网络书签设置"): the bookmark page of the feed's bookmarks,
// hosted by the frame as its other pages.

#include <memory>

#include "SetupBookMarkDlg.h"
#include "SetupPage.h"

class UserSetup;

class BookmarkSetupPage final : public SetupPage {
 public:
  BookmarkSetupPage(QWidget* frame, UserSetup& setup)
      : m_page(std::make_unique<CSetupBookMarkDlg>(frame, setup)) {}

  QWidget& PageWindow() override { return *m_page; }
  bool LoadSettings() override { return m_page->LoadSettings(); }
  bool SaveSettings() override { return m_page->SaveSettings(); }

 private:
  std::unique_ptr<CSetupBookMarkDlg> m_page;
};
