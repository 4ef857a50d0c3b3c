#pragma once
// The rows of the data line's history (table dataline), page by page from the newest shown
// row back: the first page holds up to 3 rows, every further page up to 20. Rows the user
// deleted (logtype 0) are skipped and take no place on a page. UI thread.

#include <cstdint>
#include <vector>

#include "DataLineItem.h"

class DataLineHistoryPages {
 public:
  static constexpr std::int32_t kFirstPage = 3;
  static constexpr std::int32_t kFurtherPage = 20;

  // Starts at the newest shown row.
  DataLineHistoryPages();

  // Whether a shown row lies below the rows handed out so far.
  bool HasMore() const;
  // The next page's rows, newest first; empty when none is left.
  std::vector<DataLineItem> Next();

 private:
  std::int32_t m_cursor;  // the highest id not yet read
  bool m_first = true;
};
