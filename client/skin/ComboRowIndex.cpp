/*
 * Keeps the item-to-row map of a drop-down list gapless; lookups by row scan the map, lookups by
 * item use its key.
 */
#include "ComboRowIndex.h"

void CComboRowIndex::Add(HTREEITEM item) {
  // The right side is evaluated before the key is inserted, so the first item gets 0.
  m_mapIndex[item] = Count();
  m_nNextIndex = Count();
}

HTREEITEM CComboRowIndex::Remove(int n) {
  const HTREEITEM item = ItemOf(n);
  if (item == HTREEITEM{}) return item;
  m_mapIndex.erase(item);
  m_nNextIndex = Count();
  for (auto& [row, index] : m_mapIndex) {
    if (index > n) --index;
  }
  return item;
}

void CComboRowIndex::Clear() {
  m_mapIndex.clear();
  m_nNextIndex = 0;
}

HTREEITEM CComboRowIndex::ItemOf(int n) const {
  for (const auto& [item, index] : m_mapIndex) {
    if (index == n) return item;
  }
  return HTREEITEM{};
}

int CComboRowIndex::IndexOf(HTREEITEM item) const {
  const auto found = m_mapIndex.find(item);
  return found == m_mapIndex.end() ? -1 : found->second;
}
