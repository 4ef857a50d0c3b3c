#pragma once
// The desktop's keyring (Secret Service, KWallet) through QtKeychain. Each call starts a job
// and waits for it in a local event loop, at most the given time; a keyring that is absent or
// locked fails the call, and nothing is ever written in plain text instead.

#include <chrono>

#include "PasswordKeyring.h"

namespace QKeychain {
class Job;
}

class DesktopKeyring final : public PasswordKeyring {
 public:
  // service names the program's entries in the keyring; a call that has no answer within wait
  // fails (the desktop may be asking the user to unlock the keyring).
  explicit DesktopKeyring(QString service = QStringLiteral("Pelquardo"),
                          std::chrono::milliseconds wait = std::chrono::seconds(20));

  bool Store(const QString& account, const QString& secret) override;
  Lookup Find(const QString& account) override;
  bool Remove(const QString& account) override;

 private:
  // Starts the job and waits for it. False when it has not finished within m_wait; it then
  // deletes itself when it does.
  bool Run(QKeychain::Job& job) const;

  QString m_service;
  std::chrono::milliseconds m_wait;
};
