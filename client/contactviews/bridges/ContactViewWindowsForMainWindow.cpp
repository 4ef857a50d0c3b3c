#include "contactviews/bridges/ContactViewWindowsForMainWindow.h"

#include "ContactStore.h"
#include "KivDlg.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"
#include "contactviews/dialogs/UserSelDlg.h"

std::optional<std::vector<std::int32_t>> ContactViewWindowsForMainWindow::PickContacts(
    std::int32_t ownId) {
  CUserSelDlg::Request request;
  request.showType = m_panes.OrganisationShowType();
  ContactInfo own = m_store.OwnRecord();
  own.m_nId = ownId;
  request.preset.push_back(std::move(own));
  request.needTwo = true;
  return CUserSelDlg::Pick(CKivDlg::Instance(), m_store, request);
}
