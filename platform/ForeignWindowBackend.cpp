/*
 * Hands out the registered backend, creating the X11 one only when Current is called while none is
 * registered.
 */
#include "ForeignWindowBackend.h"

#include "XcbForeignWindowBackend.h"

namespace {
ForeignWindowBackend* g_registered = nullptr;
}  // namespace

ForeignWindowBackend& ForeignWindowBackend::Current() {
  if (g_registered) return *g_registered;
  static XcbForeignWindowBackend desktop;
  return desktop;
}

void ForeignWindowBackend::Register(ForeignWindowBackend* backend) {
  g_registered = backend;
}
