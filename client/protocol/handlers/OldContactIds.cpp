/*
 * Keeps the id translation in one process-wide map behind a mutex: a new map replaces the old one
 * whole, and a lookup returns a copy of the value, so nothing refers into the map after the lock
 * is released.
 */
#include "OldContactIds.h"

#include <mutex>

namespace {

struct OldIds {
  std::mutex lock;
  std::map<std::uint32_t, std::uint32_t> map;
};

OldIds& Ids() {
  static OldIds ids;
  return ids;
}

}  // namespace

void SetOldContactIds(std::map<std::uint32_t, std::uint32_t> formerToCurrent) {
  std::lock_guard guard(Ids().lock);
  Ids().map = std::move(formerToCurrent);
}

std::optional<std::uint32_t> CurrentContactId(std::uint32_t formerId) {
  std::lock_guard guard(Ids().lock);
  const auto found = Ids().map.find(formerId);
  if (found == Ids().map.end()) return std::nullopt;
  return found->second;
}
