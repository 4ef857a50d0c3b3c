/*
 * Moves single fields between host values and the bytes of a packet body, keeping a cursor and the
 * count of bytes after it in step. The count is checked before the bytes are touched, so calls can
 * be chained with && and stop at the first field that does not fit. Both directions share one
 * layout, so what AppendU16, AppendU32 and AppendUtf8 write can be read back here.
 * ReadDecimalField first parses straight from the bytes and leaves whatever that cannot settle to
 * ReadUtf8Field and QString.
 */
#include "FieldRoutines.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "ByteOrder.h"
#include "TextConversions.h"

bool AppendUtf8(const QString& text, std::uint8_t*& cursor, std::size_t& room) {
  auto utf8 = WideToMultiByte(text);
  // The NUL needs a byte of its own: a text of 5 UTF-8 bytes is refused with a room of 5 and fits
  // with 6.
  if (!utf8 || room < utf8->size() + 1) return false;
  std::memcpy(cursor, utf8->data(), utf8->size());
  cursor[utf8->size()] = 0;
  cursor += utf8->size() + 1;
  room -= utf8->size() + 1;
  return true;
}

std::size_t Utf8Length(const QString& text) {
  auto utf8 = WideToMultiByte(text);
  // A text that the strict conversion refuses still gets a length, from toUtf8, although
  // AppendUtf8 writes nothing for it.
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
  // Comes before the check of remaining, so an empty field succeeds even at the very end of the
  // body.
  if (length == 0) return true;
  if (remaining < length) return false;
  // Bytes after the first NUL are skipped unread: with length 8 and "abc" followed by a NUL, the
  // text has 3 bytes but the cursor moves by 8. Without a NUL all 8 bytes are text.
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(cursor, 0, length));
  const std::size_t textLength = end != nullptr ? static_cast<std::size_t>(end - cursor) : length;
  auto text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(cursor), textLength));
  if (!text) return false;
  out = std::move(*text);
  cursor += length;
  remaining -= length;
  return true;
}

namespace {

bool IsBlank(char c) {
  // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value of a plain decimal text ("-" and digits, a point and digits), blanks around it
// allowed; nothing for any other text. Both this and QString::toDouble round correctly, so
// the two agree wherever this gives a value.
std::optional<double> PlainDecimal(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  std::size_t at = !text.empty() && text.front() == '-' ? 1 : 0;
  const std::size_t digits = at;
  while (at < text.size() && IsDigit(text[at]))
    ++at;
  // At least one digit must come before the point, so "-" and ".5" are declined here, and "5." by
  // the same test on the fraction.
  if (at == digits) return std::nullopt;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction = ++at;
    while (at < text.size() && IsDigit(text[at]))
      ++at;
    if (at == fraction) return std::nullopt;
  }
  // Whatever is left over, such as the "e3" of "1e3", declines the whole text, so that no leading
  // part of it passes for the value.
  if (at != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A long row of digits can still exceed the range of double; from_chars then reports an error
  // and the caller falls back to QString.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool ReadDecimalField(std::size_t length, const std::uint8_t*& cursor, std::size_t& remaining,
                      double& out) {
  out = 0;
  // A length of 0 or beyond remaining skips the quick path; ReadUtf8Field below then decides
  // between success with 0 and false.
  if (length != 0 && remaining >= length) {
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(cursor, 0, length));
    const std::size_t textLength = end != nullptr ? static_cast<std::size_t>(end - cursor) : length;
    if (const auto value =
            PlainDecimal(std::string_view(reinterpret_cast<const char*>(cursor), textLength))) {
      out = *value;
      cursor += length;
      remaining -= length;
      return true;
    }
  }
  // Any other text (a number in another form, no number, not ASCII) as the string class reads it.
  QString text;
  if (!ReadUtf8Field(length, cursor, remaining, text)) return false;
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // The field is already consumed here, so a text such as "abc" gives 0 and true, while "1e3"
  // gives 1000.
  out = ok ? value : 0.0;
  return true;
}
