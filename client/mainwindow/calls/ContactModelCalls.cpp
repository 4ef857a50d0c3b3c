/*
 * Answers any message id with the current time in seconds.
 */
#include "ContactModelCalls.h"

#include <ctime>

std::uint32_t ContactModelCalls::FindMessageStampTime(std::uint64_t /*messageId*/) {
  return static_cast<std::uint32_t>(std::time(nullptr));
}
