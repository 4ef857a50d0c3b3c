#pragma once
// What the group routines ask of the group administration window of a super administrator.
// The window registers itself while it is open; without it every call does nothing. UI
// thread.

#include "UpwardCalls.h"

class GroupAdminWindowCalls : public UpwardCalls<GroupAdminWindowCalls> {
 public:
  virtual bool IsOpen() { return false; }
  // A group changed: the window reloads its list.
  virtual void OnSuperAdminGroupReply() {}
  virtual void CloseSuperAdminWindow() {}
};
