/*
 * Looks through the window manager's client list for a viewable window with exactly the wanted
 * title and asks the window manager to activate it. RaiseWindowTitled drives the search: it gets
 * its atoms from Atom, reads the list and the titles with Property and tests a match with
 * Viewable. Each helper sends one request and waits for its reply, so a long list costs at least
 * one round trip per window examined.
 */
#include "XcbForeignWindowBackend.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : XCB_ATOM_NONE;
}

// The property's bytes; empty when it is missing or not of the type.
QByteArray Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                    xcb_atom_t type) {
  // The length counts 32-bit units, so 65536 units allow 256 KiB; a longer property is cut there.
  constexpr std::uint32_t kMaxWords = 1 << 16;
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, kMaxWords), nullptr));
  if (!reply || reply->type != type) return {};
  const int length = xcb_get_property_value_length(reply.get());
  if (length <= 0) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

bool Viewable(xcb_connection_t* connection, xcb_window_t window) {
  const Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

bool XcbForeignWindowBackend::RaiseWindowTitled(const QString& title) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  if (screens.rem == 0) return false;
  const xcb_window_t root = screens.data->root;
  const xcb_atom_t clientList = Atom(connection, "_NET_CLIENT_LIST");
  const xcb_atom_t netName = Atom(connection, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  const xcb_atom_t active = Atom(connection, "_NET_ACTIVE_WINDOW");
  const QByteArray list = Property(connection, root, clientList, XCB_ATOM_WINDOW);
  // Each window id takes 4 bytes, so a 12-byte list holds 3 windows.
  const std::size_t count = static_cast<std::size_t>(list.size()) / sizeof(xcb_window_t);
  std::vector<xcb_window_t> windows(count);
  if (count > 0) std::memcpy(windows.data(), list.constData(), count * sizeof(xcb_window_t));
  for (const xcb_window_t window : windows) {
    QByteArray name = Property(connection, window, netName, utf8);
    // A window that has neither property keeps an empty name, which matches only an empty title.
    if (name.isEmpty()) name = Property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    // The title is compared first, so the round trip in Viewable is spent on matches alone. A
    // match that is not viewable is skipped and the search goes on to the next window with the
    // same title.
    if (QString::fromUtf8(name) != title || !Viewable(connection, window)) continue;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = active;
    event.data.data32[0] = 2;  // the request comes from a pager-like program
    event.data.data32[1] = XCB_CURRENT_TIME;
    // The event names the target window but goes to the root with the substructure masks, because
    // that is where a window manager listens for such requests.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // xcb only buffers the request, so it must be flushed to leave now. The true result means that
    // the request was sent, not that the window came to the front.
    xcb_flush(connection);
    return true;
  }
  return false;
}
