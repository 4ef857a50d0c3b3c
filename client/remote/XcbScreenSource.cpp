/*
 * Reads the root window into a caller's buffer of bottom-up 24-bit rows. Open accepts only screens
 * whose pixel layout the copy loop understands. Capture then checks the size and takes one of two
 * paths, a shared memory segment or an image carried in the reply, and both end in
 * CopyBgrxBottomUp. The segment is made at the first capture, kept between captures and replaced
 * when a larger one is needed.
 */
#include "XcbScreenSource.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "Log.h"
#include "RemoteWire.h"

namespace {

constexpr std::uint32_t kAllPlanes = 0xFFFFFFFFu;

// Rounds the row up to whole 32-bit units: 5 pixels are 120 bits, which become 128, so 16 bytes
// with one of padding.
int PaddedRow(int width) {
  return ((24 * width + 31) & ~31) / 8;
}

// Whether the root window's pixels are 32-bit little-endian BGRX.
bool IsBgrx(const xcb_setup_t* setup, const xcb_screen_t* screen) {
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool thirtyTwo = false;
  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem;
       xcb_format_next(&f)) {
    // Depth and storage size differ: a root depth of 24 may be stored in 24 or 32 bits per pixel,
    // and only the latter matches the 4-byte steps of the copy.
    if (f.data->depth == screen->root_depth) thirtyTwo = f.data->bits_per_pixel == 32;
  }
  if (!thirtyTwo) return false;
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem;
       xcb_depth_next(&d)) {
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
         xcb_visualtype_next(&v)) {
      // With the least significant byte first, these masks put blue at byte 0, green at 1 and red
      // at 2.
      if (v.data->visual_id == screen->root_visual)
        return v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 &&
               v.data->blue_mask == 0xFF;
    }
  }
  return false;
}

}  // namespace

void CopyBgrxBottomUp(const std::uint8_t* source, int width, int height, int sourceStride,
                      std::uint8_t* bits) {
  const int row = PaddedRow(width);
  // Four pixels at a time where the host is little-endian: four 32-bit BGRX words become
  // three words of BGR bytes.
  const auto load = [](const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    // The fourth byte is cleared because its content is undefined and would otherwise be mixed
    // into the neighbouring pixel by the ORs below.
    return word & 0xFFFFFFu;
  };
  const auto store = [](std::uint8_t* p, std::uint32_t word) { std::memcpy(p, &word, 4); };
  // On a big-endian host there are no groups, and the bytewise loop below copies the whole row.
  const int groups = std::endian::native == std::endian::little ? width / 4 : 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = source + static_cast<std::size_t>(y) * sourceStride;
    // Source row 0 goes to the last row of the target: with a height of 1080 it is written at row
    // 1079.
    std::uint8_t* to = bits + static_cast<std::size_t>(height - 1 - y) * row;
    for (int g = 0; g < groups; ++g, from += 16, to += 12) {
      const std::uint32_t p0 = load(from);
      const std::uint32_t p1 = load(from + 4);
      const std::uint32_t p2 = load(from + 8);
      const std::uint32_t p3 = load(from + 12);
      // The three words hold B0 G0 R0 B1, then G1 R1 B2 G2, then R2 B3 G3 R3, so 16 source bytes
      // become 12.
      store(to, p0 | p1 << 24);
      store(to + 4, p1 >> 8 | p2 << 16);
      store(to + 8, p2 >> 16 | p3 << 8);
    }
    for (int x = groups * 4; x < width; ++x, from += 4, to += 3) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
    // Clears the padding, so equal pixels give equal rows whatever the buffer held before.
    std::memset(to, 0, static_cast<std::size_t>(row - 3 * width));
  }
}

std::unique_ptr<XcbScreenSource> XcbScreenSource::Open(const char* display, std::string& failure) {
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    failure = "there is no connection to the X server";
    return nullptr;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  if (!screen || !IsBgrx(setup, screen)) {
    xcb_disconnect(connection);
    failure = "the screen's pixels are not 32-bit BGRX";
    return nullptr;
  }
  std::unique_ptr<XcbScreenSource> source(new XcbScreenSource(connection, screen->root));
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
  // Tells only that the extension exists; whether the server can attach a segment of this process
  // shows at the first capture.
  source->m_shareable = shm && shm->present;
  return source;
}

XcbScreenSource::XcbScreenSource(xcb_connection_t* connection, std::uint32_t root)
    : m_connection(connection), m_root(root) {}

XcbScreenSource::~XcbScreenSource() {
  Unshare();
  xcb_disconnect(m_connection);
}

ScreenSource::Size XcbScreenSource::ScreenSize() {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr);
  if (!geometry) return {};
  const Size size{geometry->width, geometry->height};
  std::free(geometry);
  return size;
}

bool XcbScreenSource::ShareAtLeast(std::size_t bytes) {
  // A larger segment is kept when the screen shrinks, as the image is written from its start with
  // rows of the current width.
  if (m_segment != 0 && m_sharedBytes >= bytes) return true;
  Unshare();
  m_shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (m_shmId < 0) return false;
  void* address = shmat(m_shmId, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(m_shmId, IPC_RMID, nullptr);
    m_shmId = -1;
    return false;
  }
  m_shared = static_cast<std::uint8_t*>(address);
  m_sharedBytes = bytes;
  const std::uint32_t segment = xcb_generate_id(m_connection);
  // The checked form waits for the server's answer, so a refusal is known before the segment is
  // used or marked for removal. The final 0 asks for a writable attachment, which the server needs
  // to put the image there.
  xcb_generic_error_t* error =
      xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, segment, m_shmId, 0));
  // Once attached (or refused) the segment goes when both sides have let it go.
  shmctl(m_shmId, IPC_RMID, nullptr);
  if (error) {
    std::free(error);
    Unshare();
    return false;
  }
  // Set only after the server accepted the segment, so that Unshare never detaches an id the
  // server does not know and Shared stays false after a refusal.
  m_segment = segment;
  return true;
}

// Tests the server's side and this process's side separately, so it also works after an attach
// that got only halfway, and when called twice.
void XcbScreenSource::Unshare() {
  if (m_segment != 0) xcb_shm_detach(m_connection, m_segment);
  m_segment = 0;
  if (m_shared) shmdt(m_shared);
  m_shared = nullptr;
  m_sharedBytes = 0;
  m_shmId = -1;
}

bool XcbScreenSource::Capture(Size size, std::vector<std::uint8_t>& bits) {
  // The size is compared with the root window's current one because the server rejects an image
  // request that reaches outside it. The buffer is never resized here, so the caller has to
  // provide the full frame size.
  if (size.width <= 0 || size.height <= 0 || ScreenSize() != size ||
      bits.size() < RemoteWire::FrameSize(size.width, size.height))
    return false;
  if (m_shareable) {
    if (ShareAtLeast(static_cast<std::size_t>(size.width) * size.height * 4))
      return CaptureShared(size, bits);
    LogError(
        __FILE__, __LINE__,
        u"remote assistance: the X server shares no memory; the screen is read by request\r\n");
    // The fallback lasts for the life of the source, so the log line appears once. It covers only
    // a segment that could not be set up; a failed CaptureShared makes this capture return false.
    m_shareable = false;
  }
  return CaptureByRequest(size, bits);
}

bool XcbScreenSource::CaptureShared(Size size, std::vector<std::uint8_t>& bits) {
  // Waiting for the reply is what makes m_shared ready to read: the server has written the image
  // by the time it answers.
  xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
      m_connection,
      xcb_shm_get_image(m_connection, m_root, 0, 0, static_cast<std::uint16_t>(size.width),
                        static_cast<std::uint16_t>(size.height), kAllPlanes,
                        XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
      nullptr);
  if (!reply) return false;
  const bool whole = reply->size >= static_cast<std::uint32_t>(size.width) * size.height * 4;
  std::free(reply);
  if (!whole) return false;
  CopyBgrxBottomUp(m_shared, size.width, size.height, size.width * 4, bits.data());
  return true;
}

bool XcbScreenSource::CaptureByRequest(Size size, std::vector<std::uint8_t>& bits) {
  xcb_get_image_reply_t* reply =
      xcb_get_image_reply(m_connection,
                          xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0,
                                        static_cast<std::uint16_t>(size.width),
                                        static_cast<std::uint16_t>(size.height), kAllPlanes),
                          nullptr);
  if (!reply) return false;
  // A 1920 x 1080 screen needs 8294400 bytes; a shorter reply is refused, since the copy would
  // read past its end.
  const bool whole = xcb_get_image_data_length(reply) >= size.width * size.height * 4;
  if (whole)
    CopyBgrxBottomUp(xcb_get_image_data(reply), size.width, size.height, size.width * 4,
                     bits.data());
  // The pixels lie inside the reply itself, so it is released only after the copy.
  std::free(reply);
  return whole;
}
