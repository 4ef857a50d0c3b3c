/*
 * Builds and walks the keyboard focus order. BuildTabRing links entries by object pointer, and
 * WalkTabRing follows those links by looking each pointer up again, so the order of the vector
 * does not matter to the walk. CycleFocus is separate and steps through a plain list of windows.
 */
#include "TabRing.h"

#include <QApplication>

#include <algorithm>

std::vector<TabRingEntry> BuildTabRing(const std::vector<std::pair<void*, int>>& pending) {
  std::vector<TabRingEntry> ring;
  const std::size_t n = pending.size();
  if (n < 2) return ring;
  for (std::size_t i = 0; i < n; ++i) {
    // Adding n before subtracting keeps the unsigned index from wrapping: with n = 3, entry 0 gets
    // entry 2 before it and entry 1 after it.
    ring.push_back({pending[i].second, pending[i].first, pending[(i + n - 1) % n].first,
                    pending[(i + 1) % n].first});
  }
  return ring;
}

const TabRingEntry* WalkTabRing(const std::vector<TabRingEntry>& ring, const void* current,
                                bool forward,
                                const std::function<bool(const TabRingEntry&)>& canFocus) {
  auto find = [&](const void* object) -> const TabRingEntry* {
    const auto it = std::find_if(ring.begin(), ring.end(),
                                 [&](const TabRingEntry& e) { return e.pObject == object; });
    // Points into ring, so the result holds only while the vector is unchanged.
    return it == ring.end() ? nullptr : &*it;
  };
  const void* object = current;
  // Each step visits another entry; a ring that never returns to the start (entries linked
  // past each other) ends after every entry was seen once.
  for (std::size_t steps = 0; steps <= ring.size(); ++steps) {
    const TabRingEntry* entry = find(object);
    if (!entry) return nullptr;
    const void* linked = forward ? entry->pNext : entry->pPrev;
    if (!linked) return nullptr;
    const TabRingEntry* target = find(linked);
    if (!target) return nullptr;
    // Tested before the return to the start is noticed, so when the current object alone is
    // focusable, its own entry is returned.
    if (canFocus(*target)) return target;
    object = linked;
    if (object == current) return nullptr;
  }
  return nullptr;
}

void CycleFocus(const std::vector<QWidget*>& windows, bool forward) {
  if (windows.empty()) return;
  const auto it = std::find(windows.begin(), windows.end(), QApplication::focusWidget());
  if (it == windows.end()) return;
  const std::size_t n = windows.size();
  const std::size_t index = static_cast<std::size_t>(it - windows.begin());
  QWidget* next = windows[forward ? (index + 1) % n : (index + n - 1) % n];
  // A null neighbour is not skipped; the focus then stays where it is.
  if (next) next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
