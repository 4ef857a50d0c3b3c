/*
 * Builds the partner list in one pass: a set remembers the ids already taken while the vector
 * keeps their order, so 7, 3, 7 gives 7, 3.
 */
#include "PickedPartners.h"

#include <set>

std::vector<std::int32_t> PickedPartners(const std::vector<std::int32_t>& picked,
                                         std::int32_t ownId) {
  std::vector<std::int32_t> partners;
  std::set<std::int32_t> taken;
  for (std::int32_t id : picked) {
    if (id == ownId || !taken.insert(id).second) continue;
    partners.push_back(id);
  }
  return partners;
}
