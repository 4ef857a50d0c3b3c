/*
 * Draws a fixed 300 by 200 map-like picture and encodes it as a PNG without a compression library.
 * Pixels makes the raw rows, StoredZlib wraps them uncompressed, and BuildPng puts them between
 * the header and end chunks. The result is built once and shared by all callers.
 */
#include "StaticMapPicture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;

// The CRC-32 that PNG uses, with a table built on first use. Passing an earlier result as crc
// continues it over more data.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i)
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutU32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers the four type bytes as well; PNG
// readers reject a chunk that mixes these up.
void PutChunk(std::string& out, const char* type, const std::vector<std::uint8_t>& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.append(reinterpret_cast<const char*>(typed.data()), typed.size());
  PutU32(out, Crc32(typed.data(), typed.size()));
}

// The rows of the picture, each after its filter byte 0: RGB pixels.
std::vector<std::uint8_t> Pixels() {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(kHeight) * (1 + 3 * kWidth));
  for (int y = 0; y < kHeight; ++y) {
    raw.push_back(0);
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t r = 0xE9, g = 0xE5, b = 0xDC;  // land
      if (x % 50 < 4 || y % 40 < 4) r = g = b = 0xFF;  // streets
      // An ellipse around (220, 40), about 44 pixels to each side and 22 up and down. Later tests
      // paint over earlier ones, so it covers the streets, and the marker would cover it.
      if ((x - 220) * (x - 220) / 4 + (y - 40) * (y - 40) < 500) r = 0xAA, g = 0xD3, b = 0xDF;
      const int dx = x - kWidth / 2, dy = y - kHeight / 2;
      if (dx * dx + dy * dy <= 64) r = 0xE0, g = 0x30, b = 0x30;  // the marker
      raw.push_back(r);
      raw.push_back(g);
      raw.push_back(b);
    }
  }
  return raw;
}

// A zlib stream of stored blocks.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t at = 0;
  do {
    // A stored block holds at most 65535 bytes, its length being 16 bits. The picture's 200 * 901
    // = 180200 bytes become blocks of 65535, 65535 and 49130, and only the last carries the final
    // flag.
    const std::size_t size = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + size == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(size & 0xFF));
    out.push_back(static_cast<std::uint8_t>(size >> 8));
    // The length is repeated with its bits inverted, as the format requires for stored blocks.
    out.push_back(static_cast<std::uint8_t>(~size & 0xFF));
    out.push_back(static_cast<std::uint8_t>((~size >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  } while (at < raw.size());
  // The Adler-32 of the uncompressed bytes closes the stream, high byte first, unlike the block
  // lengths above.
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  const std::uint32_t adler = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>((adler >> shift) & 0xFF));
  return out;
}

std::string BuildPng() {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::vector<std::uint8_t> header(13);
  const auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      header[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  put(0, kWidth);
  put(4, kHeight);
  // The three bytes after these stay 0: deflate compression, the standard filter method and no
  // interlacing.
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(Pixels()));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace

const std::string& StaticMapPng() {
  // Initialization of a local static is thread-safe, so simultaneous first calls still build the
  // picture once.
  static const std::string png = BuildPng();
  return png;
}
