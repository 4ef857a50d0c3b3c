#pragma once
// A keyring held in memory, for tests and for runs without a desktop. SetAvailable(false) makes
// it behave as a keyring that does not answer.

#include <QHash>

#include "PasswordKeyring.h"

class MemoryKeyring final : public PasswordKeyring {
 public:
  bool Store(const QString& account, const QString& secret) override;
  Lookup Find(const QString& account) override;
  bool Remove(const QString& account) override;

  void SetAvailable(bool available) { m_available = available; }
  int Size() const { return static_cast<int>(m_secrets.size()); }

 private:
  QHash<QString, QString> m_secrets;
  bool m_available = true;
};
