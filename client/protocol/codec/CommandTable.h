#pragma once
// A constant table from command to routine, as the client's dispatch and the stand-in's
// request table keep one: rows sorted by command, each command once, and the commands left
// out on purpose listed apart, each with the reason.

#include <algorithm>
#include <span>

#include "CommandNumbers.h"

template <class Routine>
struct CommandRow {
  CommandNumber command;
  Routine routine;
};

// A command that a table leaves out on purpose.
struct IgnoredCommand {
  CommandNumber command;
  const char* reason;
};

// True when the rows are sorted by command with no command twice.
template <class Routine>
constexpr bool SortedByCommandOnce(std::span<const CommandRow<Routine>> rows) {
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i - 1].command >= rows[i].command) return false;
  return true;
}

// The routine of the command in rows sorted by command; null when it has none.
template <class Routine>
Routine FindRoutine(std::span<const CommandRow<Routine>> rows, CommandNumber command) {
  const auto found = std::lower_bound(
      rows.begin(), rows.end(), command,
      [](const CommandRow<Routine>& row, CommandNumber c) { return row.command < c; });
  return found != rows.end() && found->command == command ? found->routine : nullptr;
}
