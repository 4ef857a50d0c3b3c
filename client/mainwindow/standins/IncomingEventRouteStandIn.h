#pragma once
// The routes of the messages that the incoming-event handling takes but does not handle yet
// (presence, notices, bubble tips and the unread count): each is written to
// the call record (CallRecorder.h) with one line and its record freed. The event handling keeps
// them while it lives; a test stand-in of the event handling does too. Those alive are listed,
// so that the program's start-up line names them while one of their routes is not replaced.
// UI thread.

#include <algorithm>
#include <vector>

#include "CallRecorder.h"
#include "ConnectionMessages.h"
#include "MainWindowMessages.h"
#include "MessageRoutes.h"
#include "ServerNotices.h"
#include "TipMessage.h"

class IncomingEventRouteStandIn {
 public:
  IncomingEventRouteStandIn() {
    s_live.push_back(this);
    m_routes.On(kMsgPresenceListDone, [](WPARAM, LPARAM) { Record(u"apply the presence list"); });
    m_routes.On(kMsgAvatarChanged, [](WPARAM size, LPARAM contactId) {
      Record(QStringLiteral("reload the avatar of contact %1 (%2)")
                 .arg(static_cast<std::int32_t>(contactId))
                 .arg(size));
    });
    m_routes.On(kMsgMarkedChanged,
                [](WPARAM, LPARAM) { Record(u"repaint the chat windows and panes"); });
    // The sub-codes the main window leaves: some carry a record (ignored without it), the
    // others a plain number.
    m_routes.On(kMsgServerNotice, [](WPARAM subCode, LPARAM lParam) {
      if (!ServerNoticeCarriesRecord(subCode)) {
        Record(QStringLiteral("handle server notice %1 (%2)").arg(subCode).arg(lParam));
      } else if (lParam && *reinterpret_cast<PostedPayload*>(lParam)) {
        Record(QStringLiteral("handle server notice %1 (a record)").arg(subCode));
      }
    });
    m_routes.On(kMsgShowTip,
                [](WPARAM, std::unique_ptr<TipText>) { Record(u"show a bubble tip"); });
    m_routes.On(kMsgUnreadCount, [](WPARAM wParam, LPARAM lParam) {
      Record(QStringLiteral("show the unread count (%1, %2)").arg(wParam).arg(lParam));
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

  static constexpr UINT kMessages[] = {kMsgPresenceListDone, kMsgAvatarChanged, kMsgMarkedChanged,
                                       kMsgServerNotice,     kMsgShowTip.id,    kMsgUnreadCount};
  static inline std::vector<const IncomingEventRouteStandIn*> s_live;
  MessageRouteSet m_routes;
};
