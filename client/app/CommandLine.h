#pragma once
// What the command line tells the login window.
//
// No argument: a normal start. One argument: started by another instance ("changeuser" for
// more accounts, "changeuserex", in any letter case, to change the account; any other word
// counts as "changeuser"). Two arguments: an account and its password scrambled with the
// account as key, signed in at once. Three or more: a normal start.

#include <QString>
#include <QStringList>

struct LoginStart {
  bool startedWithArgument = false;
  bool changeAccount = false;
  QString account;            // two arguments: the account
  QString scrambledPassword;  // two arguments: the scrambled password
  QString passwordMd5;        // two arguments: lower-case hex MD5 of the recovered password

  bool IsAutomatic() const { return !account.isEmpty() && !passwordMd5.isEmpty(); }
};

// The arguments without the program itself.
LoginStart ParseCommandLine(const QStringList& arguments);
