#pragma once
// Where the helped side applies the viewer's mouse and keyboard events: the desktop's input
// injection, or a recording sink in tests. Mouse events carry the flags and the absolute
// coordinates (0 to 65535 over the screen) of the desktop mouse-event call; keys carry the
// virtual-key code's low byte. Called from the input thread only.

#include <cstdint>

class InputSink {
 public:
  // Mouse-event flags.
  static constexpr std::uint32_t kMove = 0x0001;
  static constexpr std::uint32_t kLeftDown = 0x0002;
  static constexpr std::uint32_t kLeftUp = 0x0004;
  static constexpr std::uint32_t kRightDown = 0x0008;
  static constexpr std::uint32_t kRightUp = 0x0010;
  static constexpr std::uint32_t kMiddleDown = 0x0020;
  static constexpr std::uint32_t kMiddleUp = 0x0040;
  static constexpr std::uint32_t kExtraDown = 0x0080;
  static constexpr std::uint32_t kExtraUp = 0x0100;
  static constexpr std::uint32_t kWheel = 0x0800;
  static constexpr std::uint32_t kAbsolute = 0x8000;

  virtual ~InputSink() = default;
  // data: the wheel delta for kWheel, the extra button (1) for the extra-button flags.
  virtual void Mouse(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t data) = 0;
  virtual void Key(std::uint8_t virtualKey, bool up) = 0;
};
