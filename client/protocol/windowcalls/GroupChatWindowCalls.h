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
  virtual void CloseForGroupGone(std::uint32_t /*sid*/) {}
  // Shows or hides the group-settings button and repaints the window.
  virtual void SetGroupAdminButton(std::uint32_t /*sid*/) {}
  // The main window refreshes the chat window of the group from the record.
  virtual void RefreshGroupChatWindow(const PublicGroupInfo& /*record*/) {}
};
