#pragma once
// The server notices (3095) that the main window hands on, by sub-code: a change of the main
// database made from typed fields (17), a received message's stamp into message_sid_recv and
// the stamp list (18), the refusal text of a conversation with too many people (20), the
// verification lists (21, 26), the shown departments (23), the end of the answer to the
// request for missed messages (27, behind the messages that wait) and the visitor row made
// sure of before a visitor's message (3177). Stamps keep their place behind the received messages
// that wait in the incoming queue, when one is set. The voice, meeting and remote-assistance
// notices (4-13, 24, 25) go to the call notices' handler when one is set, and are otherwise left
// to their handlers with one line each; their records go with the message. The main panel's small
// notices (0, 1, 3) and the friend state of a conversation window (19) are the main window's
// own. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "ConnectionMessages.h"
#include "MessageRoutes.h"

class CIncomingQueue;
class ServerNotificationHost;
struct DatabaseUpdateRecord;
struct MessageIdRecord;

class CServerNotifications {
 public:
  // Takes the server notice message from the main window's route table while it lives.
  explicit CServerNotifications(ServerNotificationHost& host,
                                MessageRoutes& routes = MainWindowRoutes());

  void OnServerNotification(WPARAM subCode, LPARAM lParam);
  // The handler of the voice, meeting and remote-assistance sub-codes: it takes the notices
  // of its family and returns true.
  void SetCallNotices(std::function<bool(WPARAM, LPARAM)> handler) {
    m_callNotices = std::move(handler);
  }
  // The queue of received messages the stamps wait in (none: each is stored at once): a
  // message's stamp is then stored with the message, in the same slice.
  void SetEventQueue(CIncomingQueue* queue) { m_queue = queue; }

  // Each returns whether the change was made.
  bool ApplyDatabaseUpdate(const DatabaseUpdateRecord& update);
  bool RecordMessageStamp(const MessageIdRecord& stamp);
  void ApplyShownDepartments(const ShownDepartmentMap& shown);
  // "<visitor id>,<command>": inserts the visitor's row with the source type of the command
  // (272, 294 the mobile web site 2; 276, 289 the app 3; others WeChat 1) when it has none.
  bool EnsureVisitorRow(const QString& text);

  // The source type of a visitor reaching the organisation by this command.
  static std::int32_t VisitorTypeOfCommand(std::int32_t command);

 private:
  // The tray pop-up hides and the first pending notice of the verification list with this key
  // goes.
  void DropPendingNotice(const QString& key);

  ServerNotificationHost& m_host;
  std::function<bool(WPARAM, LPARAM)> m_callNotices;
  CIncomingQueue* m_queue = nullptr;
  MessageRouteSet m_routes;
};
