#include "AccountEffects.h"

#include "Communicate.h"
#include "KivDlg.h"
#include "MainWindowDesktop.h"
#include "MsgBoxDlg.h"
#include "OwnPresence.h"
#include "SignInValues.h"

namespace {

class ConnectionAccountEffects final : public AccountEffects {
 public:
  QString SignInAccount() const override { return CCommunicate::GetMainAccount(); }
  QString PasswordDigest() const override {
    const auto connection = CCommunicate::Main();
    return connection ? connection->GetPasswordHash() : QString();
  }
  bool SignedIn() const override {
    const std::int32_t state = ConnectionState.load();
    return state == 2 || state == 3;
  }
  QString EnteredAccount() const override { return SignInValues::EnteredAccount(); }
  void LeaveChangedAccount(int mark) override {
    CKivDlg* main = CKivDlg::Instance();
    if (!main) return;
    main->m_nAccountChanged = mark;
    main->Desktop().OwnPresence().SetStatusOffline();
    main->Desktop().OwnPresence().UpdateOwnAvatar();
    CMsgBoxDlg box(main, QStringLiteral("登录帐号信息改变，请重新登录！"),
                   QStringLiteral("下线通知"), 0, true);
    box.m_nLayout = 2;
    box.m_nIcon = 0;
    box.m_nOfflineNotice = 1;
    box.m_bRelogin = true;
    if (box.DoModal() == 1 && box.m_bReloginChosen) {
      main->RestartProgram(QStringLiteral("changeuser"));
      main->QuitApplication();
    }
  }
};

AccountEffects* Registered = nullptr;

}  // namespace

AccountEffects& AccountEffects::Program() {
  static ConnectionAccountEffects program;
  return Registered ? *Registered : program;
}

void AccountEffects::SetProgram(AccountEffects* effects) {
  Registered = effects;
}
