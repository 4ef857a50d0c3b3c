#pragma once
// The contact model and the contact views behind the main window for a signed-in period: made
// and registered together (the model's calls, the panes, the search box's source, the contact
// view windows, the group windows and the administration windows), taken back in the reverse
// order when it ends. The program makes one around its main window. UI thread.

#include "ContactModel.h"
#include "ContactModelForMainWindow.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"
#include "contactviews/bridges/ContactViewWindowsForMainWindow.h"
#include "contactviews/bridges/GroupWindows.h"
#include "contactviews/bridges/SearchSourceForMainWindow.h"
#include "contactviews/bridges/SuperAdminWindows.h"

class MainWindowContacts {
 public:
  MainWindowContacts();
  ~MainWindowContacts();
  MainWindowContacts(const MainWindowContacts&) = delete;
  MainWindowContacts& operator=(const MainWindowContacts&) = delete;

  CContactModel& Model() { return m_model; }
  const ContactPanesForMainWindow& Panes() const { return m_panes; }
  GroupWindows& Groups() { return m_groupWindows; }

 private:
  CContactModel m_model;
  ContactModelForMainWindow m_modelCalls{m_model};
  ContactPanesForMainWindow m_panes{m_model};
  SearchSourceForMainWindow m_searchSource{m_model, m_panes};
  ContactViewWindowsForMainWindow m_views{m_model.Store(), m_panes};
  GroupWindows m_groupWindows;
  SuperAdminWindows m_adminWindows{m_model.Store(), m_panes};
};
