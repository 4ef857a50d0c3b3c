#include "DataLineHistoryPages.h"

#include <algorithm>

#include "DataLineStatements.h"

DataLineHistoryPages::DataLineHistoryPages() : m_cursor(std::max(0, GetDataLineMaxId())) {}

bool DataLineHistoryPages::HasMore() const {
  return m_cursor >= 1 && m_cursor - CountDataLineHidden(m_cursor) >= 1;
}

std::vector<DataLineItem> DataLineHistoryPages::Next() {
  const std::int32_t size = m_first ? kFirstPage : kFurtherPage;
  m_first = false;
  std::vector<DataLineItem> rows;
  // Each read covers the ids just below the cursor, as many as rows are still missing; the
  // hidden rows among them leave room for the next read.
  while (static_cast<std::int32_t>(rows.size()) < size && HasMore()) {
    const std::int32_t missing = size - static_cast<std::int32_t>(rows.size());
    GetDataLinePage(m_cursor, missing, rows);
    m_cursor = std::max(0, m_cursor - missing);
  }
  return rows;
}
