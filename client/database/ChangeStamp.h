#pragma once
// A mark of a shared database handle's state: it differs from an earlier mark whenever a row
// of the file may have changed since (a change made through the handle, a commit of another
// connection, the shared handles closed or moved). A result read through the handle can be
// kept for as long as the mark stays the same.

#include <cstdint>
#include <optional>

class CSqlite;

struct ChangeStamp {
  std::uint64_t handlesGeneration = 0;
  std::int64_t changes = 0;      // rows changed through the handle since it was opened
  std::int64_t dataVersion = 0;  // moves when another connection commits
  bool operator==(const ChangeStamp&) const = default;

  // The mark of an open connection; nothing for a connection of its own (its marks cannot be
  // compared with those of the next one) or when it cannot be read.
  static std::optional<ChangeStamp> Of(CSqlite& db);
};
