/*
 * Gathers five narrow interfaces in one object, so a caller that knows only one of them reaches
 * its subsystem without depending on the main window. Apart from the friend verification
 * dispatcher the object keeps no state of its own. Its lifetime is its registration: calls can
 * arrive from the constructor's body until the destructor withdraws it.
 */
#pragma once
// What the connection's routines and the message box ask of the main window (the interfaces
// they declare), handed on to the subsystems that do it (calls/). The main window registers
// this object while it exists. UI thread.

#include "FeedMainWindowCalls.h"
#include "FriendMainWindowCalls.h"
#include "FriendVerifyDispatch.h"
#include "GroupMainWindowCalls.h"
#include "MsgBoxMainWindowCalls.h"
#include "ReadMarkMainWindowCalls.h"

class MainWindowUpwardCalls final : public FeedMainWindowCalls,
                                    public FriendMainWindowCalls,
                                    public GroupMainWindowCalls,
                                    public MsgBoxMainWindowCalls,
                                    public ReadMarkMainWindowCalls {
 public:
  MainWindowUpwardCalls();
  ~MainWindowUpwardCalls() override;
  // Registration is by address, so a copy would receive no calls; deleting the copy operations
  // also leaves the class without moves.
  MainWindowUpwardCalls(const MainWindowUpwardCalls&) = delete;
  MainWindowUpwardCalls& operator=(const MainWindowUpwardCalls&) = delete;

  // Feed answers.
  void OnFeedPublished(std::uint32_t transid, std::uint32_t errcode, std::int32_t sid) override;
  void MarkFeedDeleted(std::int32_t sid) override;
  // Hands back the value the feed side answers with; the other feed calls return nothing.
  std::int32_t OnCommentAnswer(std::uint32_t errcode, std::int32_t commentSid,
                               std::uint32_t transid, std::int32_t commentTime) override;
  void OnLikeAnswer(std::uint32_t errcode, std::uint16_t command, std::uint32_t transid,
                    std::int32_t sid, std::int32_t time) override;
  void ShowMessageBox(const QString& title, const QString& text) override;
  // Friends.
  void OnFriendVerifyMessage(const FriendVerifyEvent& event) override;
  void RefreshContactEntry(std::uint32_t contactId) override;
  void RemoveContactItem(std::uint32_t contactId) override;
  void RequestSync() override;
  // Groups.
  void ShowGroupNotice(const QString& text) override;
  void ShowGroupCreatedPrompt(std::int32_t localId) override;
  bool IsSuperAdmin() override;
  // Asks the dialog to load the public group administrators; without a dialog it does nothing.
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

 private:
  // Constructed before the constructor's body registers the object and destroyed after the
  // destructor's body has withdrawn it, so a verification arriving through the interface finds it
  // alive.
  FriendVerifyDispatch m_friendVerify;
};
