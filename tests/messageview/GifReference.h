#pragma once
// A strict reading of GIF89a files for the GIF writer's tests, written from the format itself:
// the blocks in order, every length checked, and the LZW data decoded code by code with the
// places of the clear codes recorded.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct ReferenceGifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = -1;        // hundredths of a second; -1 without a graphic control extension
  int controlFlags = 0;  // the graphic control extension's packed byte
  int depth = 0;         // bits of the local colour table's size (0 without one)
  std::vector<std::uint8_t> palette;  // red, green, blue per entry
  int minimumCodeSize = 0;
  std::vector<std::uint8_t> indices;
  // For each clear code after the first: the decoder's next free code and the indices
  // decoded before it.
  std::vector<int> clearTableSizes;
  std::vector<int> clearPositions;
};

struct ReferenceGif {
  QString error;  // empty when the whole file read
  int width = 0, height = 0;
  int screenFlags = 0;
  int loopCount = -1;  // the NETSCAPE2.0 loop count; -1 without the extension
  std::vector<ReferenceGifFrame> frames;
  bool trailer = false;
  int bytesAfterTrailer = 0;
};

ReferenceGif ReadReferenceGif(const QByteArray& bytes);
