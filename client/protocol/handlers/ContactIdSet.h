#pragma once
// The ids of every contact that still exists, as the last answer 68 listed them. The process
// thread replaces the set before it posts kMsgContactIds; the main window reads it in its
// handler. Both go through the lock, so a second answer cannot tear the set under a reader.

#include <cstdint>
#include <set>

namespace ContactIdSet {

void Replace(std::set<std::uint32_t> ids);
// A copy of the set.
std::set<std::uint32_t> Current();

}  // namespace ContactIdSet
