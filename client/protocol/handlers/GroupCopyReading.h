#pragma once
// Reading the heap copies that reach the group routines on the user-interface thread, and
// the prompt those routines post. A whole-packet or fixed-size copy is read at packet offsets
// (a field beyond the copy reads 0); a reassembled copy is read through a cursor over its body
// (offset 16 on) that never passes the end.

#include <QString>

#include <cstddef>
#include <cstdint>

#include "ConnectionMessages.h"

std::uint32_t CopyU32(const PacketCopy& copy, std::size_t offset);
std::uint16_t CopyU16(const PacketCopy& copy, std::size_t offset);
// The UTF-8 text of a fixed field (up to its first NUL); false when the bytes are not UTF-8.
bool CopyText(const PacketCopy& copy, std::size_t offset, std::size_t width, QString& text);

// A cursor over the body of a reassembled copy.
struct BodyReader {
  explicit BodyReader(const PacketCopy& copy);
  bool U16(std::uint16_t& value);
  bool U32(std::uint32_t& value);
  // A text up to its NUL, which must lie inside the body.
  bool NulText(QString& text);
  // A u32 byte count and that many bytes (a NUL inside ends the text).
  bool CountedText(QString& text);
  // n u32 ids; false when fewer than 4n bytes remain.
  template <typename Ids>
  bool IdList(std::uint32_t n, Ids& ids) {
    if (remaining / 4 < n) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t id = 0;
      U32(id);
      ids.push_back(static_cast<typename Ids::value_type>(id));
    }
    return true;
  }

  const std::uint8_t* cursor = nullptr;
  std::size_t remaining = 0;
};
