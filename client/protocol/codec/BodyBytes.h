#pragma once
// A request body grown field by field: numbers big-endian, texts as UTF-8.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ByteOrder.h"
#include "Utf8Fields.h"

class BodyBytes {
 public:
  BodyBytes& U16(std::uint16_t value) {
    const std::size_t at = Grow(2);
    StoreU16BE(m_bytes.data() + at, value);
    return *this;
  }
  BodyBytes& U32(std::uint32_t value) {
    const std::size_t at = Grow(4);
    StoreU32BE(m_bytes.data() + at, value);
    return *this;
  }
  BodyBytes& U32s(std::span<const std::uint32_t> values) {
    for (std::uint32_t value : values)
      U32(value);
    return *this;
  }
  BodyBytes& Bytes(const QByteArray& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  BodyBytes& Bytes(std::span<const std::uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // The bytes in a field of width bytes, zero-filled beyond them (cut to width).
  BodyBytes& Field(const QByteArray& bytes, std::size_t width) {
    const std::size_t at = Grow(width);
    const std::size_t count = std::min<std::size_t>(width, static_cast<std::size_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.begin() + static_cast<qsizetype>(count), m_bytes.begin() + at);
    return *this;
  }
  BodyBytes& Zeros(std::size_t count) {
    Grow(count);
    return *this;
  }

  // Zero-fills up to the size (nothing when the body is already that long).
  BodyBytes& PadTo(std::size_t size) {
    if (m_bytes.size() < size) m_bytes.resize(size, 0);
    return *this;
  }
  std::size_t Size() const { return m_bytes.size(); }
  const std::vector<std::uint8_t>& Get() const { return m_bytes; }

 private:
  std::size_t Grow(std::size_t count) {
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + count, 0);
    return at;
  }

  std::vector<std::uint8_t> m_bytes;
};
