#pragma once
// The sessions of the visitors the signed-in staff member serves: the details (245) and state
// lists (257) the server sends, stored in the visitor store in one transaction each and kept
// in the main window's map; the session notices (259: assigned, handed over, ended), the
// notices of a visitor who left (290 codes 4 and 5) and the waiting count (249); the stored
// messages of a session (282 → 283 → one singlelog row each); a visitor's new picture; the
// synchronisation requests (256 and 244); the remark the user gives a visitor (246); and the
// visitor records of the contact store, the visitor pane and the conversation windows, brought
// up to date once per batch. Transfers the user asked for are CVisitorHandOvers'. Registers its
// routes while it lives. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "ConnectionMessages.h"
#include "MessageRoutes.h"
#include "ReceivedMessage.h"
#include "VisitorHandOvers.h"
#include "VisitorNotice.h"
#include "VisitorOperations.h"
#include "VisitorRecords.h"

class CContactStore;
class IncomingMessageHost;

class CVisitorSessions {
 public:
  // Codes of a visitor notice.
  static constexpr std::int32_t kNewVisitor = 1;
  static constexpr std::int32_t kDetailsChanged = 2;
  static constexpr std::int32_t kStateChanged = 3;
  static constexpr std::int32_t kSessionEnded = 4;

  struct Environment {
    // The main window's visitor sessions; null while there is no main window.
    std::function<VisitorOperations*()> visitors;
    // The main window's queue of incoming records (shown as received one-to-one messages).
    std::function<void(std::unique_ptr<ReceivedMessage>)> queueIncoming;
    std::function<std::int64_t()> now;
  };
  // The program's: the main window's sessions and queue, the system clock.
  static Environment ProgramEnvironment();

  CVisitorSessions(IncomingMessageHost& host, CContactStore& store,
                   Environment environment = ProgramEnvironment());
  CVisitorSessions(const CVisitorSessions&) = delete;
  CVisitorSessions& operator=(const CVisitorSessions&) = delete;

  // The visitors of the notices are written into the contact store, then the visitor pane is
  // refilled once; then, per notice in order, new and reopened sessions ask for their stored
  // messages, the conversation windows follow the visitor, and a visitor the store holds gets
  // its presence posted.
  void ApplyVisitorNotices(const std::vector<VisitorNotice>& notices);
  // 256 with every known session's last state change.
  void SendVisitorSessionList();
  // 244 for the ids, with the update time of each known visitor's details (0 unknown).
  void RequestVisitorDetails(const std::vector<std::int32_t>& ids);
  // A session assigned or handed over to the user; a visitor not known yet keeps the state
  // until its details arrive. Asks for the visitor's details.
  void OpenVisitorSession(std::int32_t visitorId);
  // The session ended (clearReply: the visitor can no longer be answered). Unknown visitors
  // are ignored.
  void EndVisitorSession(std::int32_t visitorId, bool clearReply);
  // Sends the remark (246), stores it and shows it.
  void SetVisitorRemark(std::int32_t visitorId, const QString& remark);

  // The messages the connection posts.
  void OnVisitorDetails(std::unique_ptr<VisitorInfoList> visitors);
  void OnVisitorStates(std::unique_ptr<VisitorStateList> states);
  void OnVisitorPacket(WPARAM command, std::unique_ptr<PacketCopy> copy);
  void OnVisitorStoredMessage(std::unique_ptr<ReceivedMessage> message);
  void OnVisitorAvatarReady(std::int32_t visitorId);

  VisitorOperations* Visitors() const { return m_environment.visitors(); }
  IncomingMessageHost& Host() { return m_host; }
  std::int64_t Now() const { return m_environment.now(); }

 private:
  void OnSessionNotice(const PacketCopy& copy);
  void OnLeftNotice(const PacketCopy& copy);
  void OnWaitingCount(const PacketCopy& copy);
  // The state of a visitor of the map written inside one transaction; false when not stored.
  bool SaveState(const VisitorInfo& visitor);
  void QueueHandedOverNotice(std::int32_t visitorId, std::int32_t formerStaffId);

  IncomingMessageHost& m_host;
  CContactStore& m_store;
  Environment m_environment;
  CVisitorHandOvers m_handOvers{*this};
  // The stored messages written to the chat log in this run, by server id: a page asked for
  // twice writes each message once.
  std::unordered_set<std::int64_t> m_loggedMessages;
  MessageRouteSet m_routes;
};
