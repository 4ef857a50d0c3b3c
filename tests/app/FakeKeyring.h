#pragma once
// A keyring in memory for the login tests; it can be made to refuse every write.

#include <QHash>

#include "PasswordKeyring.h"

class FakeKeyring : public PasswordKeyring {
 public:
  bool Store(const QString& account, const QString& secret) override {
    if (refuse) return false;
    secrets.insert(account, secret);
    return true;
  }
  std::optional<QString> Load(const QString& account) override {
    const auto it = secrets.constFind(account);
    if (it == secrets.cend()) return std::nullopt;
    return *it;
  }
  bool Remove(const QString& account) override {
    secrets.remove(account);
    return true;
  }

  QHash<QString, QString> secrets;
  bool refuse = false;
};
