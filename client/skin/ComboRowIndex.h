#pragma once
// The rows of a drop-down list by their entry index: row n of the list is entry n of its
// combo. Deleting a row renumbers the rows above it, so that the indexes stay 0 to count - 1.

#include <map>

#include "TreeItemWalk.h"

class CComboRowIndex {
 public:
  // Records the item as the row after the last one.
  void Add(HTREEITEM item);
  // Forgets row n and moves every row above it down by one; the item of row n, or none.
  HTREEITEM Remove(int n);
  void Clear();
  // The item of row n, or none.
  HTREEITEM ItemOf(int n) const;
  // The index of the item's row, or -1.
  int IndexOf(HTREEITEM item) const;
  int Count() const { return static_cast<int>(m_mapIndex.size()); }
  // The index the next added row gets.
  int NextIndex() const { return m_nNextIndex; }

 private:
  std::map<HTREEITEM, int> m_mapIndex;
  int m_nNextIndex = 0;
};
