#pragma once
// The 80-byte font record of chat, multi-person and broadcast messages. It travels in the
// client's own byte order (little-endian numbers, UTF-16LE face), unlike every other body
// field:
//
//   0 reserved (0)   1 bold   2 italic   3 underline   4 strike-out   5-7 padding
//   8 colour (i32 COLORREF)   12 face (32 UTF-16 units, zero-terminated)   76 height (i32)

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct MessageFont {
  static constexpr std::size_t kSize = 80;
  static constexpr std::size_t kFaceUnits = 32;

  std::uint8_t reserved = 0;
  std::uint8_t bold = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::int32_t colour = 0;
  QString face;  // at most 31 units are written, then the terminator
  std::int32_t height = 0;

  // The record that stands in when a message carries none: no style, colour 0, "宋体", 200.
  static MessageFont Default();
  // Reads a record; the face ends at its first zero unit or after 32 units.
  static MessageFont FromBytes(std::span<const std::uint8_t, kSize> bytes);
  std::array<std::uint8_t, kSize> ToBytes() const;

  bool operator==(const MessageFont&) const = default;
};
