#pragma once
// What the command line tells the login window.
//
// No argument: a normal start. One argument: started by another instance ("changeuser" for
// more accounts, "changeuserex", in any letter case, to change the account; any other word
// counts as "changeuser"). Two arguments: an account and its password scrambled with the
// account as key, signed in at once (the update assistant's hand-over); the process blanks the
// password's argument in its own memory as soon as it has read it, so that the process list
// shows it no longer. Three arguments "<account> --password-fd <N>": the same start with the
// password read from the inherited descriptor N (up to a line end or the end of the input),
// so that the process list never shows it. Any other three or more: a normal start.

#include <QString>
#include <QStringList>

struct LoginStart {
  bool startedWithArgument = false;
  bool changeAccount = false;
  QString account;            // two arguments: the account
  QString scrambledPassword;  // two arguments: the scrambled password
  QString passwordMd5;        // two arguments: lower-case hex MD5 of the recovered password
  // The argument that carried the password (to be blanked), -1 when none did.
  int passwordArgument = -1;
  // "--password-fd": the descriptor the password is still to be read from, -1 when none.
  int passwordFd = -1;

  bool IsAutomatic() const { return !account.isEmpty() && !passwordMd5.isEmpty(); }
};

// The arguments without the program itself.
LoginStart ParseCommandLine(const QStringList& arguments);

// The longest password read from a descriptor, in bytes.
inline constexpr int kMaxDescriptorPassword = 1024;
// How long the descriptor may keep the password waiting, in milliseconds.
inline constexpr int kDescriptorPasswordWaitMs = 5000;

// Reads the password of a "--password-fd" start from its descriptor and closes it: afterwards
// the start is the same as with a scrambled password (IsAutomatic). False, and a normal start
// left (no account), when nothing arrives in time, the read fails or the password is empty or
// longer than kMaxDescriptorPassword; the log says which.
bool ReadPasswordFromDescriptor(LoginStart& start);
