#pragma once
// What the group routines ask of the windows that show groups: the public-group pane, the
// main window, open group chat windows, the group administration window, the search dialog,
// the verification list and the contact-group pane. Those windows belong to higher layers;
// the main window registers one implementation at start-up and the routines skip every window
// step while none is registered. Every call runs on the user-interface thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "PublicGroupInfo.h"

// One result of a group search.
struct GroupApplyInfo {
  std::uint32_t sid = 0;
  QString name;
  QString synopsis;
  std::uint16_t validateType = 0;
  std::uint32_t ownerId = 0;
  QString ownerName;
};

// The fields of a verification message (an invitation, a join request, an answered request or
// a joined member) as the main window's handlers receive them.
struct GroupVerifyFields {
  std::uint32_t partnerId = 0;  // invitation: the invited user
  std::uint32_t groupSid = 0;
  std::uint32_t operatorId = 0;
  std::uint32_t requestId = 0;
  std::uint16_t answer = 0;  // answered request: 0 accepted, 1 refused
  QString operatorName;
  QString groupName;
  QString text;  // group synopsis (invitation) or verification message (join request)
};

class GroupWindowCalls {
 public:
  virtual ~GroupWindowCalls() = default;

  // The public-group pane: false / nothing while it does not exist.
  virtual bool HasPublicGroupPane() { return false; }
  virtual bool HasPaneItem(std::int32_t /*localId*/) { return false; }
  virtual void RemovePaneItem(std::int32_t /*localId*/) {}
  virtual void RelabelPaneItem(std::int32_t /*localId*/, const QString& /*name*/) {}
  virtual bool GetPaneRecord(std::int32_t /*localId*/, PublicGroupInfo& /*record*/) {
    return false;
  }
  virtual void StorePaneRecord(std::int32_t /*localId*/, const PublicGroupInfo& /*record*/) {}
  virtual void ForgetPaneRecord(std::int32_t /*localId*/) {}
  // The main window's pane operations.
  virtual void AddPublicGroupToList(const PublicGroupInfo& /*record*/) {}
  virtual void AddPublicGroupMembersToList(const PublicGroupInfo& /*record*/) {}
  virtual void RefreshGroupChatWindow(const PublicGroupInfo& /*record*/) {}
  virtual void ShowGroupNotice(const QString& /*text*/) {}
  virtual void ShowGroupCreatedPrompt(std::int32_t /*localId*/) {}

  // The open chat window of a group (by server id).
  virtual bool HasGroupChatWindow(std::uint32_t /*sid*/) { return false; }
  virtual void RefreshGroupInfo(std::uint32_t /*sid*/, const PublicGroupInfo& /*record*/) {}
  virtual void OnGroupRenamed(std::uint32_t /*sid*/, const QString& /*name*/) {}
  virtual void OnGroupMembersChanged(std::uint32_t /*sid*/,
                                     const std::vector<std::uint32_t>& /*ids*/) {}
  virtual void CloseForGroupGone(std::uint32_t /*sid*/) {}
  // Shows or hides the group-settings button and repaints the window.
  virtual void SetGroupAdminButton(std::uint32_t /*sid*/) {}

  // The group administration window of a super administrator.
  virtual bool HasSuperAdminWindow() { return false; }
  virtual void OnSuperAdminGroupReply() {}
  virtual void CloseSuperAdminWindow() {}
  virtual bool IsSuperAdmin() { return false; }
  virtual void UpdateSuperAdminState() {}

  // The search dialog: the transaction number of its pending search, or false when the
  // dialog does not exist.
  virtual bool PendingSearch(std::uint32_t& /*transactionId*/) { return false; }
  virtual void ClearSearchResults() {}
  virtual void AppendSearchResult(const GroupApplyInfo& /*info*/) {}
  // The answer was read whole: the waiting countdown becomes -1 and the results are shown.
  virtual void SearchAnswered() {}

  // The server time the stored-message path recorded for a message id, or the current time.
  virtual std::uint32_t FindMessageStampTime(std::uint64_t messageId);
  // The verification handlers of the main window (file in the friend log, show).
  virtual void OnGroupInvitation(const GroupVerifyFields& /*fields*/, int /*stored*/,
                                 std::uint32_t /*time*/) {}
  virtual void OnGroupJoinRequest(const GroupVerifyFields& /*fields*/, int /*stored*/,
                                  std::uint32_t /*time*/) {}
  virtual void OnGroupJoinAnswer(const GroupVerifyFields& /*fields*/, int /*stored*/,
                                 std::uint32_t /*time*/) {}
  virtual void OnGroupMemberJoinedNotice(const GroupVerifyFields& /*fields*/, int /*stored*/,
                                         std::uint32_t /*time*/) {}
  // The verification list applies the server's result of an accept or refuse.
  virtual void HandleCheckResult(std::uint16_t /*result*/, std::uint32_t /*id*/,
                                 std::uint16_t /*answer*/) {}

  // The contact-group pane.
  virtual bool HasContactGroupPane() { return false; }
  virtual void SaveContactGroupIds(std::uint32_t /*groupKey*/) {}

  // The registered implementation, or null. The registrant keeps ownership.
  static GroupWindowCalls* Current();
  static void Register(GroupWindowCalls* calls);
};
