#pragma once
// Builds a request body field by field: big-endian numbers, raw bytes and zero filling.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ByteOrder.h"

class BodyWriter {
 public:
  BodyWriter& U16(std::uint16_t value) {
    const std::size_t at = Grow(2);
    StoreU16BE(m_bytes.data() + at, value);
    return *this;
  }
  BodyWriter& U32(std::uint32_t value) {
    const std::size_t at = Grow(4);
    StoreU32BE(m_bytes.data() + at, value);
    return *this;
  }
  BodyWriter& U32List(std::span<const std::uint32_t> values) {
    for (std::uint32_t value : values) U32(value);
    return *this;
  }
  BodyWriter& Bytes(std::span<const std::uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  BodyWriter& Zeros(std::size_t count) {
    Grow(count);
    return *this;
  }
  // Zero-fills up to the size (nothing when the body is already that long).
  BodyWriter& PadTo(std::size_t size) {
    if (m_bytes.size() < size) m_bytes.resize(size, 0);
    return *this;
  }
  std::size_t Size() const { return m_bytes.size(); }
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::size_t Grow(std::size_t count) {
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + count, 0);
    return at;
  }

  std::vector<std::uint8_t> m_bytes;
};
