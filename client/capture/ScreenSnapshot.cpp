/*
 * Reads the root window's pixels and the windows shown on it over a connection opened for one
 * snapshot. TakeDesktopSnapshot admits only the xcb platform and hands over to TakeX11Snapshot,
 * which finds the screen, grabs the server, and calls ReadRoot and then CollectWindows.
 * CollectWindows filters the top-level windows and lets CollectDescendants fill in what lies
 * inside each. A failed picture gives no snapshot, while a failed window query only leaves out
 * that window or detail. Rectangles are in root coordinates throughout.
 */
#include "ScreenSnapshot.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb hands out replies allocated with malloc, which the caller must release with free.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes over a reply, null included: a failed request gives an empty pointer, which callers test
// before use.
template <typename Reply>
ReplyPtr<Reply> Own(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  // The 1 asks for existing atoms only. A name that nobody has interned yields XCB_ATOM_NONE,
  // which Values and Contains treat as no match.
  const auto reply = Own(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// CollectWindows fills this by position, so the fields and its initialiser must keep the same
// order. Looking the atoms up once saves a round trip per window.
struct Atoms {
  xcb_atom_t stacking, windowType, tooltip, state, hidden;
};

// The 32-bit values of a property (atoms, windows), at most 4096 of them.
std::vector<std::uint32_t> Values(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_atom_t property, xcb_atom_t type) {
  if (property == XCB_ATOM_NONE) return {};
  const auto reply = Own(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr));
  // A property the window lacks comes back with format 0, so it ends here as an empty list too.
  if (!reply || reply->format != 32) return {};
  // The length is in bytes: 12 bytes hold three values.
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<std::uint32_t>(values, values + std::max(0, count));
}

bool Contains(const std::vector<std::uint32_t>& values, std::uint32_t value) {
  // Without the first test, an atom that does not exist could match a zero in the list.
  return value != XCB_ATOM_NONE && std::find(values.begin(), values.end(), value) != values.end();
}

// The window's class names (WM_CLASS) say it is a shadow.
bool IsShadow(xcb_connection_t* connection, xcb_window_t window) {
  const auto reply = Own(xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
  if (!reply || reply->format != 8) return false;
  // WM_CLASS holds two strings, each ended by a zero byte. Passing the length keeps both, so the
  // search covers the instance name and the class name.
  const QByteArray names(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         xcb_get_property_value_length(reply.get()));
  return names.toLower().contains("shadow");
}

// The window's rectangle on the screen while it is viewable; empty otherwise.
QRect ShownRect(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                bool* overrideRedirect) {
  const auto attributes = Own(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr));
  // Viewable means that the window and all its ancestors are mapped. On this return the caller's
  // overrideRedirect keeps its initial value.
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return {};
  if (overrideRedirect) *overrideRedirect = attributes->override_redirect;
  const auto geometry =
      Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  if (!geometry) return {};
  // A window's geometry is relative to its parent, so its own origin is translated to the root:
  // without borders, a child at 10,20 in a window at 300,100 gives 310,120.
  const auto origin = Own(xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
  if (!origin) return {};
  return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// The window's children, top first.
std::vector<xcb_window_t> ChildrenTopFirst(xcb_connection_t* connection, xcb_window_t window) {
  const auto tree =
      Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  std::vector<xcb_window_t> list(children, children + xcb_query_tree_children_length(tree.get()));
  // The server lists children from bottom to top.
  std::reverse(list.begin(), list.end());
  return list;
}

// The window's shown descendants: its direct children, then breadth first the children of
// each recorded descendant that lie inside it.
void CollectDescendants(xcb_connection_t* connection, xcb_window_t root, CaptureWindowRect& top) {
  // The limit applies to each top-level window and bounds the round trips made while the server is
  // grabbed.
  constexpr std::size_t kMostDescendants = 4096;
  std::vector<std::pair<xcb_window_t, QRect>> parents{{top.window, top.rect}};
  for (std::size_t next = 0; next < parents.size(); ++next) {
    // Copied rather than referenced, because emplace_back below may move the vector's elements
    // while the loop still uses them.
    const auto [parent, parentRect] = parents[next];
    for (const xcb_window_t child : ChildrenTopFirst(connection, parent)) {
      if (top.children.size() >= kMostDescendants) return;
      const QRect rect = ShownRect(connection, root, child, nullptr);
      // A child that is not shown is never queued, so its whole subtree is skipped.
      if (rect.isEmpty()) continue;
      // Direct children of the top window (next is 0) count even where they stick out of it;
      // deeper ones must lie wholly inside their parent.
      if (next > 0 && !parentRect.contains(rect)) continue;
      // The two lists run in parallel: a window and its rectangle share an index.
      top.children.push_back(child);
      top.childRects.push_back(rect);
      parents.emplace_back(child, rect);
    }
  }
}

std::vector<CaptureWindowRect> CollectWindows(xcb_connection_t* connection, xcb_window_t root) {
  const Atoms atoms{Atom(connection, "_NET_CLIENT_LIST_STACKING"),
                    Atom(connection, "_NET_WM_WINDOW_TYPE"),
                    Atom(connection, "_NET_WM_WINDOW_TYPE_TOOLTIP"),
                    Atom(connection, "_NET_WM_STATE"), Atom(connection, "_NET_WM_STATE_HIDDEN")};
  std::vector<xcb_window_t> stacking = Values(connection, root, atoms.stacking, XCB_ATOM_WINDOW);
  if (stacking.empty()) {
    stacking = ChildrenTopFirst(connection, root);
  } else {
    // The window manager's list runs from bottom to top, so it is turned round; the fallback list
    // above already comes top first.
    std::reverse(stacking.begin(), stacking.end());
  }
  std::vector<CaptureWindowRect> windows;
  for (const xcb_window_t window : stacking) {
    bool overrideRedirect = false;
    const QRect rect = ShownRect(connection, root, window, &overrideRedirect);
    // Checked before the property queries below, which cost further round trips for each window.
    if (rect.isEmpty() || overrideRedirect) continue;
    if (Contains(Values(connection, window, atoms.windowType, XCB_ATOM_ATOM), atoms.tooltip) ||
        Contains(Values(connection, window, atoms.state, XCB_ATOM_ATOM), atoms.hidden) ||
        IsShadow(connection, window))
      continue;
    CaptureWindowRect record;
    record.window = window;
    record.rect = rect;
    CollectDescendants(connection, root, record);
    windows.push_back(std::move(record));
  }
  return windows;
}

// The root window's pixels; null when they are not 32 bits each.
QImage ReadRoot(xcb_connection_t* connection, const xcb_screen_t* screen, QString& failure) {
  const int width = screen->width_in_pixels, height = screen->height_in_pixels;
  auto image = Own(xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, width, height, ~0u),
      nullptr));
  if (!image) {
    failure = QStringLiteral("the X server did not hand out the screen's pixels");
    return {};
  }
  const int bytes = xcb_get_image_data_length(image.get());
  // Depth 24 is accepted only when padded to four bytes a pixel, which the size shows: 1920 x 1080
  // must give 8294400 bytes. The QImage below relies on this, as it reads the reply's memory with
  // exactly that layout.
  if ((image->depth != 24 && image->depth != 32) || bytes != width * height * 4) {
    failure = QStringLiteral("the screen's pixels are not 32-bit (depth %1)").arg(image->depth);
    return {};
  }
  // The picture keeps the reply's pixels, rows of width * 4 bytes, and frees the reply with
  // its last copy.
  xcb_get_image_reply_t* reply = image.release();
  return QImage(
      xcb_get_image_data(reply), width, height, std::size_t(width) * 4, QImage::Format_RGB32,
      [](void* owned) { std::free(owned); }, reply);
}

}  // namespace

std::optional<ScreenSnapshot> TakeX11Snapshot(const char* display, QString& failure) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display, &screenNumber);
  // xcb_connect returns an object even when it fails, and that too must be disconnected, so it
  // gets its owner before the error check.
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owned(connection,
                                                                           &xcb_disconnect);
  if (xcb_connection_has_error(connection)) {
    failure = QStringLiteral("no connection to the X display");
    return std::nullopt;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // xcb gives the screens as an iterator, so the wanted one is reached by stepping; rem drops to 0
  // when the number lies past the last screen.
  for (int i = 0; i < screenNumber && screens.rem; ++i)
    xcb_screen_next(&screens);
  if (!screens.rem) {
    failure = QStringLiteral("the X display has no such screen");
    return std::nullopt;
  }
  // The server holds still while the picture and the windows are read, so that both show the
  // same moment.
  xcb_grab_server(connection);
  // No return may come between the grab and the ungrab, since other clients' requests wait in the
  // meantime. A failed picture is therefore reported only after the release.
  ScreenSnapshot snapshot;
  snapshot.screen = ReadRoot(connection, screens.data, failure);
  if (!snapshot.screen.isNull()) snapshot.windows = CollectWindows(connection, screens.data->root);
  xcb_ungrab_server(connection);
  // Requests are buffered; the flush sends the ungrab at once.
  xcb_flush(connection);
  if (snapshot.screen.isNull()) return std::nullopt;
  return snapshot;
}

std::optional<ScreenSnapshot> TakeDesktopSnapshot(QString& failure) {
  // An X server may answer under Wayland as well, through Xwayland, without holding the desktop's
  // picture, so the platform name decides and not whether a connection succeeds.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    failure = QStringLiteral(
                  "the desktop (%1) lets no program read the screen; screen capture "
                  "needs an X11 session")
                  .arg(QGuiApplication::platformName());
    return std::nullopt;
  }
  return TakeX11Snapshot(nullptr, failure);
}
