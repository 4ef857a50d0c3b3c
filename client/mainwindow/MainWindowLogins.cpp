/*
 * Shows the user where and when the account is signed in, through a notice, a manager window and a
 * link in the main panel. A change of the terminals enters through a process-wide relay, which
 * only posts a message to the attached window; UpdateLoginPlaces then refreshes the link and an
 * open manager from the current terminal list. Both windows are made on demand and owned here, the
 * notice being kept for reuse while the manager gives itself up on closing.
 */
#include "MainWindowLogins.h"

#include "ExControl.h"
#include "LoginManageTexts.h"
#include "MainPanelElements.h"
#include "SettingsCalls.h"
#include "SignInValues.h"
#include "TerminalMainWindowCalls.h"
#include "TerminalRecords.h"
#include "WindowRelay.h"

namespace {

class LoginPlacesRelay final : public WindowRelay<TerminalMainWindowCalls> {
 public:
  static LoginPlacesRelay& Instance() {
    static LoginPlacesRelay relay;
    return relay;
  }
  // Only posts, so the calling thread touches no window element itself.
  void UpdateLoginPlaces() override { Post(kMsgLoginPlacesChanged); }
};

}  // namespace

CMainWindowLogins::CMainWindowLogins(QWidget& owner, std::function<CExControl&(int)> element,
                                     std::function<CLastLoginDlg::Identity()> identity)
    : m_owner(owner), m_element(std::move(element)), m_identity(std::move(identity)) {}

CMainWindowLogins::~CMainWindowLogins() = default;

void CMainWindowLogins::Attach(HWND window) {
  LoginPlacesRelay::Instance().Attach(window);
}

void CMainWindowLogins::Detach(HWND window) {
  LoginPlacesRelay::Instance().Detach(window);
}

void CMainWindowLogins::CreateLastLoginNotice() {
  if (m_lastLoginDlg) return;
  // The identity goes in as a callable, not as a value, so it is read when the notice asks for it.
  m_lastLoginDlg = std::make_unique<CLastLoginDlg>(
      &m_owner, CLastLoginDlg::Host{[this] { return m_identity(); },
                                    [] { SettingsCalls::Current().OpenPersonalSetupPage(4); }});
  m_lastLoginDlg->CreateHidden();
}

bool CMainWindowLogins::ShowLastLoginNotice() {
  // An address of 0 marks that there is no earlier sign-in to show; no notice is created then.
  if (SignInValues::LastLoginInfo().address == 0) return false;
  CreateLastLoginNotice();
  m_lastLoginDlg->StartShow(0);
  return true;
}

void CMainWindowLogins::OnTerminalEvent(const TerminalNotice& event) {
  if (event.flag == 1 || !m_lastLoginDlg) return;
  // The notice gets its content before it starts to show, so the previous text does not appear
  // first.
  m_lastLoginDlg->ShowTerminalNotice(event);
  m_lastLoginDlg->StartShow(1);
  m_lastLoginDlg->update();
}

void CMainWindowLogins::OpenLoginManager() {
  if (m_loginManageDlg) {
    m_loginManageDlg->showNormal();
    m_loginManageDlg->raise();
    m_loginManageDlg->activateWindow();
    m_loginManageDlg->FillLogins();
    return;
  }
  // release() empties the pointer at once, so OpenLoginManager can build a new window and
  // UpdateLoginPlaces skips the closing one, even before the deferred deletion has run.
  m_loginManageDlg = std::make_unique<CLoginManageDlg>([this] {
    // The call comes from the window itself: it goes once the call has returned.
    m_loginManageDlg.release()->deleteLater();
  });
  m_loginManageDlg->Create();
}

void CMainWindowLogins::UpdateLoginPlaces() {
  const LoginPlacesIndicator places =
      BuildLoginPlacesIndicator(LoginTerminals::Others(), SignInValues::ProductDisplayName());
  CExControl& link = m_element(MainElement::kLoginPlaces);
  link.SetTipText(places.tip);
  link.SetText(places.caption);
  if (m_loginManageDlg) m_loginManageDlg->FillLogins();
  // Link and frame share one condition and appear together: a count of 1 hides both, 2 shows both.
  link.SetVisible(places.count >= 2);
  m_element(MainElement::kLoginPlacesFrame).SetVisible(places.count >= 2);
}
