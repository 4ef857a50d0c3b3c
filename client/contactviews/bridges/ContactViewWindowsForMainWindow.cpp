/*
 * Opens the contact picker, chat windows and contact card for callers that need not know which
 * window does the work. The two pickers fill a CUserSelDlg request over the contact store and
 * return its answer unchanged. Chat and visitor-transfer calls look up the main window each time
 * and drop the request when there is none. Card and remark calls take the panes' own route,
 * through their host.
 */
#include "contactviews/bridges/ContactViewWindowsForMainWindow.h"

#include "ContactDirectory.h"
#include "ContactStore.h"
#include "KivDlg.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"
#include "contactviews/dialogs/UserSelDlg.h"

std::optional<std::vector<std::int32_t>> ContactViewWindowsForMainWindow::PickContacts(
    std::int32_t ownId) {
  CUserSelDlg::Request request;
  request.showType = m_panes.OrganisationShowType();
  // The own record is copied before it is changed, and the caller's id replaces the one it held.
  ContactInfo own = m_store.OwnRecord();
  own.m_nId = ownId;
  request.preset.push_back(std::move(own));
  request.needTwo = true;
  return CUserSelDlg::Pick(CKivDlg::Instance(), m_store, request);
}

std::optional<std::vector<std::int32_t>> ContactViewWindowsForMainWindow::PickParticipants(
    const std::vector<std::int32_t>& preset) {
  CUserSelDlg::Request request;
  request.mode = 1;
  request.showType = m_panes.OrganisationShowType();
  for (const std::int32_t id : preset) {
    ContactInfo info;
    ContactDirectory::Current().GetContactInfo(id, info, false);
    // An id whose lookup leaves m_nId at -1 is skipped, so the picker can open with fewer people
    // than were given.
    if (info.m_nId != -1) request.preset.push_back(std::move(info));
  }
  return CUserSelDlg::Pick(CKivDlg::Instance(), m_store, request);
}

void ContactViewWindowsForMainWindow::StartMultiChat(const std::vector<std::int32_t>& ids,
                                                     bool chooseFiles) {
  if (CKivDlg* window = CKivDlg::Instance())
    window->OpenChatWindows().StartMultiChat(chooseFiles, ids);
}

HWND ContactViewWindowsForMainWindow::StartMultiChatWindow(const std::vector<std::int32_t>& ids) {
  CKivDlg* window = CKivDlg::Instance();
  // Without a main window no chat is started and the caller gets an empty handle.
  return window ? window->OpenChatWindows().StartMultiChat(false, ids) : HWND{};
}

void ContactViewWindowsForMainWindow::OpenChatWindow(std::int32_t contactId, bool chooseFiles) {
  if (CKivDlg* window = CKivDlg::Instance())
    window->OpenChatWindows().OpenChatWindow(contactId, chooseFiles);
}

void ContactViewWindowsForMainWindow::ShowContactCard(std::int32_t contactId) {
  m_panes.Host().ShowContactCard(contactId);
}

void ContactViewWindowsForMainWindow::SetVisitorRemark(std::int32_t visitorId,
                                                       const QString& remark) {
  m_panes.Host().SetVisitorRemark(visitorId, remark);
}

void ContactViewWindowsForMainWindow::TransferVisitor(std::int32_t visitorId, QWidget* parent) {
  if (CKivDlg* window = CKivDlg::Instance())
    window->Visitors().TransferVisitor(VisitorOperations::kHandOver, visitorId, parent);
}
