/*
 * Connects a window handle to its handlers in two lookups: OfWindow finds the table serving the
 * handle, and Deliver finds the route by message number. ServeWindow keeps the process-wide map
 * and the table's own handle in step. The state has no lock, so its methods assert the UI thread.
 */
#include "MessageRoutes.h"

#include <cstdio>
#include <unordered_map>

#include "UiThread.h"

namespace {

// The window handles served by a route table.
std::unordered_map<HWND, MessageRoutes*>& ServedWindows() {
  static std::unordered_map<HWND, MessageRoutes*> served;
  return served;
}

}  // namespace

MessageRoutes::~MessageRoutes() {
  ServeWindow(HWND{});
}

void MessageRoutes::ServeWindow(HWND window) {
  PQ_ASSERT_UI_THREAD();
  if (m_window != HWND{}) ServedWindows().erase(m_window);
  m_window = window;
  if (window != HWND{}) ServedWindows()[window] = this;
}

MessageRoutes* MessageRoutes::OfWindow(HWND window) {
  PQ_ASSERT_UI_THREAD();
  const auto found = ServedWindows().find(window);
  return found == ServedWindows().end() ? nullptr : found->second;
}

void MessageRoutes::Add(const void* owner, std::initializer_list<UINT> family, Handler handler) {
  PQ_ASSERT_UI_THREAD();
  // The whole family shares one handler object, which lives until its last route is replaced or
  // removed and no delivery still holds it.
  const auto shared = std::make_shared<const Handler>(std::move(handler));
  for (const UINT message : family)
    m_routes[message] = Route{owner, shared};
}

void MessageRoutes::RemoveAll(const void* owner) {
  PQ_ASSERT_UI_THREAD();
  std::erase_if(m_routes, [owner](const auto& entry) { return entry.second.owner == owner; });
}

bool MessageRoutes::HasRoute(UINT message) const {
  PQ_ASSERT_UI_THREAD();
  return m_routes.contains(message);
}

const void* MessageRoutes::RouteOwner(UINT message) const {
  PQ_ASSERT_UI_THREAD();
  const auto route = m_routes.find(message);
  return route == m_routes.end() ? nullptr : route->second.owner;
}

bool MessageRoutes::Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
  PQ_ASSERT_UI_THREAD();
  const auto found = m_routes.find(message);
  if (found == m_routes.end()) {
    // The number is recorded before reporting: a first unrouted 1100 inserts and reports, a second
    // fails to insert and returns silently.
    if (!m_reported.insert(message).second) return false;
    if (m_report) {
      m_report(message);
    } else {
      std::fprintf(stderr, "no route for window message %u\n", message);
    }
    return false;
  }
  // The handler may add or take back routes, its own included.
  const std::shared_ptr<const Handler> handler = found->second.handler;
  (*handler)(message, wParam, lParam);
  // True means a route ran, even if a typed handler ignored the message for lack of its record.
  return true;
}

void MessageRoutes::SetUnroutedReport(UnroutedReport report) {
  PQ_ASSERT_UI_THREAD();
  // Numbers already reported stay recorded, so the new report is not told of them.
  m_report = std::move(report);
}

MessageRoutes& MainWindowRoutes() {
  static MessageRoutes routes;
  return routes;
}
