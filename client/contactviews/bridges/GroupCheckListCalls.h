#pragma once
// The verification list window "验证消息" as the group windows reach it: the library of the
// message-box lists builds it over the verification records the group windows keep, and
// registers its holder while the main window runs. UI thread.

#include "UpwardCalls.h"

class GroupCheckListCalls : public UpwardCalls<GroupCheckListCalls> {
 public:
  // Opens the list, or restores and brings forward the open one, clears the unread count and
  // shows the records again.
  virtual void OpenGroupCheckList() {}
  // The records changed: the open list shows them again.
  virtual void RefreshCheckMessages() {}
};
