#pragma once
// Request bodies of the application channel (votes and the activity feed).

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

// A request body written field by field: numbers big-endian, texts as a 32-bit count (the
// UTF-8 bytes and the NUL) followed by the bytes and a NUL.
class AppBody {
 public:
  AppBody& U32(std::uint32_t value);
  AppBody& Text(const QString& text);
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  // A body of numbers only.
  static std::vector<std::uint8_t> Numbers(std::initializer_list<std::uint32_t> values);

 private:
  std::vector<std::uint8_t> m_bytes;
};
