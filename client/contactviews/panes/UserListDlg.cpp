#include "contactviews/panes/UserListDlg.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <unordered_set>

#include "ActiveModalScope.h"
#include "AppPaths.h"
#include "BCMenu.h"
#include "ContactListFunctions.h"
#include "ContactStore.h"
#include "PaneListType.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "contactviews/dialogs/GroupOrderDlg.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/ContactPaneLists.h"
#include "contactviews/panes/OrganisationMenus.h"
#include "contactviews/panes/PaneCommands.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/PaneMenuPlace.h"
#include "contactviews/panes/PanePictures.h"
#include "contactviews/panes/PaneSending.h"
#include "contactviews/trees/ContactViewMessages.h"

namespace {

// Every item of the tree: the top-level rows in order, then the rows below each of them in turn.
std::vector<HTREEITEM> EveryItem(const CTreeItems& items) {
  const std::vector<HTREEITEM> roots = items.Children(HTREEITEM{});
  std::vector<HTREEITEM> order = roots;
  for (const HTREEITEM root : roots) {
    std::vector<HTREEITEM> pending = items.Children(root);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
      const HTREEITEM item = pending.back();
      pending.pop_back();
      order.push_back(item);
      std::vector<HTREEITEM> children = items.Children(item);
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
  }
  return order;
}

constexpr int kListControlId = 1071;
constexpr int kLinkFindOrg = 1;
constexpr int kLinkCreateOrg = 2;
// The organisation type after every sign-in (contacts may be added by hand).
constexpr int kOrganisationType = 2;
// The name entry dialog's mode for a visitor's remark.
constexpr int kRemarkMode = 5;

bool IsPerson(const CUserList& tree, HTREEITEM item) {
  const ContactInfo* contact = tree.GetItemContact(item);
  return contact != nullptr && contact->m_nType == 2;
}

bool HasPersonChild(const CUserList& tree, HTREEITEM item) {
  for (HTREEITEM child = tree.GetChildItem(item); child != HTREEITEM{};
       child = tree.GetNextSiblingItem(child)) {
    if (IsPerson(tree, child)) return true;
  }
  return false;
}

// Expands the items from the first of the siblings down to the first one with a person
// among its children; true when it found one. The rows it looks at are built on the way.
bool OpenPathToPeople(CUserList& tree, HTREEITEM first) {
  for (HTREEITEM item = first; item != HTREEITEM{}; item = tree.GetNextSiblingItem(item)) {
    tree.BuildChildren(item);
    if (tree.GetChildItem(item) == HTREEITEM{}) continue;
    if (HasPersonChild(tree, item) || OpenPathToPeople(tree, tree.GetChildItem(item))) {
      tree.Expand(item, true);
      return true;
    }
  }
  return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUserListDlg, CExDialog)
ON_MESSAGE(UM_USERLIST_DBLCLICK, OnItemDblClickMessage)
ON_MESSAGE(UM_FILES_DROPPED.id, OnFilesDroppedMessage)
ON_MESSAGE(UM_CONTACT_PANE_MENU, OnPaneMenuMessage)
END_MESSAGE_MAP()

CUserListDlg::CUserListDlg(const ContactPaneSetup& setup, Context context, QWidget* parent)
    : CExDialog(parent),
      m_list(this),
      m_setup(setup),
      m_context(context),
      m_nListType(setup.listType),
      m_nShowType(setup.listType == PaneList::kOrganisation || setup.listType == PaneList::kFriends
                      ? setup.orgDisplayMode
                      : 0) {
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
  m_list.setObjectName(QStringLiteral("list%1").arg(kListControlId));
  m_list.SetChildrenBuilder([this](HTREEITEM item) {
    if (m_pPaneList) m_pPaneList->BuildChildren(item);
  });
  m_list.SetPendingPersons([this](HTREEITEM item, std::vector<const ContactInfo*>& persons) {
    if (m_pPaneList) m_pPaneList->AppendPendingPersons(item, persons);
  });
  m_pPaneList = MakeContactPaneList(*this);
}

void CUserListDlg::SetShowType(int showType) {
  if (showType == m_nShowType) return;
  m_nShowType = showType;
  ClearOrganisationList();
  m_pPaneList = MakeContactPaneList(*this);
  RefreshList();
}

CUserListDlg::~CUserListDlg() {
  // The list is taken apart after this body; its viewport's events no longer reach the pane.
  m_list.viewport()->removeEventFilter(this);
  KillTimer(kFlashTimer);
  m_list.DeleteAllItems();
}

bool CUserListDlg::CreatePane() {
  hide();
  return Create();
}

bool CUserListDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  InitTree();
  LoadSkin();
  LayoutPane();
  m_bInited = true;
  return true;
}

void CUserListDlg::InitTree() {
  LoadPanePictures(m_pictures, m_nListType == PaneList::kRecent);
  m_list.SetPictures(&m_pictures);
  m_pScrollWnd = CSkinScrollWnd::CreateSkinScrollFrame(
      &m_list, LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")), true);

  if (m_nListType == PaneList::kOrganisation && m_context.numericAccount) {
    m_linkFindOrg.m_nKind = CExControl::kLink;
    m_linkFindOrg.m_strText = QStringLiteral("寻找我的组织>>");
    m_linkCreateOrg.m_nKind = CExControl::kLink;
    m_linkCreateOrg.m_strText = QStringLiteral("创建新的组织>>");
    m_linkFindOrg.m_nID = kLinkFindOrg;
    m_linkCreateOrg.m_nID = kLinkCreateOrg;
    m_linkFindOrg.m_bHandCursor = m_linkCreateOrg.m_bHandCursor = true;
    AddControl(kLinkFindOrg, &m_linkFindOrg);
    AddControl(kLinkCreateOrg, &m_linkCreateOrg);
    if (Host().Account().contains(QStringLiteral("@0"))) m_list.hide();
    m_linkFindOrg.m_bVisible = m_linkCreateOrg.m_bVisible = m_list.isHidden();
  }

  m_list.m_clrBk = RGB(244, 248, 251);
  m_list.m_bOwnTexts = true;
  const bool large = m_setup.largeAvatars;
  m_list.m_bLargeAvatar = large;
  switch (m_nListType) {
    case 6:
      m_list.SetUniformHeights(false);
      m_list.SetFileDrops(false);
      m_list.m_nDrawMode = 6;
      break;
    case 4:
      m_list.SetItemHeight(68);
      m_list.SetUniformHeights(true);
      m_list.m_nDrawMode = 2;
      m_list.SetFileDrops(false);
      break;
    case 5:
      m_list.SetItemHeight(large ? 68 : 46);
      m_list.SetUniformHeights(true);
      m_list.m_nDrawMode = 1;
      break;
    case 7:
      m_list.SetItemHeight(large ? 68 : 46);
      m_list.SetUniformHeights(true);
      m_list.m_nExtraIndent = 8;
      break;
    default:
      m_list.SetUniformHeights(false);
      break;
  }
  if (m_nListType != PaneList::kVisitors && m_nListType != PaneList::kRecent)
    m_list.SetFileDrops(true);

  m_list.SetOwner(this);
  m_list.m_bNotify = true;
  m_list.m_bToolTips = m_nListType != PaneList::kRecent && m_nListType != PaneList::kFriends &&
                       m_nListType != PaneList::kAllColleagues;
  if (m_nListType != PaneList::kRecent && m_nListType != PaneList::kVisitors) {
    m_list.m_bMultiSelect = true;
    m_list.m_bDragEnabled = true;
  }
  m_list.m_pDragTarget = parentWidget();
  if (m_nListType == PaneList::kPublicGroups) {
    m_list.m_bMemberIcons = true;
    m_list.m_nAvatarOffset = 0;
    m_list.m_bResortTexts = true;
  }
  // Every pane but the recent conversations shows a contact's card on hover.
  if (m_nListType != PaneList::kRecent)
    m_list.CreateInfoTip(
        [this](std::int32_t id) { Host().ShowContactCard(id); },
        [this](std::int32_t id, const QString& remark) { EditVisitorRemark(id, remark); });
  m_list.m_nRowStyle = m_nListType == PaneList::kFriends ? 0 : 1;
  m_list.m_bOrganisationPane = m_nListType == PaneList::kOrganisation;
  m_list.m_hMainWindow = GetSafeHwnd();
  m_list.viewport()->installEventFilter(this);
}

COLORREF CUserListDlg::BackgroundForSkin(const QString& skinDir) {
  if (skinDir.contains(QStringLiteral("/green"))) return RGB(254, 255, 250);
  if (skinDir.contains(QStringLiteral("/pink"))) return RGB(255, 249, 251);
  if (skinDir.contains(QStringLiteral("/purple"))) return RGB(255, 249, 253);
  return RGB(245, 248, 250);
}

void CUserListDlg::LoadSkin() {
  const QImage* scrollBar = LoadSkinImage(QStringLiteral("kiv_scrollbar.gif"));
  // The picture cache replaces the picture of a name loaded again: the bars take the new one.
  if (m_pScrollWnd && scrollBar) m_pScrollWnd->SetBarBitmap(scrollBar);
  LoadPaneSkinPictures(m_pictures);
  m_strSkinPath = g_strSkinFolder;
  m_list.m_strSkinFolder = g_strSkinFolder;
  m_list.m_clrSelect = g_skinColors.qcolor[1];
  m_list.m_clrHover = g_skinColors.qcolor[2];
  if (m_nListType == PaneList::kOrganisation && m_context.numericAccount) {
    for (CExControl* link : {&m_linkFindOrg, &m_linkCreateOrg}) {
      link->m_clrText = g_skinColors.qcolor[17];
      link->m_clrHover = g_skinColors.qcolor[18];
    }
  }
  m_list.m_clrBk = BackgroundForSkin(m_strSkinPath);
  m_list.viewport()->update();
}

void CUserListDlg::LayoutPane() {
  m_list.setGeometry(0, 0, width(), height());
  if (m_nListType == PaneList::kOrganisation && m_context.numericAccount) {
    m_linkFindOrg.MoveTo(QRect(94, 114, 120, 15));
    m_linkCreateOrg.MoveTo(QRect(94, 138, 120, 15));
  }
}

void CUserListDlg::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  if (m_bInited) {
    LayoutPane();
    update();
  }
}

bool CUserListDlg::ShowsNoOrganisationNotice() const {
  return m_nListType == PaneList::kOrganisation && m_context.numericAccount && m_list.isHidden();
}

void CUserListDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), ColorFromRef(m_list.m_clrBk));
  if (!(m_nListType == PaneList::kOrganisation && m_context.numericAccount)) return;
  const bool notice = ShowsNoOrganisationNotice();
  m_linkFindOrg.m_bVisible = m_linkCreateOrg.m_bVisible = notice;
  if (!notice) return;
  static const QImage picture(AppPaths::ProgramPath(QStringLiteral("skin/kiv_msgbox.png")));
  if (!picture.isNull()) {
    dc->drawImage(QRect(35, 77, 44, 44), picture, QRect(0, 0, 44, 44));
  }
  if (m_fontNotice.family().isEmpty() || m_fontNotice.pixelSize() != 14) {
    m_fontNotice = QFont(QStringLiteral("宋体"));
    m_fontNotice.setPixelSize(14);
    m_fontNotice.setWeight(QFont::DemiBold);
  }
  dc->setFont(m_fontNotice);
  dc->setPen(QColor(32, 36, 37));
  const QRect area(QPoint(94, 80), QPoint(299, 119));
  const QString text =
      QFontMetrics(m_fontNotice)
          .elidedText(QStringLiteral("您不在任何一个组织中"), Qt::ElideRight, area.width());
  dc->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  DrawControls(dc);
}

bool CUserListDlg::OnControlClick(int id) {
  if (id != kLinkFindOrg && id != kLinkCreateOrg) return true;
  Host().OpenRegistrationPage(id == kLinkFindOrg);
  return true;
}

bool CUserListDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN &&
      (msg.key == Qt::Key_Escape || msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    return true;
  }
  if (msg.message == WM_LBUTTONUP) m_list.setFocus();
  return CExDialog::PreTranslateMessage(msg);
}

// MainWindowPane.

void CUserListDlg::SetPaneTimer(bool running) {
  m_bPaneTimer = running;
}

void CUserListDlg::TakeFocus() {
  m_list.setFocus();
}

void CUserListDlg::OpenFirstDepartment() {
  OpenPathToPeople(m_list, m_list.GetRootItem());
}

const ContactInfo* CUserListDlg::FindColleague(const QString& name) const {
  for (const ContactInfo& person : Store().PersonsInTableOrder())
    if (person.m_strName == name && !IsOwnRecord(person)) return &person;
  return nullptr;
}

void CUserListDlg::OpenColleague(const QString& name) {
  if (const ContactInfo* person = FindColleague(name)) Host().OpenContactConversation(*person);
}

std::int32_t CUserListDlg::ColleagueId(const QString& name) const {
  const ContactInfo* person = FindColleague(name);
  return person ? person->m_nId : 0;
}

void CUserListDlg::OpenGroup(const QString& name) {
  if (m_pPaneList) m_pPaneList->OpenGroup(name);
}

void CUserListDlg::ReloadSkinIfBehind(const QString& skinDir) {
  if (skinDir == m_strSkinPath) return;
  m_bSkinChanged = true;
  update();
  m_list.viewport()->update();
}

std::vector<std::uint32_t> CUserListDlg::SelectedIds() const {
  return CollectSelectedPersonIds(*this);
}

int CUserListDlg::ItemCount() const {
  return m_list.GetCount();
}

// Records and items.

ContactInfo* CUserListDlg::GetSelectedRecord() const {
  const HTREEITEM caret = m_list.GetSelectedItem();
  return caret == HTREEITEM{} ? nullptr : m_list.GetItemContact(caret);
}

const ContactInfo& CUserListDlg::OwnRecord() const {
  return m_context.store->OwnRecord();
}

bool CUserListDlg::IsOwnRecord(const ContactInfo& record) const {
  return record.m_nType == 2 && !record.m_bIsVisitor && record.m_nId == OwnRecord().m_nId;
}

bool CUserListDlg::IsUserOnline() const {
  return OwnRecord().m_nState != 0;
}

ContactInfo* CUserListDlg::AttachRecord(HTREEITEM item, const ContactInfo& record) {
  auto copy = std::make_unique<ContactInfo>(record);
  ContactInfo* raw = copy.get();
  m_records.emplace(raw, std::move(copy));
  m_list.SetItemContact(raw, item);
  return raw;
}

void CUserListDlg::RemoveItem(HTREEITEM item) {
  std::vector<ContactInfo*> records;
  std::vector<HTREEITEM> pending{item};
  while (!pending.empty()) {
    const HTREEITEM current = pending.back();
    pending.pop_back();
    if (ContactInfo* record = m_list.GetItemContact(current)) records.push_back(record);
    for (HTREEITEM child = m_list.GetChildItem(current); child != HTREEITEM{};
         child = m_list.GetNextSiblingItem(child)) {
      pending.push_back(child);
    }
  }
  m_list.DeleteItem(item);
  for (ContactInfo* record : records)
    m_records.erase(record);
}

void CUserListDlg::RefreshContact(std::int32_t id) {
  ContactInfo current;
  Store().GetContactInfo(id, current, false);
  if (current.m_nId != id) return;
  for (HTREEITEM item : m_list.ItemsOfPerson(id)) {
    ContactInfo* record = m_list.GetItemContact(item);
    ContactInfo updated = current;
    updated.m_nMemberLevel = record->m_nMemberLevel;
    updated.m_nReserved2 = record->m_nReserved2;
    updated.m_nTag = record->m_nTag;
    updated.m_nState = record->m_nState;
    updated.m_nPhoneState = record->m_nPhoneState;
    *record = std::move(updated);
    m_list.SetItemText(item, PersonRowText(*record));
    m_list.InvalidateItem(item);
  }
  const CUserList::PresenceChange change{id, current.m_nState, current.m_nPhoneState};
  m_list.ApplyPresenceChanges(std::span(&change, 1));
}

void CUserListDlg::RemoveContact(std::int32_t id) {
  for (HTREEITEM item : m_list.ItemsOfPerson(id))
    RemoveItem(item);
}

void CUserListDlg::ClearOrganisationList() {
  m_list.DeleteAllItems();
  m_records.clear();
}

void CUserListDlg::ApplyPresence(std::span<const CUserList::PresenceChange> changes) {
  if (m_nListType == PaneList::kRecent || m_nListType == PaneList::kFriends) return;
  if (changes.empty()) {
    m_list.OnPresenceRefresh();
  } else {
    m_list.ApplyPresenceChanges(changes);
  }
}

void CUserListDlg::RefreshList() {
  if (m_setup.fillWhenShown && isHidden()) {
    m_bFillPending = true;
    return;
  }
  FillList();
}

void CUserListDlg::FillList() {
  m_bFillPending = false;
  const bool visible = isVisible();
  if (visible) m_list.setUpdatesEnabled(false);
  if (m_pPaneList) {
    if (m_pPaneList->ClearsBeforeFill()) ClearOrganisationList();
    m_pPaneList->Fill();
  }
  if (visible) m_list.setUpdatesEnabled(true);
  if (m_nListType != PaneList::kRecent && m_nListType != PaneList::kFriends)
    m_list.m_bColourTheme = true;
  m_list.viewport()->update();
}

void CUserListDlg::SelectContactRow(std::int32_t id) {
  if (m_bFillPending) FillList();
  if (m_pPaneList) m_pPaneList->RevealPerson(id);
  for (const HTREEITEM item : EveryItem(m_list.Items())) {
    const ContactInfo* record = m_list.GetItemContact(item);
    if (record && record->m_nType == 2 && record->m_nId == id) {
      m_list.SelectItem(item);
      return;
    }
  }
}

void CUserListDlg::showEvent(QShowEvent* event) {
  CExDialog::showEvent(event);
  // The unread rows flash while the pane is shown; a hidden pane runs no timer. The first tick
  // with nothing to flash stops it.
  SetTimer(kFlashTimer, kFlashPeriodMs);
  if (m_bFillPending) RefreshList();
}

void CUserListDlg::WakeFlashing() {
  if (isVisible() && !HasTimer(kFlashTimer)) SetTimer(kFlashTimer, kFlashPeriodMs);
}

void CUserListDlg::hideEvent(QHideEvent* event) {
  KillTimer(kFlashTimer);
  CExDialog::hideEvent(event);
}

// Menus and commands.

bool CUserListDlg::eventFilter(QObject* watched, QEvent* event) {
  // The list covers the pane, which then gets no paint of its own: a skin change waiting for
  // the pane's next paint is loaded at the list's.
  if (watched == m_list.viewport() && event->type() == QEvent::Paint) {
    if (m_bSkinChanged) {
      m_bSkinChanged = false;
      LoadSkin();
    }
    // Rows drawn anew (scrolled, opened, closed or filled again) may bring an unread one into
    // view: the flashing, asleep while no shown row flashed, looks again.
    if (Host().HasAnyUnreadMessages()) WakeFlashing();
  }
  if (watched == m_list.viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton &&
        m_list.HitTest(mouse->position().toPoint()) != HTREEITEM{}) {
      OnRClickTree(mouse->globalPosition().toPoint());
      return true;
    }
  }
  return CExDialog::eventFilter(watched, event);
}

void CUserListDlg::OnRClickTree(const QPoint& screenPoint) {
  if (m_pPaneList) TrackMenu(m_pPaneList->Menu(), screenPoint);
}

void CUserListDlg::TrackMenu(const PaneMenu& menu, const QPoint& screenPoint) {
  if (menu.empty()) return;
  UINT chosen = 0;
  if (m_showMenu) {
    chosen = m_showMenu(menu, screenPoint);
  } else {
    std::unique_ptr<BCMenu> skinMenu = BuildSkinMenu(menu);
    chosen = TrackSkinPopupMenu(screenPoint.x(), screenPoint.y(), this, skinMenu.get());
  }
  if (chosen != 0) OnCommand(chosen);
}

LRESULT CUserListDlg::OnPaneMenuMessage(WPARAM wParam, LPARAM) {
  if (wParam != reinterpret_cast<WPARAM>(&m_list)) return 0;
  TrackMenu(OrganisationTabMenu(m_nShowType, m_list.m_bLargeAvatar, kOrganisationType),
            PaneMenuPlace(QCursor::pos()));
  return 0;
}

void CUserListDlg::ShowGroupOrderDlg(GroupOrderKind kind) {
  CGroupOrderDlg dlg(kind, Store());
  {
    const ActiveModalScope active(&dlg);
    dlg.DoModal();
  }
  if (dlg.Saved()) RefreshList();
}

bool CUserListDlg::OnCommand(UINT id) {
  const bool handled = (m_pPaneList && m_pPaneList->OnCommand(id)) || RunSharedCommand(*this, id);
  // The public-group commands leave no dialog active behind them.
  if (id == PaneCommand::kAddGroupMembers || id == PaneCommand::kGroupData ||
      (id >= PaneCommand::kDismissGroup && id <= PaneCommand::kUnblockTips))
    ClearActiveModalDialog();
  return handled;
}

// Double click and flashing.

LRESULT CUserListDlg::OnItemDblClickMessage(WPARAM wParam, LPARAM) {
  if (wParam != reinterpret_cast<WPARAM>(&m_list)) return 0;
  OnItemDoubleClick();
  return 0;
}

void CUserListDlg::OnItemDoubleClick() {
  const HTREEITEM item = m_list.GetSelectedItem();
  if (item == HTREEITEM{}) return;
  if (m_list.ItemHasChildren(item)) m_list.Expand(item, !m_list.IsExpanded(item));
  if (m_pPaneList && m_pPaneList->OnDoubleClick(item)) return;
  ContactInfo* record = m_list.GetItemContact(item);
  if (!record) return;
  if (record->m_nType == 1) {
    if (!m_list.ItemHasChildren(item)) {
      record->m_bListMark = record->m_bListMark ? 0 : 1;  // its arrow turns
      m_list.InvalidateAvatar(item);
    }
    return;
  }
  if (IsOwnRecord(*record)) {
    Host().OpenPersonalSetup();
    return;
  }
  if (Host().OpenContactConversation(*record)) m_list.StopAvatarShake(item);
}

LRESULT CUserListDlg::OnFilesDroppedMessage(WPARAM, LPARAM lParam) {
  std::unique_ptr<DroppedFiles> dropped = UM_FILES_DROPPED.Take(lParam);
  if (dropped) SendDroppedFiles(*this, *dropped);
  return 0;
}

void CUserListDlg::OnTimer(UINT_PTR id) {
  if (id == kFlashTimer) {
    // With no shown row left flashing the timer sleeps until a notice becomes pending or the
    // list draws its rows anew (an unread row may have come into view).
    if (!FlashUnreadItems()) {
      // Rows out of view or below a closed group keep no half-done step for when they show.
      for (const HTREEITEM item : EveryItem(m_list.Items())) {
        const ContactInfo* record = m_list.GetItemContact(item);
        if (!record || record->m_nTag == 0) continue;
        if (record->m_nType == 2) m_list.StopAvatarShake(item);
        if (record->m_nType == 1) m_list.StopGroupBlink(item);
      }
      KillTimer(kFlashTimer);
    }
    return;
  }
  CExDialog::OnTimer(id);
}

bool CUserListDlg::FlashUnreadItems() {
  bool flashed = false;
  const CTreeItems& items = m_list.Items();
  const std::int64_t top = m_list.verticalScrollBar()->value();
  const std::int64_t bottom = top + m_list.viewport()->height();
  for (int row = std::max(items.RowAt(top), 0);
       row >= 0 && row < items.RowCount() && items.RowTop(row) < bottom; ++row) {
    const HTREEITEM item = items.RowItem(row);
    ContactInfo* record = m_list.GetItemContact(item);
    if (!record) continue;
    if (record->m_nType == 2) {
      if (Host().HasUnreadMessages(record->m_nId)) {
        m_list.StepAvatarShake(item);
        flashed = true;
      } else if (record->m_nTag != 0) {
        m_list.StopAvatarShake(item);
        flashed = true;
      }
      continue;
    }
    if (m_list.ItemHasChildren(item) && !m_list.IsExpanded(item) && m_list.HasUnreadBelow(item)) {
      m_list.ToggleGroupBlink(item);
      flashed = true;
    } else if (record->m_nType == 1 && record->m_nTag != 0) {
      m_list.StopGroupBlink(item);
      flashed = true;
    }
  }
  return flashed;
}

void CUserListDlg::EditVisitorRemark(std::int32_t visitorId, const QString& remark) {
  const std::optional<QString> entered =
      PanePrompts::Current().EnterName(this, kRemarkMode, remark, false, visitorId);
  if (entered && *entered != remark) Host().SetVisitorRemark(visitorId, *entered);
}
