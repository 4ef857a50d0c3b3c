#pragma once
// Reading the answers of the application channel (votes and the activity feed).

#include <QString>

#include <cstddef>
#include <cstdint>

#include "InboundPacket.h"

// Reads the fields of a received answer. Every read checks the bytes left; the first failed
// read leaves the reader failed and every later read fails too.
class AppReader {
 public:
  // The body of a single packet (from byte 12) or the payload of a reassembled answer (from
  // byte 16 up to its total length).
  explicit AppReader(const InboundPacket& answer);
  AppReader(const std::uint8_t* data, std::size_t length) : m_cursor(data), m_remaining(length) {}

  bool U32(std::uint32_t& out);
  bool I32(std::int32_t& out);
  // Skips n 32-bit numbers.
  bool Skip(std::size_t count);
  // A text field. A count of 0 gives an empty text when emptyAllowed, else fails.
  bool Text(QString& out, bool emptyAllowed = true);
  bool Ok() const { return m_ok; }
  std::size_t Remaining() const { return m_remaining; }

 private:
  const std::uint8_t* m_cursor = nullptr;
  std::size_t m_remaining = 0;
  bool m_ok = true;
};

namespace AppChannel {
// Clears out; false when count is 0 or larger than remaining; otherwise reads count bytes as
// a NUL-terminated UTF-8 text, advances the cursor and reduces remaining.
bool ReadUtf8Field(std::size_t count, const std::uint8_t*& cursor, std::size_t& remaining,
                   QString& out);
}  // namespace AppChannel
