#pragma once
// The route table of a window handle. Threads and windows post to the main window's handle; a
// message that the window's own message map does not take is handed to the handler that the
// library acting on it registered here at start-up, on the UI thread, in posting order. A
// message with no route is reported once per number and its record is freed with the message.
// A table serves one window handle at a time (ServeWindow); the routes may be registered
// before the window exists.
//
// A library keeps its routes in a MessageRouteSet for as long as it serves them:
//
//   MessageRouteSet m_routes;
//   m_routes.On(kMsgContactRows, [this](WPARAM, std::unique_ptr<ContactUpdateRows> rows) {...});
//   m_routes.On(kMsgContactListDone, [this](WPARAM wParam, LPARAM lParam) {...});
//
// A typed route runs only when the message came with its record (of the declared type); a
// message without one is ignored. UI thread.

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <type_traits>

#include "Msg.h"
#include "WinTypes.h"

class MessageRoutes {
 public:
  // The handler of a family of messages gets the number and the parameters as posted; the
  // lParam of a message posted with a record is its payload's address (Msg<T>::Take).
  using Handler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;
  // Told once per number about a message that arrived without a route.
  using UnroutedReport = std::function<void(UINT message)>;

  MessageRoutes() = default;
  ~MessageRoutes();
  MessageRoutes(const MessageRoutes&) = delete;
  MessageRoutes& operator=(const MessageRoutes&) = delete;

  // Routes every number of the family to the handler on behalf of owner; a later route of a
  // number replaces the earlier one.
  void Add(const void* owner, std::initializer_list<UINT> family, Handler handler);
  // Takes back the routes of owner that no later route replaced.
  void RemoveAll(const void* owner);
  bool HasRoute(UINT message) const;
  // Who registered the route of the message (null: no route).
  const void* RouteOwner(UINT message) const;
  // Runs the route of the message and returns true; without one reports the number (the
  // first time only) and returns false.
  bool Deliver(UINT message, WPARAM wParam, LPARAM lParam);
  // Replaces the report of unrouted messages (by default a warning on standard error); null
  // restores the default.
  void SetUnroutedReport(UnroutedReport report);

  // The window whose unmapped messages come here from now on; the null handle: none. A window
  // stays served until the table serves another, or goes.
  void ServeWindow(HWND window);
  // The table serving the window, or null.
  static MessageRoutes* OfWindow(HWND window);

 private:
  struct Route {
    const void* owner;
    std::shared_ptr<const Handler> handler;
  };
  std::map<UINT, Route> m_routes;
  std::set<UINT> m_reported;
  UnroutedReport m_report;
  HWND m_window{};
};

// The route table of the main window's handle, for as long as the process runs.
MessageRoutes& MainWindowRoutes();

// The routes one library registered, taken back when it goes.
class MessageRouteSet {
 public:
  explicit MessageRouteSet(MessageRoutes& routes = MainWindowRoutes()) : m_routes(routes) {}
  ~MessageRouteSet() { m_routes.RemoveAll(this); }
  MessageRouteSet(const MessageRouteSet&) = delete;
  MessageRouteSet& operator=(const MessageRouteSet&) = delete;

  // A message that carries a record: the handler gets it when it came.
  template <typename T>
  void On(const Msg<T>& message,
          std::type_identity_t<std::function<void(WPARAM, std::unique_ptr<T>)>> handler) {
    m_routes.Add(this, {message.id},
                 [message, handler = std::move(handler)](UINT, WPARAM wParam, LPARAM lParam) {
                   if (std::unique_ptr<T> record = message.Take(lParam))
                     handler(wParam, std::move(record));
                 });
  }
  // A message whose parameters are plain numbers.
  void On(UINT message, std::function<void(WPARAM, LPARAM)> handler) {
    m_routes.Add(this, {message},
                 [handler = std::move(handler)](UINT, WPARAM wParam, LPARAM lParam) {
                   handler(wParam, lParam);
                 });
  }
  // A family of messages that one handler tells apart by number.
  void OnFamily(std::initializer_list<UINT> family, MessageRoutes::Handler handler) {
    m_routes.Add(this, family, std::move(handler));
  }
  // The message's route is still this set's (no later route replaced it).
  bool Holds(UINT message) const { return m_routes.RouteOwner(message) == this; }

 private:
  MessageRoutes& m_routes;
};
