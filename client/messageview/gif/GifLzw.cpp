#include "GifLzw.h"

#include <algorithm>

namespace {

constexpr unsigned kTableLimit = 4096;  // codes are at most 12 bits wide

// The dictionary: (prefix code, next index) to code, by open addressing over twice the
// most entries one table can hold.
class LzwDictionary {
 public:
  LzwDictionary() { Clear(); }

  void Clear() { std::fill(m_keys.begin(), m_keys.end(), 0u); }

  // The code of the pair, or -1.
  int Find(unsigned prefix, unsigned next) const {
    const std::uint32_t key = Key(prefix, next);
    for (std::uint32_t slot = Slot(key);; slot = (slot + 1) & kMask) {
      if (m_keys[slot] == key) return m_codes[slot];
      if (m_keys[slot] == 0) return -1;
    }
  }

  void Add(unsigned prefix, unsigned next, unsigned code) {
    const std::uint32_t key = Key(prefix, next);
    std::uint32_t slot = Slot(key);
    while (m_keys[slot] != 0)
      slot = (slot + 1) & kMask;
    m_keys[slot] = key;
    m_codes[slot] = static_cast<std::uint16_t>(code);
  }

 private:
  static constexpr std::uint32_t kSize = 2 * kTableLimit;
  static constexpr std::uint32_t kMask = kSize - 1;

  // Never 0, the empty slot's key.
  static std::uint32_t Key(unsigned prefix, unsigned next) { return ((prefix << 8) | next) + 1; }
  static std::uint32_t Slot(std::uint32_t key) { return ((key * 2654435761u) >> 19) & kMask; }

  std::array<std::uint32_t, kSize> m_keys;
  std::array<std::uint16_t, kSize> m_codes{};
};

}  // namespace

std::vector<std::uint16_t> LzwCompress(const std::uint8_t* indices, std::size_t count,
                                       int minimumCodeSize) {
  std::vector<std::uint16_t> codes;
  if (count == 0) return codes;
  codes.reserve(count / 2 + 16);
  const unsigned first = (1u << minimumCodeSize) + 2;
  LzwDictionary dictionary;
  unsigned nextCode = first;
  unsigned code = indices[0];
  for (std::size_t pos = 1; pos < count; ++pos) {
    const unsigned next = indices[pos];
    const int known = dictionary.Find(code, next);
    if (known >= 0) {
      code = static_cast<unsigned>(known);
      continue;
    }
    codes.push_back(static_cast<std::uint16_t>(code));
    if (nextCode == kTableLimit) {
      // The entry would be code 4096: the table restarts, as the decoder's does at the
      // clear code written here.
      dictionary.Clear();
      nextCode = first;
    } else {
      dictionary.Add(code, next, nextCode++);
    }
    code = next;
  }
  codes.push_back(static_cast<std::uint16_t>(code));
  return codes;
}

void PutCodeBits(GifCodeBlock& block, QByteArray& out, unsigned value, int bits) {
  block.pending |= static_cast<std::uint32_t>(value) << block.pendingBits;
  block.pendingBits += bits;
  while (block.pendingBits >= 8) {
    block.bytes[block.used++] = static_cast<char>(block.pending & 0xFF);
    block.pending >>= 8;
    block.pendingBits -= 8;
    if (block.used == static_cast<int>(block.bytes.size())) {
      out.append(static_cast<char>(block.used));
      out.append(block.bytes.data(), block.used);
      block.used = 0;
    }
  }
}

void WriteLzwCodes(QByteArray& out, const std::vector<std::uint16_t>& codes, int minimumCodeSize) {
  const unsigned clear = 1u << minimumCodeSize;
  const unsigned end = clear + 1;
  GifCodeBlock block;
  int width = minimumCodeSize + 1;
  // The decoder's next free code when it reads the following code.
  unsigned tableSize = clear + 1;
  PutCodeBits(block, out, clear, width);
  for (const std::uint16_t code : codes) {
    if (tableSize == (1u << width)) {
      if (width == 12) {
        PutCodeBits(block, out, clear, width);
        width = minimumCodeSize + 1;
        tableSize = clear + 1;
      } else {
        ++width;
      }
    }
    PutCodeBits(block, out, code, width);
    ++tableSize;
  }
  // The decoder adds an entry for the last code too, and reads the end code at the width
  // that entry brings, never above 12.
  if (tableSize == (1u << width) && width < 12) ++width;
  PutCodeBits(block, out, end, width);
  if (block.pendingBits > 0) PutCodeBits(block, out, 0, 8 - block.pendingBits);
  if (block.used > 0) {
    out.append(static_cast<char>(block.used));
    out.append(block.bytes.data(), block.used);
  }
  out.append('\0');
}
