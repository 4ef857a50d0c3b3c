/*
 * Hands out the installed keyring if there is one; otherwise a function-local static creates the
 * desktop keyring once.
 */
#include "PasswordKeyring.h"

#include "DesktopKeyring.h"

namespace {

PasswordKeyring* g_current = nullptr;

}  // namespace

PasswordKeyring& PasswordKeyring::Current() {
  if (g_current != nullptr) return *g_current;
  static DesktopKeyring desktop;
  return desktop;
}

void PasswordKeyring::SetCurrent(PasswordKeyring* keyring) {
  g_current = keyring;
}
