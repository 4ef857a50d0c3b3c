#pragma once
// The body of a packet the service sends, written field by field in network byte order.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class OutgoingBody {
 public:
  OutgoingBody& U16(std::uint16_t value) {
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  OutgoingBody& U32(std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    return *this;
  }
  // A u32 byte count followed by the UTF-8 bytes.
  OutgoingBody& CountedText(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
  }
  // The UTF-8 bytes followed by a NUL.
  OutgoingBody& Text(std::string_view text) {
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
    return *this;
  }
  OutgoingBody& Append(std::span<const std::uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  std::span<const std::uint8_t> Bytes() const { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
};
