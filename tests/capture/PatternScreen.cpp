/*
 * Puts windows on a private X server whose pixels follow from their screen position, so tests can
 * calculate what a capture must contain. The constructor connects once the server has started and
 * calls Show, which creates the windows from the bottom up and marks the ones to be skipped. The
 * screen counts as shown only after a round trip on that one connection. PublishStacking reuses
 * the window ids Show stored, so it needs a screen that is shown.
 */
#include "PatternScreen.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

PatternScreen::PatternScreen() {
  if (!m_server.Started()) return;
  m_connection = xcb_connect(DisplayName().c_str(), nullptr);
  if (xcb_connection_has_error(m_connection)) return;
  Show();
}

PatternScreen::~PatternScreen() {
  // xcb_connect returns an object even when it fails, and that has to be released too, so only
  // null is skipped.
  if (m_connection) xcb_disconnect(m_connection);
}

// rect is relative to the parent, while screenRect is the same area on the screen and sets the
// pattern. They differ only for the child, which sits at (20,20) in its parent and at (70,70) on
// the screen.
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
  // The values must follow the order of their mask bits, lowest first: background pixmap, then
  // override-redirect.
  const std::uint32_t values[] = {pixmap, overrideRedirect ? 1u : 0u};
  xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, parent, rect.x(), rect.y(),
                    rect.width(), rect.height(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
  // The server keeps the pixmap for as long as the window uses it, so the id can be given up here.
  xcb_free_pixmap(m_connection, pixmap);
  xcb_map_window(m_connection, window);
  return window;
}

unsigned PatternScreen::Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
  // Without a reply the result is 0, the X value for no atom.
  const unsigned atom = reply ? reply->atom : 0;
  std::free(reply);
  return atom;
}

void PatternScreen::SetAtoms(unsigned window, const char* property, const char* value) {
  const xcb_atom_t atom = Atom(value);
  xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, Atom(property), XCB_ATOM_ATOM,
                      32, 1, &atom);
}

void PatternScreen::PublishStacking(bool aboveOnTop) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
  const std::uint32_t list[] = {aboveOnTop ? m_window : m_above, aboveOnTop ? m_above : m_window};
  xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, screen->root,
                      Atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 32, 2, list);
  // Waiting for any answer ensures that the server has taken in the new list before the caller
  // goes on.
  std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void PatternScreen::Show() {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
  // Bottom first: the window above the pattern window is mapped first, so that without a
  // stacking list it lies below.
  m_above = CreateWindow(screen->root, kAbove, kAbove, false);
  m_window = CreateWindow(screen->root, kWindow, kWindow, false);
  CreateWindow(m_window, kChild.translated(-kWindow.topLeft()), kChild, false);
  CreateWindow(screen->root, kPopup, kPopup, true);
  const unsigned tip = CreateWindow(screen->root, kSkipped, kSkipped, false);
  SetAtoms(tip, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_TOOLTIP");
  const unsigned minimised = CreateWindow(screen->root, kSkipped, kSkipped, false);
  SetAtoms(minimised, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN");
  const unsigned shadow = CreateWindow(screen->root, kSkipped, kSkipped, false);
  // WM_CLASS holds two strings, each with its own terminator. sizeof counts both, 5 + 11 = 16
  // bytes, where strlen would stop after the first.
  const char kClass[] = "drop\0DropShadow";
  xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, shadow, XCB_ATOM_WM_CLASS,
                      XCB_ATOM_STRING, 8, sizeof(kClass), kClass);
  // A round trip: the server has mapped and painted every window once it answers.
  std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  m_shown = !xcb_connection_has_error(m_connection);
}
