/*
 * Registers the contact objects as the program's current implementations and withdraws them at the
 * end.
 */
#include "contactviews/bridges/MainWindowContacts.h"

MainWindowContacts::MainWindowContacts() {
  ContactModelCalls::Register(&m_modelCalls);
  ContactPaneCalls::Register(&m_panes);
  RecentConversationCalls::Register(&m_panes);
  SearchSourceCalls::Register(&m_searchSource);
  ContactViewWindowCalls::Register(&m_views);
  m_groupWindows.Register();
  GroupAdminWindowCalls::Register(&m_adminWindows);
}

// This body runs before the members are destroyed, so these interfaces are withdrawn while their
// objects still live. The group windows withdraw theirs in their own destructor.
MainWindowContacts::~MainWindowContacts() {
  SearchSourceCalls::Register(nullptr);
  ContactViewWindowCalls::Register(nullptr);
  GroupAdminWindowCalls::Register(nullptr);
  RecentConversationCalls::Register(nullptr);
  ContactPaneCalls::Register(nullptr);
  ContactModelCalls::Register(nullptr);
}
