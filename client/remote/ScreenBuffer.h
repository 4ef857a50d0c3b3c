#pragma once
// The viewer's copy of the helped side's screen: top-down rows of 3 bytes per pixel (blue,
// green, red), no padding. The decoder draws changed rectangles into it; the surface reads it.
// Thread-safe.

#include <cstdint>
#include <mutex>
#include <vector>

class ScreenBuffer {
 public:
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * 3 bytes per row, the top row first
  };

  // Makes the screen width x height, black, when it has another size.
  void Resize(int width, int height);
  // Draws a bottom-up 24-bit bitmap (rows padded to 4) of width x height with its top-left
  // corner at (x, y); false when it does not fit the screen.
  bool Draw(int x, int y, int width, int height, const std::uint8_t* bottomUp);
  Picture Snapshot() const;
  // How many rectangles were drawn.
  std::uint64_t Drawn() const;

 private:
  mutable std::mutex m_lock;
  Picture m_picture;
  std::uint64_t m_drawn = 0;
};
