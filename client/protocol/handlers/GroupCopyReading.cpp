/*
 * Reads big-endian numbers and UTF-8 texts from packet copies without passing their end. The free
 * functions take packet offsets and tolerate missing fields, while BodyReader advances through the
 * body and reports failure.
 */
#include "GroupCopyReading.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "FieldRoutines.h"
#include "PostQueue.h"

std::uint32_t CopyU32(const PacketCopy& copy, std::size_t offset) {
  return offset + 4 <= copy.bytes.size() ? LoadU32BE(copy.bytes.data() + offset) : 0;
}

std::uint16_t CopyU16(const PacketCopy& copy, std::size_t offset) {
  return offset + 2 <= copy.bytes.size() ? LoadU16BE(copy.bytes.data() + offset) : 0;
}

bool CopyText(const PacketCopy& copy, std::size_t offset, std::size_t width, QString& text) {
  text.clear();
  // A field that starts beyond the copy is an empty text and not an error. One that is cut off is
  // read as far as the copy goes.
  if (offset >= copy.bytes.size()) return true;
  const std::uint8_t* cursor = copy.bytes.data() + offset;
  std::size_t remaining = std::min(width, copy.bytes.size() - offset);
  return ReadUtf8Field(remaining, cursor, remaining, text);
}

BodyReader::BodyReader(const PacketCopy& copy) {
  if (copy.bytes.size() >= 16) {
    cursor = copy.bytes.data() + 16;
    remaining = copy.bytes.size() - 16;
  }
}

bool BodyReader::U16(std::uint16_t& value) {
  return ReadU16(value, remaining, cursor);
}

bool BodyReader::U32(std::uint32_t& value) {
  return ReadU32(value, remaining, cursor);
}

bool BodyReader::NulText(QString& text) {
  const void* end = remaining ? std::memchr(cursor, 0, remaining) : nullptr;
  if (!end) return false;
  // The length includes the NUL, so the cursor ends up behind it, at the next field.
  const std::size_t length = static_cast<const std::uint8_t*>(end) - cursor + 1;
  return ReadUtf8Field(length, cursor, remaining, text);
}

bool BodyReader::CountedText(QString& text) {
  std::uint32_t count = 0;
  const std::uint8_t* start = cursor;
  const std::size_t before = remaining;
  // A failed read puts the cursor back before the count, so the caller finds the reader unchanged.
  if (!U32(count) || !ReadUtf8Field(count, cursor, remaining, text)) {
    cursor = start;
    remaining = before;
    return false;
  }
  return true;
}
