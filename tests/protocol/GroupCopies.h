#pragma once
// Building the heap copies that the relays hand to the group routines: a whole packet (read at
// packet offsets) and a reassembled message (body from offset 16 on).

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "ConnectionMessages.h"

// A single packet of size bytes (at least 36, as the relay zero-fills it) with the command and
// the given u32 / u16 fields at their offsets.
inline PacketCopy PacketOf(std::uint16_t command, std::size_t size,
                           std::initializer_list<std::pair<std::size_t, std::uint32_t>> u32s,
                           std::initializer_list<std::pair<std::size_t, std::uint16_t>> u16s = {}) {
  PacketCopy copy;
  copy.bytes.assign(std::max<std::size_t>(size, 36), 0);
  copy.bytes[0] = static_cast<std::uint8_t>(size);
  copy.bytes[1] = static_cast<std::uint8_t>(size >> 8);
  copy.bytes[2] = static_cast<std::uint8_t>(command);
  copy.bytes[3] = static_cast<std::uint8_t>(command >> 8);
  for (const auto& [offset, value] : u32s)
    StoreU32BE(copy.bytes.data() + offset, value);
  for (const auto& [offset, value] : u16s)
    StoreU16BE(copy.bytes.data() + offset, value);
  return copy;
}

// Writes a UTF-8 text at offset of a copy.
inline void PutText(PacketCopy& copy, std::size_t offset, const QByteArray& text) {
  std::copy(text.begin(), text.end(), copy.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A reassembled message with this body.
inline PacketCopy MessageOf(std::uint16_t command, const BodyBytes& body) {
  PacketCopy copy;
  copy.bytes.assign(16, 0);
  copy.bytes.insert(copy.bytes.end(), body.Get().begin(), body.Get().end());
  copy.bytes[2] = static_cast<std::uint8_t>(command);
  copy.bytes[3] = static_cast<std::uint8_t>(command >> 8);
  const auto total = static_cast<std::uint32_t>(copy.bytes.size());
  for (int i = 0; i < 4; ++i)
    copy.bytes[4 + i] = static_cast<std::uint8_t>(total >> (8 * i));
  return copy;
}
