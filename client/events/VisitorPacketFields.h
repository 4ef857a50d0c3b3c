#pragma once
// The fields of a visitor packet as the connection hands it to the main window: the record's
// length, the command, the sequence number and the user id (12 bytes), then the body's fields
// in host order. A field beyond the copy reads as nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "ConnectionMessages.h"

namespace VisitorPacket {

// Offsets of the fields the handlers read.
inline constexpr std::size_t kBody = 12;

template <typename T>
std::optional<T> FieldAt(const PacketCopy& copy, std::size_t at) {
  if (copy.bytes.size() < at + sizeof(T)) return std::nullopt;
  T value{};
  std::memcpy(&value, copy.bytes.data() + at, sizeof(T));
  return value;
}

inline std::optional<std::uint32_t> U32At(const PacketCopy& copy, std::size_t at) {
  return FieldAt<std::uint32_t>(copy, at);
}

inline std::optional<std::uint16_t> U16At(const PacketCopy& copy, std::size_t at) {
  return FieldAt<std::uint16_t>(copy, at);
}

}  // namespace VisitorPacket
