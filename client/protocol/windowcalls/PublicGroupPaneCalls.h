#pragma once
// What the group routines ask of the public-group pane of the main window: its items, the
// records it holds, and new groups and members for its list. The pane registers itself while
// it exists; without it every call does nothing. UI thread.

#include <QString>

#include <cstdint>

#include "PublicGroupInfo.h"
#include "UpwardCalls.h"

class PublicGroupPaneCalls : public UpwardCalls<PublicGroupPaneCalls> {
 public:
  virtual bool HasPaneItem(std::int32_t /*localId*/) { return false; }
  virtual void RemovePaneItem(std::int32_t /*localId*/) {}
  virtual void RelabelPaneItem(std::int32_t /*localId*/, const QString& /*name*/) {}
  virtual bool GetPaneRecord(std::int32_t /*localId*/, PublicGroupInfo& /*record*/) {
    return false;
  }
  virtual void StorePaneRecord(std::int32_t /*localId*/, const PublicGroupInfo& /*record*/) {}
  virtual void ForgetPaneRecord(std::int32_t /*localId*/) {}
  virtual void AddPublicGroupToList(const PublicGroupInfo& /*record*/) {}
  virtual void AddPublicGroupMembersToList(const PublicGroupInfo& /*record*/) {}
  // The answer to the group's outstanding request arrived (accepted or refused): the group
  // takes requests again.
  virtual void MarkGroupIdle(std::int32_t /*localId*/) {}
};
