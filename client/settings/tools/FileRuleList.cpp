/*
 * Keeps the display order of the file rules in m_rows, plain pointers to rules held by m_set.
 * Adding and removing go through the set first, and the rows follow if it agrees. Moves change the
 * rows alone until SaveOrder() writes the positions.
 */
#include "FileRuleList.h"

#include <algorithm>
#include <utility>

#include "FileRuleSet.h"

FileRuleList::FileRuleList(FileRuleSet& set) : m_set(set) {
  for (const auto& rule : m_set.Rules())
    m_rows.push_back(rule.get());
}

FileRuleList::Buttons FileRuleList::ButtonsFor(const std::vector<int>& selectedRows, int rowCount) {
  if (selectedRows.empty()) return {};
  if (selectedRows.size() >= 2) return {false, true, false, false};
  const int row = selectedRows.front();
  // With three rows, row 0 can move down but not up, and row 2 the reverse.
  return {true, true, row > 0, row < rowCount - 1};
}

bool FileRuleList::Add(std::unique_ptr<FileRule> rule) {
  FileRule* added = rule.get();
  if (!m_set.AddRule(std::move(rule))) return false;
  m_rows.push_back(added);
  return true;
}

bool FileRuleList::Change(int row, const FileRule& edited) {
  FileRule& rule = Row(row);
  // The rule is edited in place, so this copy restores it when the update fails.
  const FileRule before = rule;
  rule.id = edited.id;
  rule.sender = edited.sender;
  rule.path = edited.path;
  if (m_set.UpdateRule(rule)) return true;
  rule = before;
  return false;
}

int FileRuleList::Remove(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  int removed = 0;
  for (const int row : rows) {
    // Each removal shifts later rows up by one: of rows 1 and 3, the second is found at 2. This
    // needs the sorted list without duplicates.
    const int at = row - removed;
    if (at < 0 || at >= Count() || !m_set.RemoveRule(Row(at))) break;
    m_rows.erase(m_rows.begin() + at);
    ++removed;
  }
  return removed;
}

int FileRuleList::MoveUp(int row) {
  if (row <= 0 || row >= Count()) return -1;
  std::swap(m_rows[static_cast<std::size_t>(row)], m_rows[static_cast<std::size_t>(row - 1)]);
  return row - 1;
}

int FileRuleList::MoveDown(int row) {
  if (row < 0 || row >= Count() - 1) return -1;
  std::swap(m_rows[static_cast<std::size_t>(row)], m_rows[static_cast<std::size_t>(row + 1)]);
  return row + 1;
}

bool FileRuleList::SaveOrder() {
  bool written = true;
  for (int row = 0; row < Count(); ++row) {
    Row(row).position = QString::number(row);
    // The update stands first in the condition, so one failure does not keep the remaining rows
    // from being written.
    written = m_set.UpdateRule(Row(row)) && written;
  }
  return written;
}
