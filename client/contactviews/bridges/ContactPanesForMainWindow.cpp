/*
 * Creates the main window's contact panes and carries requests from the window and presence
 * notices from the contact store to them. The caller owns each pane; this class keeps guarded
 * pointers, and its methods look a pane up by list type, then cast its inner list to the kind they
 * need. When no live pane or fitting list is found, that part of the call does nothing or gives a
 * neutral value. Unless a host was passed in, the first pane created brings the host and the
 * quick-search list into being, so the find dialog has to wait for it.
 */
#include "contactviews/bridges/ContactPanesForMainWindow.h"

#include <QDateTime>

#include "ChatWindowRefresh.h"
#include "ContactModel.h"
#include "DemoRecording.h"
#include "KivDlg.h"
#include "Log.h"
#include "RecentGroupStore.h"
#include "SignInValues.h"
#include "SkinFiles.h"
#include "contactviews/bridges/MainWindowPaneHost.h"
#include "contactviews/dialogs/ContactDlg.h"
#include "contactviews/dialogs/PanePromptDialogs.h"
#include "contactviews/dialogs/TransterStaffDlg.h"
#include "contactviews/panes/ContactGroupPaneList.h"
#include "contactviews/panes/FriendGroupCommands.h"
#include "contactviews/panes/FriendGroupList.h"
#include "contactviews/panes/PublicGroupPaneList.h"
#include "contactviews/panes/RecentPaneList.h"
#include "contactviews/panes/VisitorList.h"

namespace {
constexpr int kOrganisationPane = 0;
constexpr int kContactGroupPane = 2;
constexpr int kPublicGroupPane = 3;
constexpr int kRecentPane = 4;
constexpr int kFriendPane = 5;
constexpr int kVisitorPane = 6;
}  // namespace

ContactPanesForMainWindow::ContactPanesForMainWindow(CContactModel& model)
    : ContactPanesForMainWindow(model, nullptr) {}

// With a host passed in, CreatePane skips the main-window cast and makes no quick-search list;
// with null it makes both on first use.
ContactPanesForMainWindow::ContactPanesForMainWindow(CContactModel& model,
                                                     std::unique_ptr<ContactPaneHost> host)
    : m_model(model), m_host(std::move(host)) {
  m_model.Store().Subscribe(this);
  // A group entry of the recent list is titled from the public-groups pane's record.
  m_model.Recent().SetGroupNames([this](std::int32_t sid) -> std::optional<QString> {
    CPublicGroupList* groups = PublicGroups();
    if (!groups) return std::nullopt;
    return groups->PublicGroupName(sid);
  });
}

ContactPanesForMainWindow::~ContactPanesForMainWindow() {
  // The callback captures this, so it has to be withdrawn before the object goes; the recent list
  // belongs to the model, which is only referenced here and can outlive it.
  m_model.Recent().SetGroupNames({});
  m_model.Store().Unsubscribe(this);
  // The dialog was given the host and m_findPrompts by reference, so it is deleted here, before
  // those members are destroyed. If it is already gone, the guarded pointer is null and delete
  // does nothing.
  delete m_findDialog.data();
  // The main window deletes the list; it leaves the registration itself then.
  if (m_quickSearch && &QuickSearchListCalls::Current() == m_quickSearch.data())
    QuickSearchListCalls::Register(nullptr);
}

std::unique_ptr<MainWindowPane> ContactPanesForMainWindow::CreatePane(const ContactPaneSetup& setup,
                                                                      QWidget* parent) {
  // Runs until there is a host, which later calls then reuse. Without one, a parent that is not
  // the main window yields no pane.
  if (!m_host) {
    auto* window = dynamic_cast<CKivDlg*>(parent);
    if (!window) return nullptr;
    // Both lambdas ask at the time of the call, so the host sees the current show type and public
    // groups rather than the state at its creation.
    m_host = std::make_unique<MainWindowPaneHost>(
        *window, m_model.Store(), [this] { return OrganisationShowType(); },
        [this] { return PublicGroups(); });
    // What the list reports goes to the main window's search box; the window owns the list.
    CQSUserListDlg::Picks picks{
        [window](std::int32_t id, bool open) { window->Search().OpenChatForContact(id, open); },
        [window] { window->Search().StartChatFromSearch(); }};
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
  // Ownership goes to the caller with the return; the entry kept here turns null when the pane is
  // destroyed, which is why each loop over m_panes tests it first.
  m_panes.emplace_back(pane.get());
  return pane;
}

RecentPaneList* ContactPanesForMainWindow::RecentPane() const {
  CUserListDlg* pane = Pane(kRecentPane);
  return pane ? dynamic_cast<RecentPaneList*>(pane->PaneList()) : nullptr;
}

bool ContactPanesForMainWindow::OpenRecentRecord(int action, const RecentChatRecord& entry) const {
  RecentPaneList* recent = RecentPane();
  return recent && recent->OpenGroupRecord(action, entry);
}

// The pointer leads to the row's own record, so a caller that goes on to remove the entry must
// copy it first, as DeleteRecentGroup does.
const RecentChatRecord* ContactPanesForMainWindow::FindRecentEntry(int type, std::int32_t createId,
                                                                   std::int32_t chatId) const {
  RecentPaneList* recent = RecentPane();
  return recent ? recent->FindRecentEntry(type, createId, chatId) : nullptr;
}

void ContactPanesForMainWindow::UpdateRecentGroupLabel(std::int32_t createId, std::int32_t chatId) {
  // CRecentActions opens public groups with create id 0; their title comes from the callback set
  // in the constructor, so no label is worked out here.
  if (createId != 0) m_model.Recent().UpdateRecentGroupLabel(createId, chatId);
}

void ContactPanesForMainWindow::SaveRecentGroup(std::int32_t createId, std::int32_t chatId,
                                                const std::vector<std::int32_t>& members,
                                                const QString& name) {
  // Without a recent pane nothing is stored either: the pane is the condition for the write as
  // well as for the label.
  if (!RecentPane()) return;
  RecentGroupStore::Save(m_model.Store(), members, createId, chatId, name);
  UpdateRecentGroupLabel(createId, chatId);
}

void ContactPanesForMainWindow::AddRecentGroupMembers(std::int32_t createId, std::int32_t chatId,
                                                      const QString& members) {
  if (!RecentPane()) return;
  const bool written = RecentGroupStore::AddMembers(m_model.Store(), createId, chatId, members);
  UpdateRecentGroupLabel(createId, chatId);
  // Only a membership change that was really written touches the conversation, while the label is
  // updated in both cases.
  if (written) RecentGroupStore::Touch(createId, chatId);
}

void ContactPanesForMainWindow::RemoveRecentGroupMember(std::int32_t createId, std::int32_t chatId,
                                                        std::int32_t memberId) {
  if (!RecentPane()) return;
  const bool written = RecentGroupStore::RemoveMember(m_model.Store(), createId, chatId, memberId);
  UpdateRecentGroupLabel(createId, chatId);
  if (written) RecentGroupStore::Touch(createId, chatId);
}

void ContactPanesForMainWindow::TouchRecentGroup(std::int32_t createId, std::int32_t chatId) {
  if (RecentPane()) RecentGroupStore::Touch(createId, chatId);
}

void ContactPanesForMainWindow::DeleteRecentGroup(std::int32_t createId, std::int32_t chatId) {
  RecentPaneList* recent = RecentPane();
  if (!recent) return;
  // The stored group goes first, then its row. Type 1 is the multi-person conversation; when the
  // list holds no such entry, the deletion from the store is all that happens.
  RecentGroupStore::Delete(m_model.Store(), createId, chatId);
  if (const RecentChatRecord* entry = recent->FindRecentEntry(1, createId, chatId)) {
    const RecentChatRecord copy = *entry;  // the removal frees the row's record
    recent->OpenGroupRecord(CRecentActions::kRemove, copy);
  }
}

bool ContactPanesForMainWindow::UpdateContactGroupMembers(const std::vector<std::int32_t>& members,
                                                          std::int32_t groupId,
                                                          std::int32_t createId,
                                                          std::int32_t chatId) {
  CUserListDlg* pane = Pane(kContactGroupPane);
  auto* groups = pane ? dynamic_cast<ContactGroupPaneList*>(pane->PaneList()) : nullptr;
  return groups && groups->Groups().UpdateContactGroupMembers(members, groupId, createId, chatId);
}

CUserListDlg* ContactPanesForMainWindow::Pane(int listType) const {
  for (const QPointer<CUserListDlg>& pane : m_panes) {
    if (pane && pane->ListType() == listType) return pane;
  }
  return nullptr;
}

CPublicGroupList* ContactPanesForMainWindow::PublicGroups() const {
  CUserListDlg* pane = Pane(kPublicGroupPane);
  auto* list = pane ? dynamic_cast<PublicGroupPaneList*>(pane->PaneList()) : nullptr;
  return list ? &list->Groups() : nullptr;
}

int ContactPanesForMainWindow::OrganisationShowType() const {
  const CUserListDlg* pane = Pane(0);
  // Without an organisation pane the answer is 1, so the tests for show type 2, the custom
  // grouping, fail and that tree is left alone.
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
  Refresh(kRecentPane);
}

void ContactPanesForMainWindow::RefreshPublicGroupList() {
  Refresh(3);
}

void ContactPanesForMainWindow::RefreshContactEntry(std::uint32_t contactId) {
  for (const QPointer<CUserListDlg>& pane : m_panes) {
    if (pane) pane->RefreshContact(static_cast<std::int32_t>(contactId));
  }
  // The custom grouping shows a friend under the group the table now gives him.
  if (OrganisationShowType() == 2) Refresh(kOrganisationPane);
}

void ContactPanesForMainWindow::RemoveContactItem(std::uint32_t contactId) {
  for (const QPointer<CUserListDlg>& pane : m_panes) {
    if (pane) pane->RemoveContact(static_cast<std::int32_t>(contactId));
  }
}

void ContactPanesForMainWindow::UpdateContactInTree(const ContactInfo& contact) {
  CUserListDlg* pane = Pane(kVisitorPane);
  if (auto* visitors = pane ? dynamic_cast<VisitorList*>(pane->PaneList()) : nullptr)
    visitors->RefreshVisitorGroup(contact);
}

void ContactPanesForMainWindow::RefreshFriendList() {
  Refresh(kFriendPane);
  if (OrganisationShowType() == 2) Refresh(kOrganisationPane);
}

void ContactPanesForMainWindow::RepaintRecentList() {
  if (CUserListDlg* pane = Pane(kRecentPane)) pane->List().viewport()->update();
}

void ContactPanesForMainWindow::RecordRecentMessage(std::int32_t type, std::int32_t fromId,
                                                    std::int32_t createId, std::int32_t chatId,
                                                    std::int64_t time, const QString& content) {
  // The repaint depends on the recent list returning true; the rows are redrawn as they stand,
  // without the rebuild that BuildRecentList does.
  if (m_model.Recent().RecordRecentMessage(type, fromId, createId, chatId,
                                           static_cast<std::uint32_t>(time), content))
    RepaintRecentList();
}

void ContactPanesForMainWindow::RefreshContactGroupList() {
  Refresh(kContactGroupPane);
}

void ContactPanesForMainWindow::FriendGroupChanged(FriendGroupEvent event, std::int32_t sid,
                                                   const QString& name) {
  CUserListDlg* pane = Pane(kOrganisationPane);
  auto* groups = pane ? dynamic_cast<FriendGroupList*>(pane->PaneList()) : nullptr;
  if (!groups) return;  // the organisation tree shows no friend groups
  switch (event) {
    case FriendGroupEvent::Listed:
      // Listed can name a group the tree already has, so it renames the existing row instead of
      // inserting a second one. Added inserts without that lookup.
      if (groups->FindGroup(sid) != HTREEITEM{})
        groups->RenameFriendGroup(sid, name);
      else
        groups->InsertFriendGroup(sid, name);
      break;
    case FriendGroupEvent::Added:
      groups->InsertFriendGroup(sid, name);
      break;
    case FriendGroupEvent::Renamed:
      groups->RenameFriendGroup(sid, name);
      break;
    case FriendGroupEvent::Deleted:
      groups->RemoveFriendGroup(sid);
      break;
  }
}

void ContactPanesForMainWindow::ReloadCurrentPaneSkin() {
  for (const QPointer<CUserListDlg>& pane : m_panes) {
    if (pane && pane->isVisible()) pane->ReloadSkinIfBehind(g_strSkinFolder);
  }
}

void ContactPanesForMainWindow::FocusRecentTree() {
  if (CUserListDlg* pane = Pane(kRecentPane)) pane->TakeFocus();
}

void ContactPanesForMainWindow::RefreshContactLists() {
  // Visitors, staff, organisation and friends are refreshed in this order, before the demo is told
  // that the lists are shown.
  for (int listType : {6, 7, 0, 5})
    Refresh(listType);
  if (CKivDlg* window = CKivDlg::Instance()) window->Panes().Demo().ContactListsShown();
}

void ContactPanesForMainWindow::PresenceChanged(const PresenceChange& change) {
  // One change is sent as a span of length 1 over this local, so it is valid for the panes only
  // until the call returns.
  const CUserList::PresenceChange moved{change.id, change.state, change.phoneState};
  ApplyPresence(std::span(&moved, 1));
  if (CKivDlg* window = CKivDlg::Instance()) {
    UpdateChatWindowsForContact(window->OpenChatWindows().Entries(), m_model.Store(), change.id,
                                m_model.Store().OwnRecord().m_nState != 0);
  }
}

void ContactPanesForMainWindow::PresencesReset() {
  // An empty span means that everything may have changed, the same convention
  // BroadcastPresenceChange uses for a full comparison with the directory. It is therefore not a
  // way to say that nothing changed.
  ApplyPresence({});
}

void ContactPanesForMainWindow::ApplyPresence(std::span<const CUserList::PresenceChange> changes) {
  for (const QPointer<CUserListDlg>& pane : m_panes) {
    if (pane) pane->ApplyPresence(changes);
  }
}

void ContactPanesForMainWindow::RefreshAllItems(int listType, bool largeAvatars) {
  if (CUserListDlg* pane = Pane(listType)) pane->List().RefreshAllItems(largeAvatars);
}

void ContactPanesForMainWindow::CreateContactGroup() {
  CUserListDlg* pane = Pane(kContactGroupPane);
  if (!pane) return;
  if (auto* list = dynamic_cast<ContactGroupPaneList*>(pane->PaneList()))
    list->Groups().NewGroup(static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()));
}

std::int32_t ContactPanesForMainWindow::CreateNamedContactGroup(const QString& name) {
  CUserListDlg* pane = Pane(kContactGroupPane);
  auto* list = pane ? dynamic_cast<ContactGroupPaneList*>(pane->PaneList()) : nullptr;
  if (!list) return -1;
  return list->Groups().CreateNamed(name,
                                    static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()));
}

bool ContactPanesForMainWindow::AskFriendGroupName() {
  CUserListDlg* pane = Pane(kOrganisationPane);
  if (!pane) return false;
  // Both objects live on the stack and the commands work through the dialogs, so the dialogs are
  // declared first and destroyed last.
  PanePromptDialogs dialogs(pane, pane->Host());
  CFriendGroupCommands commands(m_model.Store(), dialogs);
  commands.NewFriendGroup();
  // True means that the question was put; whether a group came of it is not reported.
  return true;
}

void ContactPanesForMainWindow::OpenFriendDialog(std::int32_t friendId, int type,
                                                 std::uint32_t requestId, const QString& text,
                                                 int style) {
  // Both pointers can be null: the window when there is no instance, the host before the first
  // pane was created.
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
  // One find dialog is kept at a time: a second request raises the first. Once that is destroyed,
  // the guarded pointer is null and a new dialog is built.
  if (m_findDialog) {
    m_findDialog->BringForward();
    return;
  }
  if (!m_host) {
    LogError(__FILE__, __LINE__, u"find dialog asked for before the contact panes exist\r\n");
    return;
  }
  // Kept as a member because the dialog holds on to the prompts after this method returns; a later
  // dialog reuses them.
  if (!m_findPrompts) m_findPrompts = std::make_unique<PanePromptDialogs>(nullptr, *m_host);
  m_findDialog = new CSearch2Dlg(m_model.Store(), *m_host, *m_findPrompts);
  m_findDialog->Create();
  m_findDialog->BringForward();
}
