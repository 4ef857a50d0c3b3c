#pragma once
// Process-wide values of the signed-in session that start-up sets and the common services
// read: the account and the user folder derived from it.
//
// The user folder is <data folder>/kivuser/<account>. Thread-safe.

#include <QString>

class SessionPaths {
 public:
  // The signed-in account; empty before sign-in.
  static QString Account();
  static void SetAccount(const QString& account);

  // <data folder>/kivuser/<account>; empty while no account is set or when the account is
  // not a plain folder name ("..", separators).
  static QString UserFolder();
};
