#pragma once
// The signed-in account for the password and binding pages' tests, registered while the
// object lives: the account, the digest of its password, the name typed at sign-in and
// whether it is signed in are what the test sets; each sign-off after an unbind is recorded.

#include <vector>

#include "AccountEffects.h"
#include "Md5.h"

class RecordingAccount : public AccountEffects {
 public:
  RecordingAccount(const QString& account, const QString& password)
      : account(account), entered(account) {
    Md5HexUtf8(password, digest);
    SetProgram(this);
  }
  ~RecordingAccount() override { SetProgram(nullptr); }

  QString SignInAccount() const override { return account; }
  QString PasswordDigest() const override { return digest; }
  bool SignedIn() const override { return signedIn; }
  QString EnteredAccount() const override { return entered; }
  void LeaveChangedAccount(int mark) override { left.push_back(mark); }

  QString account;
  QString digest;
  QString entered;
  bool signedIn = true;
  std::vector<int> left;
};
