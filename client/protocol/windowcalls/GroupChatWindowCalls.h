#pragma once
// What the group routines ask of the open chat windows of groups (by server id). The main
// window registers the implementation; a call for a group without an open chat window does
// nothing, as does every call while none is registered. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "PublicGroupInfo.h"
#include "UpwardCalls.h"

class GroupChatWindowCalls : public UpwardCalls<GroupChatWindowCalls> {
 public:
  virtual void RefreshGroupInfo(std::uint32_t /*sid*/, const PublicGroupInfo& /*record*/) {}
  virtual void OnGroupRenamed(std::uint32_t /*sid*/, const QString& /*name*/) {}
  virtual void OnGroupMembersChanged(std::uint32_t /*sid*/,
                                     const std::vector<std::uint32_t>& /*ids*/) {}
  // The public-group pane's own changes, once it has sent them: a member removed, the group
  // handed to a member, an administrator's right taken or given.
  virtual void OnMemberRemoved(std::uint32_t /*sid*/, std::int32_t /*memberId*/) {}
  virtual void OnOwnerTransferred(std::uint32_t /*sid*/, std::int32_t /*ownerId*/) {}
  virtual void OnAdminRevoked(std::uint32_t /*sid*/, std::int32_t /*memberId*/) {}
  virtual void OnAdminGranted(std::uint32_t /*sid*/, std::int32_t /*memberId*/) {}
  virtual void CloseForGroupGone(std::uint32_t /*sid*/) {}
  // Shows or hides the group-settings button and repaints the window.
  virtual void SetGroupAdminButton(std::uint32_t /*sid*/) {}
  // The main window refreshes the chat window of the group from the record.
  virtual void RefreshGroupChatWindow(const PublicGroupInfo& /*record*/) {}
};
