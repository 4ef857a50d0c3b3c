#pragma once
// Reducing one rendered frame to at most 256 colours for the GIF writer.

#include <QImage>

#include <cstdint>
#include <vector>

struct QuantizedGifFrame {
  std::vector<std::uint8_t> indices;  // width × height palette indices, top row first
  std::vector<std::uint8_t>
      palette;          // 2^depth entries of red, green, blue; zero beyond the colours
  int colourCount = 0;  // palette entries in use
  int depth = 0;        // bits per index, 3 to 8
  int width = 0;
  int height = 0;
};

// The GIF depth for a palette of colours entries: 3 up to 8 colours, then the smallest power
// of two that holds them, 8 at most.
int GifDepthFor(int colours);

// An indexed picture (8- or 1-bit) keeps its colour table and its indices. Any other picture,
// and an indexed one with no colour table or an index beyond it, is read as RGB32 (as Qt
// shows it, alpha ignored) into the octree, bottom row first, and each pixel becomes the
// index of the leaf its colour leads to. Fails, leaving frame untouched, for a null picture
// and one wider or taller than 65,535 pixels.
bool QuantizeGifFrame(const QImage& image, QuantizedGifFrame& frame);
