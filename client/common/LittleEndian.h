#pragma once
// Writers of little-endian integers into byte buffers, for the binary file headers we write
// (WAV, BMP).

#include <cstdint>

inline void PutU16(unsigned char* out, std::uint16_t value) {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
}

inline void PutU32(unsigned char* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<unsigned char>(value >> (8 * i));
}
