#pragma once
// Hot keys of an X11 desktop: each combination is grabbed on the root window through xcb, in
// four variants so that Caps Lock and Num Lock do not hide it, and a key press of a grabbed
// combination is taken out of the event stream and posted as WM_HOTKEY. Without an X11
// connection (Wayland, the offscreen platform) every registration fails. UI thread; the
// application object must exist.

#include <QAbstractNativeEventFilter>

#include <map>
#include <utility>

#include "HotKeyBackend.h"

struct xcb_connection_t;

class XcbHotKeyBackend : public HotKeyBackend, public QAbstractNativeEventFilter {
 public:
  XcbHotKeyBackend();
  ~XcbHotKeyBackend() override;

  bool Register(HWND window, int id, UINT modifiers, UINT virtualKey) override;
  bool Unregister(HWND window, int id) override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  struct Grab {
    UINT modifiers;  // MOD_ flags
    UINT virtualKey;
    std::uint16_t xMask;  // the X modifier mask of the flags
    std::uint8_t keyCode;
  };
  // The key code that produces the key's symbol; 0 when the keyboard has none.
  std::uint8_t KeyCodeOf(UINT virtualKey) const;
  bool GrabAll(std::uint16_t xMask, std::uint8_t keyCode);
  void UngrabAll(std::uint16_t xMask, std::uint8_t keyCode);

  xcb_connection_t* m_connection = nullptr;
  std::uint32_t m_root = 0;
  std::map<std::pair<HWND, int>, Grab> m_grabs;
};
