#pragma once
// The incoming events and the message box behind the main window: received messages (3062,
// queued for their presenter, IncomingQueue.h), members joining and leaving conversations
// (3024, 3030), window shakes (3079) and failures of own messages (3098), each in its place
// behind the messages that wait, the refusal of recipients (3092), the small services of the main window (mail, help
// chat, the message manager, the receive folder, the folder-size check), the interfaces the main
// window and the connection's routines call (IncomingEventCalls, MessageBoxEntryCalls) over the
// message box store, its file offers and the verification notices, and the routes of the quiet
// group verification replays (2100, to their routines with the quiet flag) and of the friend
// answers and notices (2108, to the friend routines). The calls and messages the event handling
// does not handle yet keep their one line of the call record. UI thread.

#include <functional>

#include "IncomingEventCalls.h"
#include "IncomingMessages.h"
#include "IncomingQueue.h"
#include "IncomingShakes.h"
#include "MainWindowServices.h"
#include "MemberNotices.h"
#include "MessageBoxEntryCalls.h"
#include "MessageBoxCountsForChat.h"
#include "MessageBoxFileOffers.h"
#include "MessageBoxStore.h"
#include "MessageRoutes.h"
#include "PersonalFolderCheck.h"
#include "VerifyNotices.h"

class CGroupCheckRecords;
class CVisitorSessions;
class IncomingMessageHost;
class MessageBoxHost;

class CIncomingEvents final : public IncomingEventCalls, public MessageBoxEntryCalls {
 public:
  CIncomingEvents(MessageBoxHost& host, IncomingMessageHost& incoming, CGroupCheckRecords& records);

  CMessageBoxStore& Store() { return m_store; }
  // Mode 0 of OpenMessageBox: the message box window made or restored.
  void SetMessageBoxWindow(std::function<void()> open) { m_openWindow = std::move(open); }
  CMessageBoxFileOffers& FileOffers() { return m_fileOffers; }
  CIncomingMessages& Messages() { return m_messages; }
  // The received messages waiting for their presenter, and the events behind them.
  CIncomingQueue& Queue() { return m_queue; }
  // What a click on the own signature starts (the in-place editing of the main window).
  void SetSignatureEditor(std::function<void()> begin) { m_beginSignatureEdit = std::move(begin); }
  // What follows the message box's loading at start-up (the offline files whose download a
  // previous run began are offered again).
  void SetAfterLoad(std::function<void()> after) { m_afterLoad = std::move(after); }
  // The visitor sessions the visitor calls go to (none: each leaves a line of the call record).
  void SetVisitorSessions(CVisitorSessions* sessions) { m_visitorSessions = sessions; }

  // IncomingEventCalls
  void LoadMessageBox() override;
  void FinishWaitingMessages() override { m_queue.Finish(); }
  void BeginCatchUp() override { m_queue.BeginCatchUp(); }
  void OpenMessageBox(int mode) override;
  void OpenHelpChat() override;
  void BeginSignatureEdit() override;
  void StartUpgrade() override;
  void SendVisitorSessionList() override;
  void SetVisitorRemark(std::int32_t visitorId, const QString& remark) override;
  void ApplyVisitorNotices(const std::vector<VisitorNotice>& notices) override;
  void OnFriendVerifyMessage(const FriendVerifyEvent& event) override;
  void ShowGroupNotice(const QString& text) override;
  void OnGroupVerifyMessage(GroupVerifyKind kind, const GroupVerifyFields& fields, int stored,
                            std::uint32_t time, const GroupVerifyFiling& filing) override;
  void SyncMessageBoxItems(std::uint32_t kind, std::uint32_t firstId, std::uint32_t secondId,
                           std::int64_t sid) override;
  bool RemoveOfferNotice(const OfferNoticeKey& key, std::int64_t now) override {
    return m_store.RemoveOfferNotice(key, now);
  }
  void MailToContacts(const std::vector<std::int32_t>& ids) override;
  void OpenHistoryFor(int kind, std::int32_t id, bool wholeConversation) override;
  void CheckPersonalFolderSize() override;
  QString ReceiveFolderForSender(std::int32_t senderId) override;

  // MessageBoxEntryCalls: an opened broadcast's entry goes.
  void RemoveEntry(std::int32_t senderId, std::int64_t time) override;
  bool HasEntries() override;
  int WaitingItemCount() override;

 private:
  MessageBoxHost& m_host;
  IncomingMessageHost& m_incoming;
  CGroupCheckRecords& m_records;
  CMessageBoxStore m_store;
  MessageBoxCountsForChat m_storeCounts{m_store};
  CMessageBoxFileOffers m_fileOffers;
  CVerifyNotices m_verifyNotices;
  CIncomingMessages m_messages;
  CMemberNotices m_memberNotices;
  CIncomingShakes m_shakes;
  CMainWindowServices m_services;
  CPersonalFolderCheck m_folderCheck;
  // After the presenters, which it still calls when it goes (what waits is presented first).
  CIncomingQueue m_queue;
  std::function<void()> m_beginSignatureEdit;
  MessageRouteSet m_routes;
  std::function<void()> m_openWindow;
  std::function<void()> m_afterLoad;
  CVisitorSessions* m_visitorSessions = nullptr;
};
