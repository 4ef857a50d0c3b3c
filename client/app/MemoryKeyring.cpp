#include "MemoryKeyring.h"

bool MemoryKeyring::Store(const QString& account, const QString& secret) {
  if (!m_available) return false;
  m_secrets.insert(account, secret);
  return true;
}

std::optional<QString> MemoryKeyring::Load(const QString& account) {
  if (!m_available) return std::nullopt;
  const auto it = m_secrets.constFind(account);
  if (it == m_secrets.constEnd()) return std::nullopt;
  return *it;
}

bool MemoryKeyring::Remove(const QString& account) {
  if (!m_available) return false;
  m_secrets.remove(account);
  return true;
}
