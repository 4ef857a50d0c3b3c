/*
 * Lays out the 54 bytes that precede the pixel rows of a BMP; fields it does not set stay zero,
 * which for the compression field means uncompressed.
 */
#include "BitmapHeaders.h"

#include "LittleEndian.h"

std::array<unsigned char, kBitmapHeadersSize> MakeBitmapHeaders(std::int32_t width,
                                                                std::int32_t height,
                                                                std::uint32_t pixelBytes) {
  std::array<unsigned char, kBitmapHeadersSize> headers{};
  headers[0] = 'B';
  headers[1] = 'M';
  PutU32(headers.data() + 2, static_cast<std::uint32_t>(kBitmapHeadersSize) + pixelBytes);
  PutU32(headers.data() + 10, static_cast<std::uint32_t>(kBitmapHeadersSize));
  PutU32(headers.data() + 14, 40);
  PutU32(headers.data() + 18, static_cast<std::uint32_t>(width));
  // The cast keeps the two's complement bits, so -232 is stored as FFFFFF18.
  PutU32(headers.data() + 22, static_cast<std::uint32_t>(height));
  PutU16(headers.data() + 26, 1);   // planes
  PutU16(headers.data() + 28, 24);  // bits per pixel
  return headers;
}
