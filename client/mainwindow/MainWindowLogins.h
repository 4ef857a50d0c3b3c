#pragma once
// The main window's notices of sign-ins: the last-login notice (made hidden with the panels,
// shown after the sign-in and when another terminal signs in or out), the manager of
// simultaneous sign-ins (one at a time), and the "%d处登录" link with its frame, shown while
// the account is signed in elsewhere too. The connection tells of a change of the signed-in
// terminals from its thread; the change reaches the window as kMsgLoginPlacesChanged. UI
// thread.

#include <functional>
#include <memory>

#include "LastLoginDlg.h"
#include "LoginManageDlg.h"
#include "WinTypes.h"

class CExControl;
struct TerminalNotice;
class QWidget;

// The connection's change of the signed-in terminals, handed to the user-interface thread.
inline constexpr UINT kMsgLoginPlacesChanged = WM_USER + 101;

class CMainWindowLogins {
 public:
  // owner: the main window (the notice's parent), whose handle the changes are posted to;
  // element: its element of an id; identity: the own name, account and picture.
  CMainWindowLogins(QWidget& owner, std::function<CExControl&(int)> element,
                    std::function<CLastLoginDlg::Identity()> identity);
  ~CMainWindowLogins();
  CMainWindowLogins(const CMainWindowLogins&) = delete;
  CMainWindowLogins& operator=(const CMainWindowLogins&) = delete;

  // The changes of the signed-in terminals are posted to the window (from its creation to
  // its end).
  void Attach(HWND window);
  void Detach(HWND window);

  // Creates the last-login notice hidden (with the panels); later calls change nothing.
  void CreateLastLoginNotice();
  // Shows the notice of the last sign-in (creating it first) unless the account never signed
  // in before; false then.
  bool ShowLastLoginNotice();
  CLastLoginDlg* LastLoginNotice() const { return m_lastLoginDlg.get(); }
  // Another terminal signed in or out: the notice, once made, shows it unless it is quiet.
  void OnTerminalEvent(const TerminalNotice& event);
  // Opens the manager of simultaneous sign-ins, or restores, raises and refills the open one.
  void OpenLoginManager();
  // The open manager, or null.
  CLoginManageDlg* LoginManager() const { return m_loginManageDlg.get(); }
  // The "%d处登录" link and its frame, and the open manager's rows, follow the terminals.
  void UpdateLoginPlaces();

 private:
  QWidget& m_owner;
  std::function<CExControl&(int)> m_element;
  std::function<CLastLoginDlg::Identity()> m_identity;
  std::unique_ptr<CLastLoginDlg> m_lastLoginDlg;
  std::unique_ptr<CLoginManageDlg> m_loginManageDlg;
};
