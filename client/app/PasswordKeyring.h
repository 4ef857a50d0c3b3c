#pragma once
// Where the login window keeps remembered passwords: a store of one secret per account name.
// The program uses the desktop's keyring (DesktopKeyring); tests and headless runs install a
// MemoryKeyring with SetCurrent.

#include <QString>

#include <optional>

class PasswordKeyring {
 public:
  virtual ~PasswordKeyring() = default;

  // Replaces the account's secret. False when the keyring could not keep it.
  virtual bool Store(const QString& account, const QString& secret) = 0;
  // What the keyring answered for an account: its secret, or none (answered), or no answer at
  // all (locked, refused, no keyring).
  struct Lookup {
    std::optional<QString> secret;
    bool answered = false;
  };
  virtual Lookup Find(const QString& account) = 0;
  // The account's secret; nullopt when there is none or the keyring did not answer.
  std::optional<QString> Load(const QString& account) { return Find(account).secret; }
  // True when the keyring holds no secret for the account afterwards (also when it held none).
  virtual bool Remove(const QString& account) = 0;

  // The process's keyring: the one last given to SetCurrent, else the desktop keyring (made on
  // first use and kept until exit). Call from the GUI thread.
  static PasswordKeyring& Current();
  // Installs a keyring the caller owns and keeps alive while it is current; nullptr returns to
  // the desktop keyring.
  static void SetCurrent(PasswordKeyring* keyring);
};
