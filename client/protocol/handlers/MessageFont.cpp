/*
 * Converts a font between its fields and the fixed record, with each number put together or taken
 * apart by shifts so that the result does not depend on the host's byte order. FromBytes and
 * ToBytes share the offsets and the two little-endian helpers, so a change of layout must be made
 * in both.
 */
#include "MessageFont.h"

namespace {

constexpr std::size_t kColourOffset = 8;
constexpr std::size_t kFaceOffset = 12;
constexpr std::size_t kHeightOffset = 76;

void StoreI32LE(std::uint8_t* out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t LoadI32LE(const std::uint8_t* in) {
  std::uint32_t bits = 0;
  // Starts at the highest byte, so that the first byte ends up lowest: C8 00 00 00 gives 200.
  for (int i = 3; i >= 0; --i)
    bits = (bits << 8) | in[i];
  return static_cast<std::int32_t>(bits);
}

}  // namespace

MessageFont MessageFont::Default() {
  MessageFont font;
  font.face = QStringLiteral("宋体");
  font.height = 200;
  return font;
}

MessageFont MessageFont::FromBytes(std::span<const std::uint8_t, kSize> bytes) {
  MessageFont font;
  font.reserved = bytes[0];
  font.bold = bytes[1];
  font.italic = bytes[2];
  font.underline = bytes[3];
  font.strikeOut = bytes[4];
  font.colour = LoadI32LE(bytes.data() + kColourOffset);
  for (std::size_t i = 0; i < kFaceUnits; ++i) {
    const std::uint8_t* unit = bytes.data() + kFaceOffset + 2 * i;
    const char16_t value = static_cast<char16_t>(unit[0] | (unit[1] << 8));
    if (value == 0) break;
    font.face.append(QChar(value));
  }
  font.height = LoadI32LE(bytes.data() + kHeightOffset);
  return font;
}

std::array<std::uint8_t, MessageFont::kSize> MessageFont::ToBytes() const {
  std::array<std::uint8_t, kSize> bytes{};
  bytes[0] = reserved;
  bytes[1] = bold;
  bytes[2] = italic;
  bytes[3] = underline;
  bytes[4] = strikeOut;
  StoreI32LE(bytes.data() + kColourOffset, colour);
  // One unit is held back for the terminator, which the zero-filled array already supplies.
  // FromBytes accepts 32 units, so a completely filled face loses its last unit when written back.
  const qsizetype units = std::min<qsizetype>(face.size(), kFaceUnits - 1);
  for (qsizetype i = 0; i < units; ++i) {
    const char16_t value = face.at(i).unicode();
    bytes[kFaceOffset + 2 * i] = static_cast<std::uint8_t>(value);
    bytes[kFaceOffset + 2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  StoreI32LE(bytes.data() + kHeightOffset, height);
  return bytes;
}
