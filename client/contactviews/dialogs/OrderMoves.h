#pragma once
// Moving one entry of a list that the user puts in order (the group order dialogs, the
// quick-reply order window).

#include <utility>
#include <vector>

// Moves the entry at index after the entry at target (-1: before the first); the moved
// entry's new index. A move onto itself or with an index out of range changes nothing and
// returns index.
template <typename T>
int MoveEntryAfter(std::vector<T>& entries, int index, int target) {
  const int count = static_cast<int>(entries.size());
  if (index < 0 || index >= count || target < -1 || target >= count || target == index)
    return index;
  T moved = std::move(entries[index]);
  entries.erase(entries.begin() + index);
  // The target shifts down by one when it was below the moved entry.
  const int at = (target < index ? target : target - 1) + 1;
  entries.insert(entries.begin() + at, std::move(moved));
  return at;
}

// Moves the entry at index before the entry at target.
template <typename T>
int MoveEntryBefore(std::vector<T>& entries, int index, int target) {
  if (target < 0 || target >= static_cast<int>(entries.size())) return index;
  return MoveEntryAfter(entries, index, target - 1 == index ? index : target - 1);
}
