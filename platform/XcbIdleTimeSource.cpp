/*
 * Asks the X server's screen-saver extension how long the user has been idle, over a private
 * connection. The extension's client library is bound at run time through ScreenSaver. The
 * constructor checks the platform, the library, the connection and the extension in that order,
 * and keeps m_connection only when all of them hold; IdleMs relies on this and tests nothing else
 * before its query.
 */
#include "XcbIdleTimeSource.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <QGuiApplication>

#include <cstdlib>

#include "LibraryEntry.h"

namespace {

// The screen-saver extension's library, loaded when the idle time is first watched on X11.
struct ScreenSaverEntries {
  xcb_extension_t* id = nullptr;
  decltype(&xcb_screensaver_query_info) queryInfo = nullptr;
  decltype(&xcb_screensaver_query_info_reply) queryInfoReply = nullptr;
  // Binding stops at the first entry that is missing and then reports false.
  bool Bind(void* library) {
    return BindLibraryEntry(library, "xcb_screensaver_id", id) &&
           BindLibraryEntry(library, "xcb_screensaver_query_info", queryInfo) &&
           BindLibraryEntry(library, "xcb_screensaver_query_info_reply", queryInfoReply);
  }
};

const ScreenSaverEntries* ScreenSaver() {
  return SystemLibraryEntries<ScreenSaverEntries>("libxcb-screensaver.so.0");
}

}  // namespace

XcbIdleTimeSource::XcbIdleTimeSource() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb") || !ScreenSaver()) return;
  int screenNumber = 0;
  m_connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(m_connection) != 0) {
    // xcb_connect returns an object even when it fails, and that object must be released too.
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return;
  }
  // This reply belongs to the connection's cache and must not be freed.
  const xcb_query_extension_reply_t* extension =
      xcb_get_extension_data(m_connection, ScreenSaver()->id);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
  // Steps to the screen that the display name selects: \":0.1\" gives screenNumber 1 and one step.
  // If the list ends early, rem is 0 and the check below gives up.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
    xcb_screen_next(&screens);
  if (extension == nullptr || !extension->present || screens.rem == 0) {
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return;
  }
  m_root = screens.data->root;
}

XcbIdleTimeSource::~XcbIdleTimeSource() {
  if (m_connection != nullptr) xcb_disconnect(m_connection);
}

std::optional<std::uint32_t> XcbIdleTimeSource::IdleMs() {
  if (m_connection == nullptr) return std::nullopt;
  xcb_screensaver_query_info_reply_t* reply = ScreenSaver()->queryInfoReply(
      m_connection, ScreenSaver()->queryInfo(m_connection, m_root), nullptr);
  // A failed query is reported as unknown, which callers can tell from 0, input just now.
  if (reply == nullptr) return std::nullopt;
  const std::uint32_t idle = reply->ms_since_user_input;
  std::free(reply);
  return idle;
}
