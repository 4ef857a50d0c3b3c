#pragma once
// What the connection's routines and the message box ask of the main window (the interfaces
// they declare), handed on to the subsystems that do it (calls/). The main window registers
// this object while it exists. UI thread.

#include <functional>

#include "FriendMainWindowCalls.h"
#include "FriendVerifyDispatch.h"
#include "GroupMainWindowCalls.h"
#include "MsgBoxMainWindowCalls.h"
#include "ReadMarkMainWindowCalls.h"

class QWidget;

class UpwardCallsRelay final : public FriendMainWindowCalls,
                               public GroupMainWindowCalls,
                               public MsgBoxMainWindowCalls,
                               public ReadMarkMainWindowCalls {
 public:
  // What the relay hands to the main window itself (none without a main window): a function
  // left empty does nothing, or answers false or null.
  struct Window {
    std::function<void()> requestSync;
    std::function<bool()> isGroupAdministrator;
    std::function<void()> loadGroupAdministrators;
    std::function<QWidget*()> noticeParent;
  };

  explicit UpwardCallsRelay(Window window = {});
  ~UpwardCallsRelay() override;
  UpwardCallsRelay(const UpwardCallsRelay&) = delete;
  UpwardCallsRelay& operator=(const UpwardCallsRelay&) = delete;

  // Friends.
  void OnFriendVerifyMessage(const FriendVerifyEvent& event) override;
  void RefreshContactEntry(std::uint32_t contactId) override;
  void RemoveContactItem(std::uint32_t contactId) override;
  void RequestSync() override;
  // Groups.
  void ShowGroupNotice(const QString& text) override;
  void ShowGroupCreatedPrompt(std::int32_t localId) override;
  bool IsSuperAdmin() override;
  void UpdateSuperAdminState() override;
  std::uint32_t FindMessageStampTime(std::uint64_t messageId) override;
  void OnGroupInvitation(const GroupVerifyFields& fields, int stored, std::uint32_t time) override;
  void OnGroupJoinRequest(const GroupVerifyFields& fields, int stored, std::uint32_t time) override;
  void OnGroupJoinAnswer(const GroupVerifyFields& fields, int stored, std::uint32_t time) override;
  void OnGroupMemberJoinedNotice(const GroupVerifyFields& fields, int stored,
                                 std::uint32_t time) override;
  // Message box.
  void OpenPersonalSetupPage(int page) override;
  void OpenSystemSetupPage(int page) override;
  // Read marks.
  void SyncMessageBoxItems(std::uint32_t kind, std::uint32_t firstId, std::uint32_t secondId,
                           std::int64_t sid) override;

  // The handling of the friend-verification events.
  const FriendVerifyDispatch& FriendVerify() const { return m_friendVerify; }

 private:
  Window m_window;
  FriendVerifyDispatch m_friendVerify;
};
