/*
 * Takes the clock's id, or the last id plus one when that is larger.
 */
#include "LocalMessageIds.h"

#include <algorithm>
#include <ctime>

std::uint64_t NextLocalMessageId() {
  static std::uint64_t last = 0;
  const std::uint64_t now = static_cast<std::uint64_t>(std::time(nullptr)) << 20;
  last = std::max(last + 1, now);
  return last;
}
