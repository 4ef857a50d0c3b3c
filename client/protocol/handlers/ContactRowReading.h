#pragma once
// The contact rows of the contact list (10) and the organisation tree (125): u32 N, then N
// rows of id, [parent id, type,] account, nickname, name, description, avatar index, sex,
// e-mail, mobile, telephone and update time (texts as u32 length and UTF-8 bytes). Every
// length is checked against the bytes that arrived.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "ContactRecords.h"

// The fewest bytes a row takes: its numbers and the lengths of its seven empty texts.
constexpr std::size_t MinContactRowBytes(bool withParentAndType) {
  return 4 + (withParentAndType ? 8 : 0) + 7 * 4 + 4 + 2 + 4;
}

// The bytes of the row that starts at data, read from its lengths alone; nothing while the
// size bytes do not hold all of it.
std::optional<std::size_t> ContactRowSize(const std::uint8_t* data, std::size_t size,
                                          bool withParentAndType);

// Reads one row and advances the cursor; false when the row is cut off or a text is no UTF-8.
bool ReadContactRow(const std::uint8_t*& cursor, std::size_t& remaining, bool withParentAndType,
                    ContactUpdateRecord& row);

// The rows of a whole answer body; nothing when the body holds no count or any row is cut off
// or unreadable. Bytes after the N rows are not looked at; rowsEnd (when given) gets where
// they begin.
std::unique_ptr<ContactUpdateRows> ReadContactRows(const std::uint8_t* body, std::size_t size,
                                                   bool withParentAndType,
                                                   std::size_t* rowsEnd = nullptr);

// The bound login names after the rows of a contact list (answer 10) that begin at at: two
// counted UTF-8 texts, e-mail then mobile number. Nothing when they did not arrive whole (a
// list without them, or cut off).
std::optional<OwnLoginNames> ReadOwnLoginNames(const std::uint8_t* body, std::size_t size,
                                               std::size_t at);
