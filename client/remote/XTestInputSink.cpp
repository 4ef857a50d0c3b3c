/*
 * Replays pointer and key events as fake input requests on one X connection. Open checks the
 * connection and the extension, then copies the server's keyboard mapping once, and KeycodeOf
 * searches that copy for each key. Mouse and Key queue their requests through Fake and flush
 * before returning, so the events of a call leave together and in order. A layout changed after
 * Open is not picked up, because the copy is never refreshed.
 */
#include "XTestInputSink.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "Log.h"
#include "VirtualKeys.h"

namespace {

constexpr std::int32_t kWheelStep = 120;

struct ButtonFlags {
  std::uint32_t down;
  std::uint32_t up;
  std::uint8_t button;
};

}  // namespace

// Scales by extent - 1 so that 65535 lands on the last pixel and not one past it. With an extent
// of 1920, 32768 gives 959.51 and rounds to 960. The clamp catches coordinates outside 0 to 65535,
// and an extent of 0, as after a failed geometry request, gives pixel 0.
int PixelOfAbsolute(std::int32_t absolute, int extent) {
  if (extent <= 1) return 0;
  const long pixel = std::lround(static_cast<double>(absolute) * (extent - 1) / 65535.0);
  return static_cast<int>(std::clamp<long>(pixel, 0, extent - 1));
}

std::unique_ptr<XTestInputSink> XTestInputSink::Open(const char* display, std::string& failure) {
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  if (xcb_connection_has_error(connection)) {
    // xcb_connect returns an object even when it fails, and that object still has to be released.
    xcb_disconnect(connection);
    failure = "there is no connection to the X server";
    return nullptr;
  }
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!xtest || !xtest->present || !screen) {
    xcb_disconnect(connection);
    failure = "the X server has no XTest extension";
    return nullptr;
  }
  std::unique_ptr<XTestInputSink> sink(new XTestInputSink(connection, screen->root));
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const std::uint8_t first = setup->min_keycode;
  // X keycodes start at 8 or above, so the count fits in a byte: 8 to 255 gives 248.
  const std::uint8_t count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
  xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
  // Without a mapping the sink is still returned: the mouse works, while m_keysymsPerKeycode stays
  // 0 and Key logs and drops every key.
  if (mapping) {
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    sink->m_keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping));
    sink->m_keysymsPerKeycode = mapping->keysyms_per_keycode;
    sink->m_firstKeycode = first;
    std::free(mapping);
  }
  return sink;
}

XTestInputSink::XTestInputSink(xcb_connection_t* connection, std::uint32_t root)
    : m_connection(connection), m_root(root) {}

XTestInputSink::~XTestInputSink() {
  xcb_disconnect(m_connection);
}

void XTestInputSink::Fake(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
  xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, m_root, x, y, 0);
}

void XTestInputSink::Click(std::uint8_t button) {
  Fake(XCB_BUTTON_PRESS, button);
  Fake(XCB_BUTTON_RELEASE, button);
}

void XTestInputSink::Mouse(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t data) {
  if (flags & kMove) {
    int width = 0, height = 0;
    // Asked anew for each move, at the cost of a round trip, so that scaling follows a change of
    // resolution.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr);
    if (geometry) {
      width = geometry->width;
      height = geometry->height;
      std::free(geometry);
    }
    const bool absolute = (flags & kAbsolute) != 0;
    // For a motion event the detail says how x and y are read: 0 as a position on the root window,
    // 1 as an offset from the pointer.
    Fake(XCB_MOTION_NOTIFY, absolute ? 0 : 1,
         static_cast<std::int16_t>(absolute ? PixelOfAbsolute(x, width) : x),
         static_cast<std::int16_t>(absolute ? PixelOfAbsolute(y, height) : y));
  }
  // data has two uses: it picks the extra button here and holds the signed wheel delta below.
  const std::uint8_t extra = data == 2 ? 9 : 8;
  const ButtonFlags buttons[] = {{kLeftDown, kLeftUp, 1},
                                 {kRightDown, kRightUp, 3},
                                 {kMiddleDown, kMiddleUp, 2},
                                 {kExtraDown, kExtraUp, extra}};
  // Buttons come after the move, so a press sent with a move lands at the new position.
  for (const ButtonFlags& b : buttons) {
    if (flags & b.down) Fake(XCB_BUTTON_PRESS, b.button);
    if (flags & b.up) Fake(XCB_BUTTON_RELEASE, b.button);
  }
  if (flags & kWheel) {
    const std::uint8_t button = data > 0 ? 4 : 5;
    // A delta of 240 gives two clicks and 119 gives none; what is left below 120 is not carried to
    // the next event.
    for (std::int32_t left = std::abs(data); left >= kWheelStep; left -= kWheelStep)
      Click(button);
  }
  xcb_flush(m_connection);
}

void XTestInputSink::Key(std::uint8_t virtualKey, bool up) {
  const std::uint32_t keysym = KeysymOfVirtualKey(virtualKey);
  const std::uint8_t keycode = keysym ? KeycodeOf(keysym) : 0;
  if (keycode == 0) {
    LogError(__FILE__, __LINE__, u"remote assistance: a key the keyboard has no key for\r\n");
    return;
  }
  Fake(up ? XCB_KEY_RELEASE : XCB_KEY_PRESS, keycode);
  xcb_flush(m_connection);
}

std::uint8_t XTestInputSink::KeycodeOf(std::uint32_t keysym) {
  if (m_keysymsPerKeycode <= 0) return 0;
  // The unshifted keysym of a key first, then the others.
  for (int column = 0; column < m_keysymsPerKeycode; ++column) {
    // The list holds m_keysymsPerKeycode entries for each keycode in turn, so this walks one
    // column across all the keys. With 7 per keycode and a first keycode of 8, a match at index
    // 210 is keycode 8 + 210 / 7 = 38.
    for (std::size_t i = static_cast<std::size_t>(column); i < m_keysyms.size();
         i += static_cast<std::size_t>(m_keysymsPerKeycode)) {
      if (m_keysyms[i] == keysym)
        return static_cast<std::uint8_t>(m_firstKeycode + i / m_keysymsPerKeycode);
    }
  }
  return 0;
}
