/*
 * Holds the registered implementation in an atomic pointer; callers must expect null from Current
 * until Register has run.
 */
#include "GroupWindowCalls.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<GroupWindowCalls*> g_current{nullptr};

}  // namespace

std::uint32_t GroupWindowCalls::FindMessageStampTime(std::uint64_t /*messageId*/) {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

GroupWindowCalls* GroupWindowCalls::Current() {
  return g_current.load();
}

// Stores the pointer without taking ownership; null unregisters.
void GroupWindowCalls::Register(GroupWindowCalls* calls) {
  g_current = calls;
}
