#include "FieldRoutines.h"

#include <cstring>
#include <string_view>

#include "ByteOrder.h"
#include "TextConversions.h"

bool AppendUtf8(const QString& text, std::uint8_t*& cursor, std::size_t& room) {
  auto utf8 = WideToMultiByte(text);
  if (!utf8 || room < utf8->size() + 1) return false;
  std::memcpy(cursor, utf8->data(), utf8->size());
  cursor[utf8->size()] = 0;
  cursor += utf8->size() + 1;
  room -= utf8->size() + 1;
  return true;
}

std::size_t Utf8Length(const QString& text) {
  auto utf8 = WideToMultiByte(text);
  return (utf8 ? utf8->size() : static_cast<std::size_t>(text.toUtf8().size())) + 1;
}

bool AppendU16(std::uint16_t value, std::uint8_t*& cursor, std::size_t& room) {
  if (room < 2) return false;
  StoreU16BE(cursor, value);
  cursor += 2;
  room -= 2;
  return true;
}

bool AppendU32(std::uint32_t value, std::uint8_t*& cursor, std::size_t& room) {
  if (room < 4) return false;
  StoreU32BE(cursor, value);
  cursor += 4;
  room -= 4;
  return true;
}

bool ReadU16(std::uint16_t& out, std::size_t& remaining, const std::uint8_t*& cursor) {
  out = 0;
  if (remaining < 2) return false;
  out = LoadU16BE(cursor);
  cursor += 2;
  remaining -= 2;
  return true;
}

bool ReadU32(std::uint32_t& out, std::size_t& remaining, const std::uint8_t*& cursor) {
  out = 0;
  if (remaining < 4) return false;
  out = LoadU32BE(cursor);
  cursor += 4;
  remaining -= 4;
  return true;
}

bool ReadUtf8Field(std::size_t length, const std::uint8_t*& cursor, std::size_t& remaining,
                   QString& out) {
  out.clear();
  if (length == 0) return true;
  if (remaining < length) return false;
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(cursor, 0, length));
  const std::size_t textLength = end != nullptr ? static_cast<std::size_t>(end - cursor) : length;
  auto text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(cursor), textLength));
  if (!text) return false;
  out = std::move(*text);
  cursor += length;
  remaining -= length;
  return true;
}
