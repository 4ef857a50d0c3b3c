#pragma once
// The system settings frame "系统设置": seven pages stacked in one place, a column of tabs
// that switches between them, OK, Cancel and close. The frame only lays the pages out and asks
// each in turn: every page loads when the frame opens; OK first asks every page to check its
// input, and only when all agree asks every page to save (one refusal writes nothing and shows
// the page that refused); it then reloads the user settings, registers the hot keys anew,
// applies the main window's style and tray icon, writes the start settings with the autostart
// entry and, when a hot key could not be registered and the warning is wanted, shows the
// hot-key warning. Cancel, close and Esc write nothing. Modeless, on the desktop. UI thread.

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "SetupFrameDlg.h"

class SetupEffects;
class SetupPage;
class CSetupPageDlg;
class UserSetup;

class CSystemSetupDlg : public CSetupFrameDlg {
 public:
  static constexpr int kPageCount = 7;

  // effects: what the confirmation changes in the main window; sendingDisabled: the account
  // may not send (the status page keeps the auto-reply off).
  CSystemSetupDlg(SetupEffects& effects, UserSetup& setup, bool sendingDisabled);
  ~CSystemSetupDlg() override;

  // Set before the window is created: the page it opens at.
  void SetCurrentPage(int page) { m_currentPage = page; }
  int CurrentPage() const { return m_currentPage; }
  // Hides every page and shows page n (1 to 7) with its tab selected; another n shows none.
  // n is remembered either way.
  void ShowPage(int n);
  void ShowInitialPage();
  // The OK action. False when a page refused (the frame stays open).
  bool Confirm();
  // Closes and deletes the frame (later, from the event loop).
  void CloseFrame();

  SetupPage& Page(int n) { return *m_pages.at(static_cast<std::size_t>(n - 1)); }
  // The page shown, or null.
  QWidget* ShownPage() const;

  // After the frame closed: the hot-key warning's choice to change the keys.
  void SetOpenHotKeyPage(std::function<void()> open) { m_openHotKeyPage = std::move(open); }
  // How the hot-key warning runs (tests answer it): its result.
  void SetRunWarning(std::function<int(int kind)> run) { m_runWarning = std::move(run); }

 protected:
  bool OnInitDialog() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreatePages();
  bool SaveAllPages();

  SetupEffects& m_effects;
  UserSetup& m_setup;
  bool m_sendingDisabled;
  int m_currentPage = 1;
  bool m_closing = false;
  std::array<std::unique_ptr<SetupPage>, kPageCount> m_pages;
  QImage m_tabIcons;
  std::function<void()> m_openHotKeyPage;
  std::function<int(int)> m_runWarning;
};
