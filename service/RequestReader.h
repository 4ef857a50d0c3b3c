#pragma once
// A cursor over a request body that never reads past its end: every read returns false,
// changing nothing, when the field does not fit in what arrived.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "InboundPacket.h"

class RequestReader {
 public:
  explicit RequestReader(const InboundPacket& request)
      : m_cursor(request.Body()), m_remaining(request.BodySize()) {}

  std::size_t Remaining() const { return m_remaining; }

  bool U16(std::uint16_t& value) {
    if (m_remaining < 2) return false;
    value = LoadU16BE(m_cursor);
    return Skip(2);
  }
  bool U32(std::uint32_t& value) {
    if (m_remaining < 4) return false;
    value = LoadU32BE(m_cursor);
    return Skip(4);
  }
  bool Skip(std::size_t count) {
    if (m_remaining < count) return false;
    m_cursor += count;
    m_remaining -= count;
    return true;
  }
  // A field of width bytes: the text up to its first zero.
  bool Field(std::size_t width, std::string& text) {
    if (m_remaining < width) return false;
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(m_cursor, 0, width));
    text.assign(reinterpret_cast<const char*>(m_cursor),
                zero != nullptr ? static_cast<std::size_t>(zero - m_cursor) : width);
    return Skip(width);
  }
  // A NUL-terminated text that ends inside the body.
  bool Text(std::string& text) {
    const void* zero = m_remaining != 0 ? std::memchr(m_cursor, 0, m_remaining) : nullptr;
    if (zero == nullptr) return false;
    const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - m_cursor);
    text.assign(reinterpret_cast<const char*>(m_cursor), length);
    return Skip(length + 1);
  }
  // A u32 length L, then a field of L bytes.
  bool CountedField(std::string& text) {
    std::uint32_t length = 0;
    const auto* start = m_cursor;
    const std::size_t before = m_remaining;
    if (U32(length) && Field(length, text)) return true;
    m_cursor = start;
    m_remaining = before;
    return false;
  }
  // count ids of 4 bytes.
  bool Ids(std::uint32_t count, std::vector<std::uint32_t>& ids) {
    if (count > m_remaining / 4) return false;
    ids.resize(count);
    for (std::uint32_t& id : ids)
      U32(id);
    return true;
  }

 private:
  const std::uint8_t* m_cursor;
  std::size_t m_remaining;
};
