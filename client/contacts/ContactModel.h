#pragma once
// The contact model that the program owns for the signed-in period: the one contact store and
// the handlers of what the connection posts about the organisation, friends and presence. The
// model takes those messages through the main window's route table and registers the store as
// the process-wide ContactDirectory while it lives. UI thread.

#include <memory>

#include "ContactStore.h"
#include "FriendSync.h"
#include "MessageRoutes.h"
#include "OrgConfig.h"
#include "OrganisationSync.h"
#include "RecentList.h"

class CContactModel {
 public:
  // Routes the contact-list rows and count, the organisation rows, a single row, the mail
  // domains, presence notices and lists, and the friend-group answers to the model.
  explicit CContactModel(MessageRoutes& routes = MainWindowRoutes());
  ~CContactModel();
  CContactModel(const CContactModel&) = delete;
  CContactModel& operator=(const CContactModel&) = delete;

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
  MessageRouteSet m_routes;

  void RouteMessages();
};
