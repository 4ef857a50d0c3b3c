#pragma once
// What the main window and the connection's routines ask of the incoming-event handling and
// the message box above them. The messages the event handling takes (received messages,
// presence, conversations with several people, notices, visitors, the unread count) reach it
// through the main window's route table. The event handling registers its implementation when
// it exists (UpwardCalls.h). UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "ConnectionMessages.h"
#include "FriendMainWindowCalls.h"
#include "GroupVerifyFields.h"
#include "MultiChatRecords.h"
#include "NoticeRecords.h"
#include "OfferNoticeRemoval.h"
#include "PostedPayload.h"
#include "ReceivedMessage.h"
#include "TerminalRecords.h"
#include "TipMessage.h"
#include "UpwardCalls.h"
#include "VisitorNotice.h"
#include "VisitorRecords.h"
#include "WinTypes.h"

class IncomingEventCalls : public UpwardCalls<IncomingEventCalls> {
 public:
  // Start-up of the main window: the message box's lists from msgbox.db, and the list of
  // visitor sessions sent to the server.
  virtual void LoadMessageBox() {}
  // The quit routine, before the database files close: the received messages still waiting are
  // presented and stored.
  virtual void FinishWaitingMessages() {}
  // A request for the missed messages (209) goes out: until its answer has ended, a message
  // that comes live does not move the id the next request names (IncomingQueue.h).
  virtual void BeginCatchUp() {}
  // The message box window (mode 0), the friend verification list (mode 1) or the
  // account-binding guide (mode 2).
  virtual void OpenMessageBox(int /*mode*/) {}
  // The help chat page in the browser.
  virtual void OpenHelpChat() {}
  // The own signature becomes editable in place.
  virtual void BeginSignatureEdit() {}
  // Looks for a newer version of the program and offers it.
  virtual void StartUpgrade() {}
  // 256 with every visitor session known here (at start, after a re-login, on a sync).
  virtual void SendVisitorSessionList() {}
  // The user's remark on a visitor: sent, stored and shown.
  virtual void SetVisitorRemark(std::int32_t /*visitorId*/, const QString& /*remark*/) {}

  // 1 big / 0 small avatar of a contact (0: every chat window).
  // Server notices by sub-code: a sub-code with a record brings it (value 0), the others
  // their plain number (record empty).
  // A new-mail event (second: the second form of the notice) into the new-mail tip.
  // The visitors' records in the contact store, the visitor pane and the conversation windows
  // follow their sessions (code 1 new, 2 details, 3 state, 4 ended or new picture).
  virtual void ApplyVisitorNotices(const std::vector<VisitorNotice>& /*notices*/) {}
  // A friend verification message was filed among the verification records: the recent list
  // and the message box announce it.
  virtual void OnFriendVerifyMessage(const FriendVerifyEvent& /*event*/) {}
  // Group and message-box calls that the connection's routines make.
  virtual void ShowGroupNotice(const QString& /*text*/) {}
  enum class GroupVerifyKind { Invitation, JoinRequest, JoinAnswer, MemberJoined };
  // A group verification message as filed (stored: a quiet replay).
  virtual void OnGroupVerifyMessage(GroupVerifyKind /*kind*/, const GroupVerifyFields& /*fields*/,
                                    int /*stored*/, std::uint32_t /*time*/,
                                    const GroupVerifyFiling& /*filing*/) {}
  virtual void SyncMessageBoxItems(std::uint32_t /*kind*/, std::uint32_t /*firstId*/,
                                   std::uint32_t /*secondId*/, std::int64_t /*sid*/) {}
  // An offer was refused outside the message box: its notice leaves the box's lists
  // (OfferNoticeRemoval.h), its entry taking the time now. True when a notice was found.
  virtual bool RemoveOfferNotice(const OfferNoticeKey& /*key*/, std::int64_t /*now*/) {
    return false;
  }

  // Small services of the main window for panes, menus and chat windows.
  // The mail program addressed to the contacts.
  virtual void MailToContacts(const std::vector<std::int32_t>& /*ids*/) {}
  // The message manager on one conversation: kind 1 a contact, 2 a multi-person
  // conversation's log, 3 a public group, 11 a visitor conversation.
  virtual void OpenHistoryFor(int /*kind*/, std::int32_t /*id*/, bool /*wholeConversation*/) {}
  // The one-time check, an hour after sign-in, that the personal folders are not too large.
  virtual void CheckPersonalFolderSize() {}
  // The folder (ending in "/") for files and folders from the sender; empty while there is no
  // event handling.
  virtual QString ReceiveFolderForSender(std::int32_t /*senderId*/) { return {}; }
};
