#pragma once
// How long the user of the desktop has not touched the keyboard or the mouse (in place of
// GetLastInputInfo). XcbIdleTimeSource asks an X11 desktop; FakeIdleTimeSource serves tests.

#include <cstdint>
#include <optional>

class IdleTimeSource {
 public:
  virtual ~IdleTimeSource() = default;
  // Milliseconds since the last input anywhere on the desktop; nullopt when the desktop does
  // not tell (Wayland, the offscreen platform, no screen-saver extension).
  virtual std::optional<std::uint32_t> IdleMs() = 0;
};
