#pragma once
// The file and info headers of an uncompressed 24-bit BMP.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kBitmapHeadersSize = 14 + 40;

// The headers of a bitmap of width by height pixels followed by pixelBytes bytes of rows; a
// negative height marks rows stored top-down.
std::array<unsigned char, kBitmapHeadersSize> MakeBitmapHeaders(std::int32_t width,
                                                                std::int32_t height,
                                                                std::uint32_t pixelBytes);
