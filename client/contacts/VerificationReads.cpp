/*
 * Gathers the items of all non-zero stamps first, so that one call carries them and their number
 * is returned.
 */
#include "VerificationReads.h"

#include <vector>

#include "ReadMarks.h"

std::size_t SendVerificationRead(std::uint32_t kind, std::span<const std::int64_t> stamps) {
  std::vector<MessageBoxReference> items;
  for (const std::int64_t stamp : stamps)
    if (stamp != 0) items.push_back({kind, 1, 0, 0, stamp});
  if (!items.empty()) SendMessagesRead(items);
  return items.size();
}
