/*
 * Answers the account questions of the settings pages from the live connection, the sign-in values
 * and the main window, unless a replacement has been registered. Callers go through Program() on
 * each use, so a replacement takes effect at once.
 */
#include "AccountEffects.h"

#include "ChangedAccountNotice.h"
#include "Communicate.h"
#include "KivDlg.h"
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
    // Read once so that both comparisons see the same state even if it changes meanwhile.
    const std::int32_t state = ConnectionState.load();
    return state == 2 || state == 3;
  }
  QString EnteredAccount() const override { return SignInValues::EnteredAccount(); }
  void LeaveChangedAccount(int mark) override {
    // Without a main window there is nothing to sign off, and the call does nothing.
    if (CKivDlg* main = CKivDlg::Instance()) SignOffChangedAccount(*main, mark);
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
