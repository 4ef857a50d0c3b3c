#pragma once
// What the group routines ask of the group administration window of a super administrator.
// The program registers the keeper of that window for the signed-in period; without it every
// call does nothing. UI thread.

#include "UpwardCalls.h"

class GroupAdminWindowCalls : public UpwardCalls<GroupAdminWindowCalls> {
 public:
  virtual bool IsOpen() { return false; }
  // Opens the window, or restores and raises the open one.
  virtual void Open() {}
  // A group changed: the window reloads its list.
  virtual void OnSuperAdminGroupReply() {}
  virtual void CloseSuperAdminWindow() {}
};
