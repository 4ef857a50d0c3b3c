#pragma once
// The mail notices of the main window and its small tips: the unread mail count on the "Web"
// button (3125), the two forms of a new-mail event for the new-mail tip with the message sound
// (3126, 3127), and a tip with a title and a text in the tray bubble (3100). Nothing in the
// program reports mail yet; a component that does posts these from the same process. UI
// thread.

#include <QString>

#include <functional>
#include <optional>

#include "MessageRoutes.h"

class CMailNotices {
 public:
  // showCaption puts the caption on the "Web" button and lays the panel out again.
  explicit CMailNotices(std::function<void(const QString&)> showCaption,
                        MessageRoutes& routes = MainWindowRoutes());

  // The caption for an unread count: empty for 0, the count up to 98, "99" above; nothing for
  // a negative count (the caption stays).
  static std::optional<QString> MailCountCaption(int count);

  void OnMailCount(int count);
  // kind 8 (3126) or 9 (3127).
  void OnMailEvent(int kind, const QString& text);

 private:
  std::function<void(const QString&)> m_showCaption;
  MessageRouteSet m_routes;
};
