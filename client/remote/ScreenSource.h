#pragma once
// Where the helped side's frames come from: the desktop's screen, or a scripted source in
// tests. Called from the capture thread only.

#include <cstdint>
#include <vector>

class ScreenSource {
 public:
  struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
  };

  virtual ~ScreenSource() = default;
  // The screen's size now; 0 x 0 when it cannot be read.
  virtual Size ScreenSize() = 0;
  // Copies the whole screen of the given size into bits as a 24-bit bottom-up bitmap with rows
  // padded to 4 bytes (RemoteWire::FrameSize bytes, already sized by the caller). False when
  // the screen could not be read (or no longer has that size).
  virtual bool Capture(Size size, std::vector<std::uint8_t>& bits) = 0;
};
