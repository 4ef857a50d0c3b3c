#pragma once
// The bookmark page of the system settings ("网络书签设置"): where a web bookmark opens, in the
// program's bookmarks window ("在本软件窗口中打开", [BookMark] opentype 0) or directly in the
// user's browser ("直接使用浏览器窗口打开", any other value). The settings frame hosts it: it
// lays the page out, loads and saves it; Enter and Esc in the page ask the frame to confirm or
// close (kMsgSetupPageKey with 2 or 1).

#include <array>

#include "ExDialog.h"
#include "WinTypes.h"

class UserSetup;

// To the settings frame: a key of the page, lParam 2 Enter (confirm) or 1 Esc (close).
inline constexpr UINT kMsgSetupPageKey = WM_USER + 3000;

class CSetupBookMarkDlg : public CExDialog {
 public:
  enum Element : int { kInside = 1, kOutside = 2, kTitle = 3 };

  CSetupBookMarkDlg(QWidget* parent, UserSetup& setup);

  void LayoutPage();
  // Radio 2 when opentype is not 0, else radio 1.
  bool LoadSettings();
  // Writes opentype "0" for radio 1, else "1", and keeps the value in the setup.
  bool SaveSettings();

  // The radio chosen: 1 or 2.
  int Chosen() const { return m_chosen; }
  CExControl& ElementAt(Element id) { return m_elements[static_cast<std::size_t>(id)]; }

 protected:
  bool OnInitDialog() override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;

 private:
  void LoadSkin();
  void Choose(int radio);

  UserSetup& m_setup;
  int m_chosen = 1;
  std::array<CExControl, 4> m_elements;
};
