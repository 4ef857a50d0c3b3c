#pragma once
// What the password and account-binding pages need of the signed-in account: the account and
// the digest of this sign-in's password, whether the client is signed in, the name the user
// signed in with, and the sign-off when that name was unbound. The program's come from the
// connection and the main window; tests register their own. UI thread.

#include <QString>

class AccountEffects {
 public:
  virtual ~AccountEffects() = default;
  // The account the client signed in with (a route answer may have replaced the typed one).
  virtual QString SignInAccount() const = 0;
  // Lower-case hex MD5 of this sign-in's password; empty while not signed in.
  virtual QString PasswordDigest() const = 0;
  virtual bool SignedIn() const = 0;
  // The name as the user typed it at sign-in (the account, a bound e-mail or mobile number).
  virtual QString EnteredAccount() const = 0;
  // The name the user signed in with was unbound (mark 2 the e-mail, 1 the mobile number):
  // presence changes are refused from now on, the client goes offline and "下线通知" asks to
  // sign in again; "重新登录" starts the program anew with "changeuser" and quits.
  virtual void LeaveChangedAccount(int mark) = 0;

  // The program's, or the one registered.
  static AccountEffects& Program();
  // A caller-owned replacement; null gives back the program's.
  static void SetProgram(AccountEffects* effects);
};
