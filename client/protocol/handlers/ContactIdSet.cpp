/*
 * Keeps one id set for the whole process behind a mutex: writers move in a complete set, readers
 * get a copy.
 */
#include "ContactIdSet.h"

#include <mutex>

namespace {

std::mutex idsMutex;
std::set<std::uint32_t> existingIds;

}  // namespace

namespace ContactIdSet {

void Replace(std::set<std::uint32_t> ids) {
  std::lock_guard lock(idsMutex);
  existingIds = std::move(ids);
}

std::set<std::uint32_t> Current() {
  std::lock_guard lock(idsMutex);
  return existingIds;
}

}  // namespace ContactIdSet
