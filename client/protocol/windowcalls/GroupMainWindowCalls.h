#pragma once
// What the group routines ask of the main window: its group notices and prompts, the user's
// super-administrator state, the time of a stored message, and its handlers of verification
// messages (file in the friend log, show). The main window registers itself at start-up;
// until then every call does nothing. UI thread.

#include <QString>

#include <cstdint>

#include "GroupVerifyFields.h"
#include "UpwardCalls.h"

class GroupMainWindowCalls : public UpwardCalls<GroupMainWindowCalls> {
 public:
  virtual void ShowGroupNotice(const QString& /*text*/) {}
  virtual void ShowGroupCreatedPrompt(std::int32_t /*localId*/) {}
  virtual bool IsSuperAdmin() { return false; }
  virtual void UpdateSuperAdminState() {}
  // The server time the stored-message path recorded for a message id, or the current time.
  virtual std::uint32_t FindMessageStampTime(std::uint64_t messageId);
  virtual void OnGroupInvitation(const GroupVerifyFields& /*fields*/, int /*stored*/,
                                 std::uint32_t /*time*/) {}
  virtual void OnGroupJoinRequest(const GroupVerifyFields& /*fields*/, int /*stored*/,
                                  std::uint32_t /*time*/) {}
  virtual void OnGroupJoinAnswer(const GroupVerifyFields& /*fields*/, int /*stored*/,
                                 std::uint32_t /*time*/) {}
  virtual void OnGroupMemberJoinedNotice(const GroupVerifyFields& /*fields*/, int /*stored*/,
                                         std::uint32_t /*time*/) {}
};
