#pragma once
// The rectangle of a frame that changed against the frame last taken for sending. Frames are
// 24-bit bottom-up bitmaps, each row padded to 4 bytes; rows count from the bottom. The
// rectangle bounds every differing pixel and is grown by up to 5 pixels on each side, staying
// inside the frame; it is empty when the frames are equal.

#include <cstdint>

struct ChangedRect {
  int firstRow = 0;  // from the bottom
  int firstColumn = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width == 0 || height == 0; }
  bool operator==(const ChangedRect&) const = default;
};

ChangedRect FindChangedRect(const std::uint8_t* current, const std::uint8_t* previous, int width,
                            int height);
