/*
 * Each event is turned into sink calls on its own, with nothing remembered from one event to the
 * next. The position is scaled first for every code; the switch then joins the mouse flags and
 * sends them through two small lambdas, while the wheel and the keys go to the sink directly. A
 * press and its release arrive as separate events, so their pairing rests on the order in which
 * the caller passes them.
 */
#include "InputApplier.h"

#include "InputSink.h"

namespace {

using RemoteWire::InputCode;

// Maps pixel 0 to 0 and the last pixel to 65535, cutting the fraction: with an extent of 1920, 960
// becomes 32784. An extent of 1 or less gives 0, which avoids dividing by zero. The product is
// made in double because a 32-bit one overflows from 32769 up.
std::int32_t Scale(std::int32_t value, int extent) {
  if (extent <= 1) return 0;
  return static_cast<std::int32_t>(static_cast<double>(value) * 65535.0 / (extent - 1));
}

struct Buttons {
  std::uint32_t down;
  std::uint32_t up;
  std::int32_t data;
};

}  // namespace

void ApplyInputEvent(const RemoteWire::InputEvent& event, int screenWidth, int screenHeight,
                     InputSink& sink) {
  const std::int32_t x = Scale(event.x, screenWidth);
  const std::int32_t y = Scale(event.y, screenHeight);
  const auto mouse = [&](std::uint32_t flags, std::int32_t data = 0) {
    sink.Mouse(InputSink::kAbsolute | flags, x, y, data);
  };
  const auto twice = [&](const Buttons& b) {
    for (int i = 0; i < 2; ++i) {
      mouse(b.down, b.data);
      mouse(b.up, b.data);
    }
  };
  const Buttons left{InputSink::kLeftDown, InputSink::kLeftUp, 0};
  const Buttons right{InputSink::kRightDown, InputSink::kRightUp, 0};
  const Buttons middle{InputSink::kMiddleDown, InputSink::kMiddleUp, 0};
  const Buttons extra{InputSink::kExtraDown, InputSink::kExtraUp, 1};
  switch (event.code) {
    case InputCode::kLeftDown:
      // The move flag places the pointer and presses the button in one call.
      mouse(InputSink::kMove | InputSink::kLeftDown);
      break;
    case InputCode::kLeftUp:
      mouse(left.up);
      break;
    case InputCode::kRightDown:
      mouse(right.down);
      break;
    case InputCode::kRightUp:
      mouse(right.up);
      break;
    case InputCode::kMiddleDown:
      mouse(middle.down);
      break;
    case InputCode::kMiddleUp:
      mouse(middle.up);
      break;
    case InputCode::kLeftDouble:
      twice(left);
      break;
    case InputCode::kRightDouble:
      twice(right);
      break;
    case InputCode::kMiddleDouble:
      twice(middle);
      break;
    case InputCode::kMouseMove:
      mouse(InputSink::kMove);
      break;
    case InputCode::kWheel:
      sink.Mouse(InputSink::kWheel, 0, 0, event.delta);
      break;
    case InputCode::kNoButton:
      mouse(0);
      break;
    case InputCode::kExtraDown:
      mouse(extra.down, extra.data);
      break;
    case InputCode::kExtraUp:
      mouse(extra.up, extra.data);
      break;
    case InputCode::kExtraDouble:
      twice(extra);
      break;
    case InputCode::kKeyDown:
    case InputCode::kKeyUp:
      // For keys the x field holds a key code, so the unscaled value is read.
      sink.Key(static_cast<std::uint8_t>(event.x & 0xFF), event.code == InputCode::kKeyUp);
      break;
    default:
      break;
  }
}
