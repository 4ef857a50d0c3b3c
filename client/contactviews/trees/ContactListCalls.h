#pragma once
// What the contact list asks of the windows above it: the unread count of a recent entry (the
// message box), the stored name of a public group (the public-groups pane) and the
// highlighted contacts (red names). The defaults answer from the entry itself.

#include <QString>

#include <cstdint>

#include "RecentChatRecord.h"
#include "UpwardCalls.h"

class ContactListCalls : public UpwardCalls<ContactListCalls> {
 public:
  virtual int RecentUnreadCount(const RecentChatRecord& entry) { return entry.m_nUnread; }
  // Empty when the pane does not know the group.
  virtual QString PublicGroupName(std::int32_t /*groupId*/) { return {}; }
  virtual bool IsHighlighted(std::int32_t /*id*/) { return false; }
};
