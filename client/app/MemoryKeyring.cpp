/*
 * Keeps the secrets in a hash by account. While unavailable, each operation fails without touching
 * the hash, so the secrets return when it is available again.
 */
#include "MemoryKeyring.h"

bool MemoryKeyring::Store(const QString& account, const QString& secret) {
  if (!m_available) return false;
  m_secrets.insert(account, secret);
  return true;
}

PasswordKeyring::Lookup MemoryKeyring::Find(const QString& account) {
  if (!m_available) return {};
  const auto it = m_secrets.constFind(account);
  // No secret, yet answered.
  if (it == m_secrets.constEnd()) return {std::nullopt, true};
  return {*it, true};
}

bool MemoryKeyring::Remove(const QString& account) {
  if (!m_available) return false;
  m_secrets.remove(account);
  return true;
}
