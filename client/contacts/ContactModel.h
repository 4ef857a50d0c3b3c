#pragma once
// The contact model that the main window owns for the signed-in period: the one contact store
// and the handlers of what the connection posts about the organisation, friends and presence.
// The main window forwards those messages to HandleMessage; the model registers the store as
// the process-wide ContactDirectory while it lives. UI thread.

#include <memory>

#include "ContactStore.h"
#include "FriendSync.h"
#include "OrgConfig.h"
#include "OrganisationSync.h"
#include "RecentList.h"
#include "WinTypes.h"

class CContactModel {
 public:
  CContactModel();
  ~CContactModel();
  CContactModel(const CContactModel&) = delete;
  CContactModel& operator=(const CContactModel&) = delete;

  // The contact-list rows and count, the organisation rows, a single row, the mail domains,
  // presence notices and lists, and the friend-group answers. True when the message was one
  // of these (its record taken and freed).
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  CContactStore& Store() { return m_store; }
  COrganisationSync& Sync() { return m_sync; }
  CFriendSync& Friends() { return m_friends; }
  COrgConfig& Config() { return m_config; }
  CRecentList& Recent() { return m_recent; }

 private:
  CContactStore m_store;
  COrganisationSync m_sync{m_store};
  CFriendSync m_friends{m_store};
  COrgConfig m_config;
  CRecentList m_recent{m_store};
};
