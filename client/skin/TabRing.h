#pragma once
// The keyboard tab ring of a skinned dialog.
//
// A ring entry names one object (a drawn element, kind 1, or a child window, kind 0) and
// the objects before and after it. The objects are identities only: the walk compares the
// pointers and never follows them; the dialog casts them back by the entry's kind.

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

struct TabRingEntry {
  int nKind = 0;  // 1 element (CExControl*), 0 child window (QWidget*)
  void* pObject = nullptr;
  void* pPrev = nullptr;
  void* pNext = nullptr;
  bool operator==(const TabRingEntry&) const = default;
};

// One ring entry per pending (object, kind), in order, each linked to its neighbours and the
// ends linked to each other; nothing with fewer than two pending entries.
std::vector<TabRingEntry> BuildTabRing(const std::vector<std::pair<void*, int>>& pending);

// Walks the ring from the current object forward (next objects) or backward (previous
// objects) and returns the first entry that canFocus accepts. Null when the current object
// or a linked object has no entry, when a link is empty, or when the walk comes back to the
// object it started from (nothing focusable).
const TabRingEntry* WalkTabRing(const std::vector<TabRingEntry>& ring, const void* current,
                                bool forward,
                                const std::function<bool(const TabRingEntry&)>& canFocus);

// Moves the keyboard focus from the window of the list that has it to the next (or the
// previous) one, wrapping at both ends; nothing when the focused window is not in the list.
void CycleFocus(const std::vector<QWidget*>& windows, bool forward);
