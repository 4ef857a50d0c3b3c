#pragma once
// The viewer's input applied to the X11 desktop through the XTest extension: absolute moves to
// the screen point of the 0-65535 coordinates, buttons 1 (left), 2 (middle), 3 (right) and 8/9
// (the extra buttons), the wheel as clicks of buttons 4 (up) and 5 (down), one per 120 of
// delta, and keys through the virtual-key table to the keycode that carries the keysym. Input
// thread only; the connection is its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "InputSink.h"

struct xcb_connection_t;

// The screen pixel of an absolute coordinate (0 to 65535 over extent pixels): the inverse of
// the viewer's scaling, so that every pixel comes back to itself.
int PixelOfAbsolute(std::int32_t absolute, int extent);

class XTestInputSink : public InputSink {
 public:
  // The sink on the display (nullptr: $DISPLAY); nothing, with failure saying why, when there
  // is no connection or the server has no XTest extension.
  static std::unique_ptr<XTestInputSink> Open(const char* display, std::string& failure);
  ~XTestInputSink() override;
  XTestInputSink(const XTestInputSink&) = delete;
  XTestInputSink& operator=(const XTestInputSink&) = delete;

  void Mouse(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t data) override;
  void Key(std::uint8_t virtualKey, bool up) override;

 private:
  XTestInputSink(xcb_connection_t* connection, std::uint32_t root);
  void Fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0);
  void Click(std::uint8_t button);
  // The keycode whose first keysyms hold the keysym; 0 when none does.
  std::uint8_t KeycodeOf(std::uint32_t keysym);

  xcb_connection_t* const m_connection;
  const std::uint32_t m_root;
  std::uint8_t m_firstKeycode = 0;
  int m_keysymsPerKeycode = 0;
  std::vector<std::uint32_t> m_keysyms;
};
