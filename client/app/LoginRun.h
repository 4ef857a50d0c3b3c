#pragma once
// The modal run of the login window for a start.

#include <QString>

#include "CommandLine.h"
#include "WinTypes.h"

struct LoginOutcome {
  INT_PTR result = IDCANCEL;  // IDOK when an account was signed in
  QString password;           // the signed-in account's password
};

// Constructs the login window with the start's flags, puts a command-line start into its
// signing-in state with the recovered password, runs it modally and reports how it ended.
LoginOutcome RunLoginWindow(const LoginStart& start);
