/*
 * Holds the registered directory in an atomic pointer, null until Register stores one; nothing
 * here deletes it.
 */
#include "ContactDirectory.h"

#include <atomic>

namespace {
std::atomic<ContactDirectory*> g_directory{nullptr};
}

ContactDirectory* ContactDirectory::Current() {
  return g_directory.load();
}

void ContactDirectory::Register(ContactDirectory* directory) {
  g_directory.store(directory);
}
