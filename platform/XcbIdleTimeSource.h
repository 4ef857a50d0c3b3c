#pragma once
// The idle time of an X11 desktop, from the screen-saver extension through a connection of
// its own to the display. Unknown on any other platform (Wayland, offscreen), when the display
// cannot be reached or when the server lacks the extension. UI thread.

#include "IdleTimeSource.h"

struct xcb_connection_t;

class XcbIdleTimeSource : public IdleTimeSource {
 public:
  // Connects when the application runs on the xcb platform.
  XcbIdleTimeSource();
  ~XcbIdleTimeSource() override;

  XcbIdleTimeSource(const XcbIdleTimeSource&) = delete;
  XcbIdleTimeSource& operator=(const XcbIdleTimeSource&) = delete;

  std::optional<std::uint32_t> IdleMs() override;

 private:
  xcb_connection_t* m_connection = nullptr;
  std::uint32_t m_root = 0;
};
