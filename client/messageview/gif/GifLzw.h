#pragma once
// The variable-length LZW coding of a GIF frame's indices.

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The LZW codes of count indices with the given minimum code size (the frame's depth), with
// no clear or end codes: the dictionary restarts where the next entry would be code 4096,
// which is where WriteLzwCodes puts its clear codes.
std::vector<std::uint16_t> LzwCompress(const std::uint8_t* indices, std::size_t count,
                                       int minimumCodeSize);

// Packs the codes into data sub-blocks appended to out: a clear code, the codes at their
// growing widths with a clear at 12 bits wherever the table reaches 4096, the end code, the
// sub-blocks of at most 255 bytes each after its length, and the block terminator 0.
void WriteLzwCodes(QByteArray& out, const std::vector<std::uint16_t>& codes, int minimumCodeSize);

// The sub-block being filled: whole bytes waiting to be written and the bits of the byte
// still open, least significant first.
struct GifCodeBlock {
  std::array<char, 255> bytes{};
  int used = 0;
  std::uint32_t pending = 0;
  int pendingBits = 0;
};

// Appends a code of bits width (at most 12) to the block; a full block of 255 bytes goes to
// out as one sub-block.
void PutCodeBits(GifCodeBlock& block, QByteArray& out, unsigned value, int bits);
