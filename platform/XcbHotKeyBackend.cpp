/*
 * Turns hot keys into key grabs on the X root window and posts WM_HOTKEY to the owning window when
 * one is pressed. Register translates the virtual key and the MOD_ flags into X terms, grabs the
 * combination and records it in m_grabs, which nativeEventFilter searches on each key press from
 * that root. Unregister and the destructor release what is recorded there. A null m_connection
 * means that the backend is off: no filter is installed and m_grabs stays empty.
 */
#include "XcbHotKeyBackend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtDebug>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "Wnd.h"

namespace {

// The X key symbols of the keys a hot key may use.
constexpr std::uint32_t kSymbolF1 = 0xffbe;
constexpr std::uint32_t kSymbolEscape = 0xff1b;

// Letters become the lower-case symbol, so 'A' (0x41) gives 0x61; the function keys are
// consecutive in both numberings, so VK_F5 gives 0xffbe + 4 = 0xffc2. 0 means that the key cannot
// be a hot key.
std::uint32_t KeySymbolOf(UINT virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + 'a';
  if (virtualKey >= '0' && virtualKey <= '9') return virtualKey;
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return kSymbolF1 + (virtualKey - VK_F1);
  if (virtualKey == VK_ESCAPE) return kSymbolEscape;
  return 0;
}

// Alt is taken to be Mod1, the usual X layout. Other flags add nothing to the mask.
std::uint16_t XMaskOf(UINT modifiers) {
  std::uint16_t mask = 0;
  if (modifiers & MOD_CONTROL) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & MOD_SHIFT) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & MOD_ALT) mask |= XCB_MOD_MASK_1;
  return mask;
}

// Caps Lock and Num Lock (the usual Mod2) in every combination.
constexpr std::uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                           XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint16_t kModifierMask = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

XcbHotKeyBackend::XcbHotKeyBackend() {
  if (auto* x11 =
          qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    m_connection = x11->connection();
  }
  if (!m_connection) return;
  const xcb_setup_t* setup = xcb_get_setup(m_connection);
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (screens.rem == 0) {
    // The other methods test only m_connection, so clearing it switches the backend off when there
    // is no root window to grab on.
    m_connection = nullptr;
    return;
  }
  m_root = screens.data->root;
  // Installed last, once the root is known; the destructor removes the filter under the same
  // condition, a connection that is not null.
  QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbHotKeyBackend::~XcbHotKeyBackend() {
  if (!m_connection) return;
  for (const auto& [key, grab] : m_grabs)
    UngrabAll(grab.xMask, grab.keyCode);
  xcb_flush(m_connection);
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::uint8_t XcbHotKeyBackend::KeyCodeOf(UINT virtualKey) const {
  const std::uint32_t symbol = KeySymbolOf(virtualKey);
  if (symbol == 0) return 0;
  const xcb_setup_t* setup = xcb_get_setup(m_connection);
  const int first = setup->min_keycode;
  // Both ends count: key codes 8 to 255 make 248, which still fits the 8-bit count of the request.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeDeleter> reply(
      xcb_get_keyboard_mapping_reply(
          m_connection,
          xcb_get_keyboard_mapping(m_connection, static_cast<xcb_keycode_t>(first),
                                   static_cast<std::uint8_t>(count)),
          nullptr));
  if (!reply || reply->keysyms_per_keycode == 0) return 0;
  const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
  // The reply is one flat table with keysyms_per_keycode entries for each key code. With first = 8
  // and 7 entries per code, index 210 belongs to key code 8 + 210 / 7 = 38. A symbol in any column
  // counts, and the lowest key code wins.
  for (int i = 0; i < length; ++i)
    if (symbols[i] == symbol)
      return static_cast<std::uint8_t>(first + i / reply->keysyms_per_keycode);
  return 0;
}

bool XcbHotKeyBackend::GrabAll(std::uint16_t xMask, std::uint8_t keyCode) {
  bool refused = false;
  for (const std::uint16_t lock : kLockVariants) {
    // The checked form lets xcb_request_check wait for the server's verdict on this very grab; a
    // combination that another program holds comes back as an error here.
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(
        m_connection, 1, m_root, xMask | lock, keyCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (std::unique_ptr<xcb_generic_error_t, FreeDeleter> error{
            xcb_request_check(m_connection, cookie)}) {
      refused = true;
    }
  }
  // All four variants or none: a partial grab would make the hot key depend on the lock keys.
  if (refused) UngrabAll(xMask, keyCode);
  return !refused;
}

void XcbHotKeyBackend::UngrabAll(std::uint16_t xMask, std::uint8_t keyCode) {
  for (const std::uint16_t lock : kLockVariants)
    xcb_ungrab_key(m_connection, keyCode, m_root, xMask | lock);
}

bool XcbHotKeyBackend::Register(HWND window, int id, UINT modifiers, UINT virtualKey) {
  if (!m_connection) return false;
  const std::uint8_t keyCode = KeyCodeOf(virtualKey);
  if (keyCode == 0) return false;
  // From here on the earlier registration of this window and id is gone, even when the new grab is
  // refused. A key without a key code returns above and leaves it in place.
  Unregister(window, id);
  const std::uint16_t xMask = XMaskOf(modifiers);
  if (!GrabAll(xMask, keyCode)) {
    xcb_flush(m_connection);
    return false;
  }
  xcb_flush(m_connection);
  m_grabs[{window, id}] = Grab{modifiers, virtualKey, xMask, keyCode};
  return true;
}

bool XcbHotKeyBackend::Unregister(HWND window, int id) {
  // Without a connection the map is empty, so this lookup also covers that case.
  const auto found = m_grabs.find({window, id});
  if (found == m_grabs.end()) return false;
  UngrabAll(found->second.xMask, found->second.keyCode);
  xcb_flush(m_connection);
  m_grabs.erase(found);
  return true;
}

bool XcbHotKeyBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only marks an event sent by another client; it is masked off so that the type
  // compares equal either way.
  if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
  const auto* press = static_cast<const xcb_key_press_event_t*>(message);
  if (press->root != m_root) return false;
  // Drops the lock keys and mouse buttons from the state: Ctrl with Num Lock arrives as 0x14 and
  // becomes 0x04, the mask that Register stored.
  const std::uint16_t mask = press->state & kModifierMask;
  for (const auto& [key, grab] : m_grabs) {
    if (grab.keyCode == press->detail && grab.xMask == mask) {
      // The low word carries the MOD_ flags and the high word the virtual key, so Ctrl+A gives
      // 0x00410002.
      PostMessage(key.first, WM_HOTKEY, static_cast<WPARAM>(key.second),
                  static_cast<LPARAM>(grab.modifiers | (grab.virtualKey << 16)));
      return true;
    }
  }
  return false;
}
