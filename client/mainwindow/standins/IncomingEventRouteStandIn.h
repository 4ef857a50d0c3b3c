#pragma once
// The routes of the messages that the incoming-event handling takes but does not handle yet:
// the two forms of a new-mail event (3126, 3127), each written to the call record
// (CallRecorder.h) with one line, its text freed with the message. The event handling keeps them
// while it lives; a test stand-in of the event handling does too. Those alive are listed, so that
// the program's start-up line names them while one of their routes is not replaced. UI thread.

#include <algorithm>
#include <vector>

#include "CallRecorder.h"
#include "MainWindowMessages.h"
#include "MessageRoutes.h"

class IncomingEventRouteStandIn {
 public:
  IncomingEventRouteStandIn() {
    s_live.push_back(this);
    m_routes.OnFamily({kMsgNewMail, kMsgNewMail2}, [](UINT message, WPARAM wParam, LPARAM lParam) {
      Record(QStringLiteral("queue a new-mail event %1 (%2, %3)")
                 .arg(message == kMsgNewMail2 ? 2 : 1)
                 .arg(wParam)
                 .arg(lParam));
    });
  }
  ~IncomingEventRouteStandIn() { std::erase(s_live, this); }
  IncomingEventRouteStandIn(const IncomingEventRouteStandIn&) = delete;
  IncomingEventRouteStandIn& operator=(const IncomingEventRouteStandIn&) = delete;

  // True while a stand-in alive still holds the route of one of its messages.
  static bool AnyStillRouted() {
    return std::any_of(s_live.begin(), s_live.end(), [](const IncomingEventRouteStandIn* live) {
      return std::any_of(std::begin(kMessages), std::end(kMessages),
                         [live](UINT message) { return live->m_routes.Holds(message); });
    });
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"incoming events", what); }

  static constexpr UINT kMessages[] = {kMsgNewMail, kMsgNewMail2};
  static inline std::vector<const IncomingEventRouteStandIn*> s_live;
  MessageRouteSet m_routes;
};
