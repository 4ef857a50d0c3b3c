/*
 * Converts between bytes and Base64 in two ways. The class first copies its input into one member
 * buffer, then works group by group from there into the other, with m_textLength and m_dataLength
 * as the write positions. Each call clears both buffers, so pointers from an earlier call no
 * longer show that call's result. Base64EncodeString shares only the alphabet with the class and
 * builds a string with line breaks.
 */
#include "Base64Coder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers lie above 63, so they cannot be mistaken for the value of an alphabet character.
constexpr std::uint8_t kNotInAlphabet = 0xFE;
constexpr std::uint8_t kPadding = 0xFF;
constexpr std::size_t kBufferStep = 4096;

// Every byte maps to kNotInAlphabet except the alphabet (also with the top bit set) and '='.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotInAlphabet);
  for (std::uint8_t value = 0; value < 64; ++value) {
    const auto c = static_cast<std::uint8_t>(kAlphabet[value]);
    table[c] = value;
    // The top bit is ignored this way: 65 ('A') and 193 both give 0.
    table[c + 128] = value;
  }
  table['='] = kPadding;
  table['=' + 128] = kPadding;
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

void CBase64Coder::Reserve(std::vector<std::uint8_t>& buffer, std::size_t size) {
  // Growing already at equality leaves at least one zero byte behind size bytes of content, which
  // terminates the text: 4095 fits in 4096 bytes, while 4096 takes 8192. The buffer does not
  // shrink.
  if (size >= buffer.size()) buffer.resize((size / kBufferStep + 1) * kBufferStep);
  std::fill(buffer.begin(), buffer.end(), 0);
}

void CBase64Coder::ReserveText(std::size_t size) {
  Reserve(m_text, size);
  m_textLength = 0;
}

void CBase64Coder::ReserveData(std::size_t size) {
  Reserve(m_data, size);
  m_dataLength = 0;
}

// The buffer is cleared before the copy, so text must not point into m_text; the same holds for
// SetData and m_data.
void CBase64Coder::SetText(const std::uint8_t* text, std::size_t count) {
  ReserveText(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsWhitespace(text[i])) m_text[m_textLength++] = text[i];
  }
}

void CBase64Coder::SetData(const std::uint8_t* data, std::size_t count) {
  ReserveData(count);
  if (count > 0) std::memcpy(m_data.data(), data, count);
  m_dataLength = count;
}

bool CBase64Coder::IsWhitespace(std::uint8_t byte) {
  return (byte >= 7 && byte <= 13) || byte == 32;
}

// Cuts 24 bits into four values of 6 bits: 4D 61 6E gives 19, 22, 5, 46, which is "TWFu".
void CBase64Coder::SplitSextets(const std::uint8_t bytes[3], std::uint8_t sextets[4]) {
  sextets[0] = bytes[0] >> 2;
  sextets[1] = static_cast<std::uint8_t>(((bytes[0] & 0x03) << 4) | (bytes[1] >> 4));
  sextets[2] = static_cast<std::uint8_t>(((bytes[1] & 0x0F) << 2) | (bytes[2] >> 6));
  sextets[3] = bytes[2] & 0x3F;
}

// The reverse of SplitSextets. The casts keep the low 8 bits, so a marker value above 63 still
// produces some byte instead of an error.
void CBase64Coder::JoinSextets(const std::uint8_t sextets[4], std::uint8_t bytes[3]) {
  bytes[0] = static_cast<std::uint8_t>(sextets[0] * 4 + (sextets[1] >> 4));
  bytes[1] = static_cast<std::uint8_t>((sextets[1] & 0x0F) * 16 + (sextets[2] >> 2));
  bytes[2] = static_cast<std::uint8_t>((sextets[2] & 0x03) * 64 + sextets[3]);
}

void CBase64Coder::EncodeGroup(const std::uint8_t* group, std::size_t count) {
  std::uint8_t bytes[3] = {};
  std::copy_n(group, count, bytes);
  std::uint8_t sextets[4];
  SplitSextets(bytes, sextets);
  for (std::size_t i = 0; i < 4; ++i) {
    // A group of count bytes fills count + 1 characters. The single byte 4D gives the sextets 19
    // and 16, so "TQ" and then two '='.
    m_text[m_textLength++] = i <= count ? static_cast<std::uint8_t>(kAlphabet[sextets[i]]) : '=';
  }
}

// Writes three bytes at m_dataLength but leaves the length alone; the caller advances it by the
// number of bytes that count.
int CBase64Coder::DecodeGroup(const std::uint8_t sextets[4]) {
  std::uint8_t bytes[3];
  JoinSextets(sextets, bytes);
  std::copy_n(bytes, 3, m_data.begin() + static_cast<std::ptrdiff_t>(m_dataLength));
  return static_cast<int>(
      std::count_if(bytes, bytes + 3, [](std::uint8_t b) { return b != 0xFF; }));
}

void CBase64Coder::EncodeText(const char* text) {
  Encode(reinterpret_cast<const std::uint8_t*>(text), text == nullptr ? 0 : std::strlen(text));
}

void CBase64Coder::Encode(const std::uint8_t* data, std::size_t count) {
  SetData(data, count);
  // Twice the input, and never less than the text and its terminator.
  ReserveText(std::max(count * 2, (count + 2) / 3 * 4 + 1));
  std::size_t i = 0;
  for (; i + 3 <= count; i += 3)
    EncodeGroup(m_data.data() + i, 3);
  if (i < count) EncodeGroup(m_data.data() + i, count - i);
}

void CBase64Coder::DecodeText(const char* text) {
  Decode(reinterpret_cast<const std::uint8_t*>(text), text == nullptr ? 0 : std::strlen(text));
}

void CBase64Coder::Decode(const std::uint8_t* text, std::size_t count) {
  SetText(text, count);
  // Every character yields at most one byte of output (three per four, or one each in the
  // remainder), so the input's size is enough.
  ReserveData(count);
  auto lookUp = [this](std::size_t start, std::size_t n, std::uint8_t sextets[4]) {
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint8_t value = k < n ? kDecodeTable[m_text[start + k]] : 0;
      // Padding becomes zero bits only in the last two places of a group; in the first two, '='
      // keeps its marker value.
      if (k >= 2 && value == kPadding) value = 0;
      sextets[k] = value;
    }
  };
  std::size_t i = 0;
  std::uint8_t sextets[4];
  for (; i + 4 <= m_textLength; i += 4) {
    lookUp(i, 4, sextets);
    DecodeGroup(sextets);
    m_dataLength += 3;
  }
  // The missing characters count as 0 and the length grows by the characters present: "TWF" gives
  // 4D 61 40, all three bytes counted.
  if (i < m_textLength) {
    const std::size_t rest = m_textLength - i;
    lookUp(i, rest, sextets);
    DecodeGroup(sextets);
    m_dataLength += rest;
  }
}

std::string Base64EncodeString(const std::uint8_t* data, std::size_t count) {
  std::string text;
  // Room for the characters and for the breaks: 57 bytes make 19 groups, thus 76 characters and
  // one "\r\n".
  text.reserve((count + 2) / 3 * 4 + count / 57 * 2);
  auto append = [&text](const std::uint8_t* group, std::size_t n) {
    const std::uint32_t value = (static_cast<std::uint32_t>(group[0]) << 16) |
                                (n > 1 ? static_cast<std::uint32_t>(group[1]) << 8 : 0u) |
                                (n > 2 ? static_cast<std::uint32_t>(group[2]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) {
      // The shifts are 18, 12, 6 and 0, taking the sextets from the top of the 24 bits.
      text += k <= n ? kAlphabet[(value >> (18 - 6 * k)) & 0x3F] : '=';
    }
  };
  std::size_t i = 0;
  int groups = 0;
  for (; i + 3 <= count; i += 3) {
    append(data + i, 3);
    // The break follows the 19th group at once, even when no input is left, so the text of exactly
    // 57 bytes ends in "\r\n".
    if (++groups == 19) {
      text += "\r\n";
      groups = 0;
    }
  }
  if (i < count) append(data + i, count - i);
  return text;
}
