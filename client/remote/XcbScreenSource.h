#pragma once
// The X11 screen as the helped side captures it: the root window read through the shared-memory
// extension, or through plain image requests where the server shares no memory with this
// process (a remote display), each 32-bit BGRX pixel turned into the 24-bit bottom-up layout the
// frames use. The size is the root window's at every call, so a change of resolution shows at
// the next capture. Capture thread only; the connection is its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ScreenSource.h"

struct xcb_connection_t;

// Copies width x height pixels of 32-bit BGRX rows (sourceStride bytes apart, top row first)
// into bits as 24-bit BGR rows padded to 4 bytes, the bottom row first.
void CopyBgrxBottomUp(const std::uint8_t* source, int width, int height, int sourceStride,
                      std::uint8_t* bits);

class XcbScreenSource : public ScreenSource {
 public:
  // The source over the display (nullptr: $DISPLAY); nothing, with failure saying why, when
  // there is no connection or the screen's pixels are not 32-bit BGRX.
  static std::unique_ptr<XcbScreenSource> Open(const char* display, std::string& failure);
  ~XcbScreenSource() override;
  XcbScreenSource(const XcbScreenSource&) = delete;
  XcbScreenSource& operator=(const XcbScreenSource&) = delete;

  Size ScreenSize() override;
  bool Capture(Size size, std::vector<std::uint8_t>& bits) override;

  // Whether captures go through shared memory.
  bool Shared() const { return m_segment != 0; }

 private:
  XcbScreenSource(xcb_connection_t* connection, std::uint32_t root);
  // A shared segment of at least bytes, attached to the server; false when it has none.
  bool ShareAtLeast(std::size_t bytes);
  void Unshare();
  bool CaptureShared(Size size, std::vector<std::uint8_t>& bits);
  bool CaptureByRequest(Size size, std::vector<std::uint8_t>& bits);

  xcb_connection_t* const m_connection;
  const std::uint32_t m_root;
  bool m_shareable = false;
  std::uint32_t m_segment = 0;
  int m_shmId = -1;
  std::uint8_t* m_shared = nullptr;
  std::size_t m_sharedBytes = 0;
};
