/*
 * Creates the contact panes for the main window and passes refreshes, presence changes and
 * commands on to them. The first CreatePane also builds the shared host and the quick-search list,
 * so it has to come before the find dialog can open. The panes belong to the caller; m_panes only
 * watches them, and Pane finds one by its list type. A request for a pane that does not exist, or
 * no longer does, is skipped.
 */
#include "ContactPanesForMainWindow.h"

#include <QDateTime>

#include "ChatWindowRefresh.h"
#include "ContactDlg.h"
#include "ContactGroupPaneList.h"
#include "ContactModel.h"
#include "FriendGroupCommands.h"
#include "KivDlg.h"
#include "Log.h"
#include "MainWindowPaneHost.h"
#include "PanePromptDialogs.h"
#include "PresenceListeners.h"
#include "SignInValues.h"
#include "SkinFiles.h"
#include "TransterStaffDlg.h"

namespace {
constexpr int kOrganisationPane = 0;
constexpr int kContactGroupPane = 2;
}  // namespace

ContactPanesForMainWindow::ContactPanesForMainWindow(CContactModel& model) : m_model(model) {}

ContactPanesForMainWindow::~ContactPanesForMainWindow() {
  // The dialog was given m_host and m_findPrompts by reference, so it must go before those members
  // are destroyed.
  delete m_findDialog.data();
  // The main window deletes the list; it leaves the registration itself then.
  if (m_quickSearch && &QuickSearchListCalls::Current() == m_quickSearch.data())
    QuickSearchListCalls::Register(nullptr);
}

std::unique_ptr<MainWindowPane> ContactPanesForMainWindow::CreatePane(const ContactPaneSetup& setup,
                                                                      QWidget* parent) {
  // The parent has to be a CKivDlg only while there is no host; a failed cast leaves m_host empty,
  // so the next call tries again.
  if (!m_host) {
    auto* window = dynamic_cast<CKivDlg*>(parent);
    if (!window) return nullptr;
    // Passed as a callback, not a value, because the organisation pane may not exist yet and its
    // view can change later.
    m_host = std::make_unique<MainWindowPaneHost>(*window, m_model.Store(),
                                                  [this] { return OrganisationShowType(); });
    // What the list reports goes to the main window's search box; the window owns the list.
    CQSUserListDlg::Picks picks{
        [window](std::int32_t id, bool open) { window->OpenChatForContact(id, open); },
        [window] { window->StartChatFromSearch(); }};
    m_quickSearch = new CQSUserListDlg(window, std::move(picks));
    QuickSearchListCalls::Register(m_quickSearch);
  }
  CUserListDlg::Context context{&m_model.Store(), m_host.get(), !AccountIsMailAddress.load(),
                                &m_model.Recent()};
  auto pane = std::make_unique<CUserListDlg>(setup, context, parent);
  pane->CreatePane();
  // One that fills when shown stays hidden, unfilled, until the main window shows it.
  if (setup.fillWhenShown) pane->hide();
  pane->RefreshList();
  // The stored pointer turns null when the caller destroys the pane, so entries stay in the list
  // and each loop over m_panes checks them first.
  m_panes.emplace_back(pane.get());
  return pane;
}

CUserListDlg* ContactPanesForMainWindow::Pane(int listType) const {
  for (const QPointer<CUserListDlg>& pane : m_panes) {
    if (pane && pane->ListType() == listType) return pane;
  }
  return nullptr;
}

// Gives 1 until the organisation pane exists.
int ContactPanesForMainWindow::OrganisationShowType() const {
  const CUserListDlg* pane = Pane(0);
  return pane ? pane->ShowType() : 1;
}

void ContactPanesForMainWindow::Refresh(int listType) {
  if (CUserListDlg* pane = Pane(listType)) pane->RefreshList();
}

void ContactPanesForMainWindow::RefreshVisitorList() {
  Refresh(6);
}

void ContactPanesForMainWindow::RefreshStaffList() {
  Refresh(7);
}

void ContactPanesForMainWindow::BuildRecentList() {
  Refresh(4);
}

void ContactPanesForMainWindow::RefreshPublicGroupList() {
  Refresh(3);
}

void ContactPanesForMainWindow::RedrawAvatars() {
  for (const QPointer<CUserListDlg>& pane : m_panes) {
    if (pane) pane->List().viewport()->update();
  }
}

void ContactPanesForMainWindow::RefreshContactEntry(std::uint32_t contactId) {
  for (const QPointer<CUserListDlg>& pane : m_panes) {
    if (pane) pane->RefreshContact(static_cast<std::int32_t>(contactId));
  }
}

void ContactPanesForMainWindow::RemoveContactItem(std::uint32_t contactId) {
  for (const QPointer<CUserListDlg>& pane : m_panes) {
    if (pane) pane->RemoveContact(static_cast<std::int32_t>(contactId));
  }
}

// Hidden panes are passed over, so just those on screen compare their skin with the current
// folder.
void ContactPanesForMainWindow::ReloadCurrentPaneSkin() {
  for (const QPointer<CUserListDlg>& pane : m_panes) {
    if (pane && pane->isVisible()) pane->ReloadSkinIfBehind(g_strSkinFolder);
  }
}

void ContactPanesForMainWindow::FocusRecentTree() {
  if (CUserListDlg* pane = Pane(4)) pane->TakeFocus();
}

// Lists without a pane are skipped, and the main window is told only after the refreshes have run.
void ContactPanesForMainWindow::RefreshContactLists() {
  for (int listType : {6, 7, 0, 5})
    Refresh(listType);
  if (CKivDlg* window = CKivDlg::Instance()) window->ContactListsShown();
}

void ContactPanesForMainWindow::PresenceChanged(std::int32_t contactId, std::int32_t state,
                                                std::int32_t phoneState) {
  // The span below covers this local, so it is valid just for the duration of the broadcast.
  const CUserList::PresenceChange change{contactId, state, phoneState};
  BroadcastPresenceChange(std::span(&change, 1));
  if (CKivDlg* window = CKivDlg::Instance()) {
    UpdateChatWindowsForContact(window->OpenChatWindows().Entries(), m_model.Store(), contactId,
                                m_model.Store().OwnRecord().m_nState != 0);
  }
}

// Broadcasts an empty span, naming no contact, where PresenceChanged names one.
void ContactPanesForMainWindow::PresenceListApplied() {
  BroadcastPresenceChange({});
}

void ContactPanesForMainWindow::RefreshAllItems(int listType, bool largeAvatars) {
  if (CUserListDlg* pane = Pane(listType)) pane->List().RefreshAllItems(largeAvatars);
}

void ContactPanesForMainWindow::CreateContactGroup() {
  CUserListDlg* pane = Pane(kContactGroupPane);
  if (!pane) return;
  // A pane whose list is of another kind fails the cast and nothing happens. The time in seconds
  // fits the unsigned 32-bit value until 2106.
  if (auto* list = dynamic_cast<ContactGroupPaneList*>(pane->PaneList()))
    list->Groups().NewGroup(static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()));
}

bool ContactPanesForMainWindow::AskFriendGroupName() {
  CUserListDlg* pane = Pane(kOrganisationPane);
  if (!pane) return false;
  // Both objects live only for this call, and the commands work through the dialogs, so the
  // dialogs have to be declared first.
  PanePromptDialogs dialogs(pane, pane->Host());
  CFriendGroupCommands commands(m_model.Store(), dialogs);
  commands.NewFriendGroup();
  // True says that there was a pane to ask in, whatever came of the question.
  return true;
}

void ContactPanesForMainWindow::OpenFriendDialog(std::int32_t friendId, int type,
                                                 std::uint32_t requestId, const QString& text,
                                                 int style) {
  OpenContactDialog(friendId, type, requestId, text, style, CKivDlg::Instance(), m_host.get());
}

void ContactPanesForMainWindow::ShowOrganisationView(int viewType) {
  if (CUserListDlg* pane = Pane(0)) pane->SetShowType(viewType);
}

void ContactPanesForMainWindow::ShowFriendGroupOrder() {
  if (CUserListDlg* pane = Pane(0)) pane->ShowGroupOrderDlg(GroupOrderKind::FriendGroups);
}

std::int32_t ContactPanesForMainWindow::ChooseVisitorStaff(const VisitorInfo& visitor,
                                                           QWidget* parent) {
  CTransterStaffDlg dlg(parent, &visitor, m_model.Store());
  // Any result other than 1 counts as no choice and gives -1.
  if (dlg.DoModal() != 1) return -1;
  return dlg.StaffId();
}

void ContactPanesForMainWindow::OpenFindDialog() {
  // Reuses the dialog as long as it exists; once it is deleted the pointer is null and a new one
  // is built.
  if (m_findDialog) {
    m_findDialog->BringForward();
    return;
  }
  if (!m_host) {
    LogError(__FILE__, __LINE__, u"find dialog asked for before the contact panes exist\r\n");
    return;
  }
  if (!m_findPrompts) m_findPrompts = std::make_unique<PanePromptDialogs>(nullptr, *m_host);
  m_findDialog = new CSearch2Dlg(m_model.Store(), *m_host, *m_findPrompts);
  m_findDialog->Create();
  m_findDialog->BringForward();
}
