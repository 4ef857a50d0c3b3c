#include "PatternScreen.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

PatternScreen::PatternScreen() {
  if (!m_server.Started()) return;
  m_connection = xcb_connect(DisplayName().c_str(), nullptr);
  if (xcb_connection_has_error(m_connection)) return;
  Show();
}

PatternScreen::~PatternScreen() {
  if (m_connection) xcb_disconnect(m_connection);
}

unsigned PatternScreen::CreateWindow(unsigned parent, const QRect& rect, const QRect& screenRect,
                                     bool overrideRedirect) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
  // The pattern of the window's screen rectangle, in the server's 32-bit BGRX pixels.
  const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
  xcb_create_pixmap(m_connection, screen->root_depth, pixmap, screen->root, rect.width(),
                    rect.height());
  const xcb_gcontext_t gc = xcb_generate_id(m_connection);
  xcb_create_gc(m_connection, gc, pixmap, 0, nullptr);
  std::vector<std::uint32_t> pixels;
  for (int row = 0; row < rect.height(); ++row) {
    pixels.clear();
    for (int column = 0; column < rect.width(); ++column)
      pixels.push_back(PatternAt(screenRect.x() + column, screenRect.y() + row) & 0xffffff);
    xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, rect.width(), 1, 0, row, 0,
                  screen->root_depth, pixels.size() * 4,
                  reinterpret_cast<const std::uint8_t*>(pixels.data()));
  }
  xcb_free_gc(m_connection, gc);
  const xcb_window_t window = xcb_generate_id(m_connection);
  const std::uint32_t values[] = {pixmap, overrideRedirect ? 1u : 0u};
  xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, parent, rect.x(), rect.y(),
                    rect.width(), rect.height(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_free_pixmap(m_connection, pixmap);
  xcb_map_window(m_connection, window);
  return window;
}

void PatternScreen::Show() {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
  const unsigned top = CreateWindow(screen->root, kWindow, kWindow, false);
  CreateWindow(top, kChild.translated(-kWindow.topLeft()), kChild, false);
  CreateWindow(screen->root, kPopup, kPopup, true);
  // A round trip: the server has mapped and painted every window once it answers.
  std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  m_shown = !xcb_connection_has_error(m_connection);
}
