#include "ComboRowIndex.h"

#include <algorithm>

void CComboRowIndex::Add(HTREEITEM item) {
  m_rows.push_back(item);
}

HTREEITEM CComboRowIndex::Remove(int n) {
  const HTREEITEM item = ItemOf(n);
  if (item != HTREEITEM{}) m_rows.erase(m_rows.begin() + n);
  return item;
}

void CComboRowIndex::Clear() {
  m_rows.clear();
}

HTREEITEM CComboRowIndex::ItemOf(int n) const {
  return n >= 0 && n < Count() ? m_rows[static_cast<std::size_t>(n)] : HTREEITEM{};
}

int CComboRowIndex::IndexOf(HTREEITEM item) const {
  const auto found = std::find(m_rows.begin(), m_rows.end(), item);
  return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}
