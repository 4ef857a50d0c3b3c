#pragma once
// Former contact ids and the ids that replaced them, kept by the main window after the
// organisation's ids were renumbered; stored messages of command 69 are translated with it.
// Thread-safe: the main window replaces the map, the process thread reads it.

#include <cstdint>
#include <map>
#include <optional>

void SetOldContactIds(std::map<std::uint32_t, std::uint32_t> formerToCurrent);
// The current id of a former id, nothing when the id was not renumbered.
std::optional<std::uint32_t> CurrentContactId(std::uint32_t formerId);
