#pragma once
// The rows of the file-receive rules manager over the account's rule set: one row per rule in
// the set's order. Adding, changing and deleting a rule write the rules file at once; a new
// order is written only by SaveOrder (the manager's "确定").

#include <memory>
#include <vector>

#include "FileRule.h"

class FileRuleSet;

class FileRuleList {
 public:
  // Which of "修改", "删除", "上移" and "下移" can be used for a selection.
  struct Buttons {
    bool modify = false;
    bool remove = false;
    bool up = false;
    bool down = false;
    bool operator==(const Buttons&) const = default;
  };

  explicit FileRuleList(FileRuleSet& set);

  int Count() const { return static_cast<int>(m_rows.size()); }
  FileRule& Row(int row) const { return *m_rows.at(static_cast<std::size_t>(row)); }

  static Buttons ButtonsFor(const std::vector<int>& selectedRows, int rowCount);

  // Writes the rule into the rules file and appends its row; false (nothing kept) on failure.
  bool Add(std::unique_ptr<FileRule> rule);
  // Gives the row's rule the edited senders and path and rewrites its section; on failure
  // the rule keeps its texts and the result is false.
  bool Change(int row, const FileRule& edited);
  // Removes the rules of the rows from the top down until one cannot be removed; the number
  // removed (the rows of the removed rules are gone).
  int Remove(std::vector<int> rows);
  // Exchanges the row with the one above or below it; the row it now has, or -1 at the edge.
  int MoveUp(int row);
  int MoveDown(int row);
  // Every rule's position becomes its row and its section is rewritten; false when one
  // could not be written.
  bool SaveOrder();

 private:
  FileRuleSet& m_set;
  std::vector<FileRule*> m_rows;
};
