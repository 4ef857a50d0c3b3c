#pragma once
// What the main window hands to the incoming-event handling and the message box above it:
// received messages, presence, conversations with several people, notices, visitors and the
// unread message box. The event handling registers its implementation when it exists
// (UpwardCalls.h). Every record comes as it was posted and belongs to the callee. UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "ConnectionMessages.h"
#include "FriendMainWindowCalls.h"
#include "GroupVerifyFields.h"
#include "MultiChatRecords.h"
#include "NoticeRecords.h"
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
  // The message box window (mode 0) or the account-binding guide (mode 2).
  virtual void OpenMessageBox(int /*mode*/) {}
  // The help chat page in the browser.
  virtual void OpenHelpChat() {}
  // The own signature becomes editable in place.
  virtual void BeginSignatureEdit() {}
  // Looks for a newer version of the program and offers it.
  virtual void StartUpgrade() {}
  virtual void SendVisitorSessionList() {}

  virtual void OnIncomingMessage(std::unique_ptr<ReceivedMessage> /*message*/) {}
  virtual void OnMessageNotDelivered(WPARAM /*code*/,
                                     std::unique_ptr<ReceivedMessage> /*message*/) {}
  virtual void OnMultiChatJoined(std::unique_ptr<MultiChatInviteRecord> /*record*/) {}
  virtual void OnMultiChatMemberLeft(std::unique_ptr<MultiChatMemberRecord> /*record*/) {}
  virtual void OnPresenceListDone() {}
  // 1 big / 0 small avatar of a contact (0: every chat window).
  virtual void OnAvatarChanged(WPARAM /*size*/, std::int32_t /*contactId*/) {}
  virtual void OnShake(std::unique_ptr<WindowShakeRecord> /*record*/) {}
  virtual void OnBroadcastNotice(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
  virtual void OnMarkedChanged() {}
  // Server notices by sub-code: a sub-code with a record brings it (value 0), the others
  // their plain number (record empty).
  virtual void OnServerNotification(WPARAM /*subCode*/, LPARAM /*value*/,
                                    PostedPayload /*record*/) {}
  virtual void OnBubbleTip(std::unique_ptr<TipText> /*tip*/) {}
  virtual void OnGroupVerifyAnswer(WPARAM /*command*/, std::unique_ptr<PacketCopy> /*packet*/) {}
  virtual void OnFriendAnswer(WPARAM /*command*/, std::unique_ptr<PacketCopy> /*packet*/) {}
  virtual void OnUnreadCountChanged(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
  // A new-mail event (second: the second form of the notice) into the new-mail tip.
  virtual void OnNewMail(bool /*second*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}
  virtual void OnVisitorList(std::unique_ptr<VisitorInfoList> /*visitors*/) {}
  virtual void OnVisitorStates(std::unique_ptr<VisitorStateList> /*states*/) {}
  virtual void OnVisitorChatLog(std::unique_ptr<ReceivedMessage> /*message*/) {}
  virtual void OnVisitorPacket(WPARAM /*command*/, std::unique_ptr<PacketCopy> /*packet*/) {}
  virtual void OnVisitorAvatar(std::int32_t /*visitorId*/) {}
  // Sends each visitor's session record to the server again and updates the panes.
  virtual void ApplyVisitorNotices(const std::vector<VisitorNotice>& /*notices*/) {}
  // A friend verification message was filed among the verification records: the recent list
  // and the message box announce it.
  virtual void OnFriendVerifyMessage(const FriendVerifyEvent& /*event*/) {}
  // Group and message-box calls that the connection's routines make.
  virtual void ShowGroupNotice(const QString& /*text*/) {}
  enum class GroupVerifyKind { Invitation, JoinRequest, JoinAnswer, MemberJoined };
  virtual void OnGroupVerifyMessage(GroupVerifyKind /*kind*/, const GroupVerifyFields& /*fields*/,
                                    int /*stored*/, std::uint32_t /*time*/) {}
  virtual void SyncMessageBoxItems(std::uint32_t /*kind*/, std::uint32_t /*firstId*/,
                                   std::uint32_t /*secondId*/, std::int64_t /*sid*/) {}
};
