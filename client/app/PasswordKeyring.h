#pragma once
// Where remembered sign-in passwords live: the desktop's keyring, behind a small interface so
// that tests put a fake in its place. The process has one current instance (none until start-up
// or a test sets one); without one, nothing is remembered.

#include <QString>

#include <optional>

class PasswordKeyring {
 public:
  virtual ~PasswordKeyring() = default;

  // True when the keyring took the secret.
  virtual bool Store(const QString& account, const QString& secret) = 0;
  // The secret of the account; nothing when there is none or the keyring does not answer.
  virtual std::optional<QString> Load(const QString& account) = 0;
  // True when no secret of the account is left.
  virtual bool Remove(const QString& account) = 0;

  // The current instance, or null. Not owned here.
  static PasswordKeyring* Current();
  static void SetCurrent(PasswordKeyring* keyring);
};
