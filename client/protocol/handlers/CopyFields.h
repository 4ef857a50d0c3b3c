#pragma once
// Reading the fixed fields of a packet copy posted to the main window. Fixed-size copies are
// zero-filled up to their size; a field that lies beyond the copy reads as 0 all the same.
// A reassembled copy's body starts at offset 16 and ends at the copy's end.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ByteOrder.h"
#include "ConnectionMessages.h"

inline std::uint32_t CopyU32(const PacketCopy& copy, std::size_t offset) {
  return copy.bytes.size() >= offset + 4 ? LoadU32BE(copy.bytes.data() + offset) : 0;
}

inline std::uint16_t CopyU16(const PacketCopy& copy, std::size_t offset) {
  return copy.bytes.size() >= offset + 2 ? LoadU16BE(copy.bytes.data() + offset) : 0;
}

// The sequence number of a single packet's copy (host order at offset 4).
inline std::uint32_t CopySeqNum(const PacketCopy& copy) {
  if (copy.bytes.size() < 8) return 0;
  std::uint32_t value = 0;
  std::memcpy(&value, copy.bytes.data() + 4, sizeof value);
  return value;
}

// The body of a reassembled copy: cursor and length.
struct CopyBody {
  const std::uint8_t* cursor = nullptr;
  std::size_t remaining = 0;
};

inline CopyBody ReassembledBody(const PacketCopy& copy) {
  if (copy.bytes.size() < 16) return {};
  return {copy.bytes.data() + 16, copy.bytes.size() - 16};
}
