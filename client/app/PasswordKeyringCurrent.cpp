/*
 * Holds the current keyring in an atomic pointer, which is null until SetCurrent stores one.
 */
#include <atomic>

#include "PasswordKeyring.h"

namespace {
std::atomic<PasswordKeyring*> g_current{nullptr};
}  // namespace

PasswordKeyring* PasswordKeyring::Current() {
  return g_current.load();
}

void PasswordKeyring::SetCurrent(PasswordKeyring* keyring) {
  g_current.store(keyring);
}
