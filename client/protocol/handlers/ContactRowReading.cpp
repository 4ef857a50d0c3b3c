/*
 * Decodes contact rows in two ways that must agree on the field order: ContactRowSize walks a row
 * by its lengths alone, while ReadContactRow fills a record from the same bytes. ReadContactRows
 * reads the count and then the rows, and reports where they ended, which is the offset
 * ReadOwnLoginNames needs to find the two texts behind them. The reads are chained, so the first
 * field that fails stops the rest and leaves the record partly filled.
 */
#include "ContactRowReading.h"

#include <algorithm>

#include "ByteOrder.h"
#include "FieldRoutines.h"
#include "Log.h"

namespace {

bool ReadCountedText(const std::uint8_t*& cursor, std::size_t& remaining, QString& out) {
  std::uint32_t length = 0;
  return ReadU32(length, remaining, cursor) && ReadUtf8Field(length, cursor, remaining, out);
}

// The cast keeps the 32 bits as they are, so 0xFFFFFFFF comes out as -1.
bool ReadI32(const std::uint8_t*& cursor, std::size_t& remaining, std::int32_t& out) {
  std::uint32_t value = 0;
  if (!ReadU32(value, remaining, cursor)) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

// Passes over fixed bytes, or a text's length and its bytes; false when they did not arrive.
bool Skip(std::size_t bytes, std::size_t& at, std::size_t size) {
  // at never passes size, so this subtraction cannot wrap, whereas at + bytes could where size_t
  // has 32 bits.
  if (size - at < bytes) return false;
  at += bytes;
  return true;
}
bool SkipText(const std::uint8_t* data, std::size_t& at, std::size_t size) {
  if (size - at < 4) return false;
  const std::uint32_t length = LoadU32BE(data + at);
  at += 4;
  return Skip(length, at, size);
}

}  // namespace

std::optional<std::size_t> ContactRowSize(const std::uint8_t* data, std::size_t size,
                                          bool withParentAndType) {
  std::size_t at = 0;
  // && runs left to right, so at moves in wire order: the numbers in front, four texts, avatar and
  // sex (4 + 2), three texts, update time. A field added to ReadContactRow needs its step here
  // too. A row without parent and type and with seven empty texts gives 4 + 16 + 6 + 12 + 4 = 42.
  const bool whole =
      Skip(withParentAndType ? 12 : 4, at, size) && SkipText(data, at, size) &&
      SkipText(data, at, size) && SkipText(data, at, size) && SkipText(data, at, size) &&
      Skip(4 + 2, at, size) && SkipText(data, at, size) && SkipText(data, at, size) &&
      SkipText(data, at, size) && Skip(4, at, size);
  if (!whole) return std::nullopt;
  return at;
}

bool ReadContactRow(const std::uint8_t*& cursor, std::size_t& remaining, bool withParentAndType,
                    ContactUpdateRecord& row) {
  // Sex travels as 16 bits but the record holds 32, so it is read aside and widened after the
  // chain.
  std::uint16_t sex = 0;
  const bool ok =
      ReadI32(cursor, remaining, row.nId) &&
      (!withParentAndType ||
       (ReadI32(cursor, remaining, row.nParentId) && ReadI32(cursor, remaining, row.nType))) &&
      ReadCountedText(cursor, remaining, row.strAccount) &&
      ReadCountedText(cursor, remaining, row.strName) &&
      ReadCountedText(cursor, remaining, row.strFullName) &&
      ReadCountedText(cursor, remaining, row.strDescription) &&
      ReadI32(cursor, remaining, row.nAvatar) && ReadU16(sex, remaining, cursor) &&
      ReadCountedText(cursor, remaining, row.strEmail) &&
      ReadCountedText(cursor, remaining, row.strMobile) &&
      ReadCountedText(cursor, remaining, row.strTel) && ReadI32(cursor, remaining, row.nUpdateTime);
  row.nSex = sex;
  return ok;
}

std::unique_ptr<ContactUpdateRows> ReadContactRows(const std::uint8_t* body, std::size_t size,
                                                   bool withParentAndType, std::size_t* rowsEnd) {
  const std::uint8_t* cursor = body;
  std::size_t remaining = size;
  std::uint32_t count = 0;
  if (!ReadU32(count, remaining, cursor)) return nullptr;
  auto rows = std::make_unique<ContactUpdateRows>();
  // An organisation's list holds tens of thousands of rows: room for them is made once, for no
  // more rows than the bytes that arrived can hold.
  rows->reserve(std::min<std::size_t>(count, remaining / MinContactRowBytes(withParentAndType)));
  for (std::uint32_t i = 0; i < count; ++i) {
    ContactUpdateRecord row;
    if (!ReadContactRow(cursor, remaining, withParentAndType, row)) {
      LogError(__FILE__, __LINE__, u"contact row %u of %u cut off\r\n", i, count);
      return nullptr;
    }
    rows->push_back(std::move(row));
  }
  // remaining counts down from size, so the difference is the offset in body just behind row N,
  // the count's four bytes included.
  if (rowsEnd) *rowsEnd = size - remaining;
  return rows;
}

std::optional<OwnLoginNames> ReadOwnLoginNames(const std::uint8_t* body, std::size_t size,
                                               std::size_t at) {
  // Checked before the subtraction below, which would wrap. at == size passes here and ends as
  // nothing at the first length.
  if (at > size) return std::nullopt;
  const std::uint8_t* cursor = body + at;
  std::size_t remaining = size - at;
  OwnLoginNames names;
  if (!ReadCountedText(cursor, remaining, names.email) ||
      !ReadCountedText(cursor, remaining, names.mobile)) {
    return std::nullopt;
  }
  return names;
}
