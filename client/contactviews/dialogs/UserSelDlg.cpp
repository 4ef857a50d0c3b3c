/*
 * Runs a modal picker and hands back the ids of the contacts the user chose. Pick gathers a source
 * from the store, sets the options, runs the dialog and returns what OnConfirm stored. The model
 * decides what is added or removed, and the tree widgets mirror its answers. The add button, Enter
 * and a double click on a left-hand row come together in AddToChosen, while Delete and a double
 * click on the right go through RemoveChosen. A timer and the edit handlers keep the button states
 * in step with the trees.
 */
#include "contactviews/dialogs/UserSelDlg.h"

#include <QApplication>
#include <QPainter>

#include "ActiveModalScope.h"
#include "Colorref.h"
#include "ContactModelState.h"
#include "ContactStore.h"
#include "DialogForm.h"
#include "FormFaces.h"
#include "ShowMsgBox.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "contactviews/dialogs/SearchBoxHint.h"
#include "contactviews/panes/PanePictures.h"
#include "contactviews/trees/ContactViewMessages.h"

namespace {

// Nothing here reacts when the selected row of a tree changes, so the timer re-checks the buttons
// four times a second.
constexpr UINT_PTR kStateTimer = 1;
constexpr UINT kStatePeriodMs = 250;
constexpr int kRowHeight = 30;
constexpr int kModeSignedIn = 1;

// These rectangles both place the child windows and position their borders in DrawDialog, so a
// change here moves the two together.
const QRect kSearchBox(23, 65, 194, 19);
const QRect kLeftFrame(22, 96, 194, 223);
const QRect kChosenFrame(261, 96, 237, 223);

// A two-colour border round a child window: the colour one pixel out, white inside it.
void DrawFrameAround(QPainter* dc, const QRect& child, COLORREF outer) {
  // With a one-pixel pen, drawRect puts the right line at left + width. For a child at x = 22 with
  // width 194 the last column is 215; the white lines fall on 21 and 216, the coloured ones on 20
  // and 217.
  dc->setPen(ColorFromRef(outer));
  dc->setBrush(Qt::NoBrush);
  dc->drawRect(child.adjusted(-2, -2, 1, 1));
  dc->setPen(Qt::white);
  dc->drawRect(child.adjusted(-1, -1, 0, 0));
}

}  // namespace

BEGIN_MESSAGE_MAP(CUserSelDlg, CExDialog)
ON_MESSAGE(UM_USERLIST_DBLCLICK, OnTreeDblClick)
END_MESSAGE_MAP()

CUserSelDlg::CUserSelDlg(QWidget* parent, CUserSelModel::Source source)
    : CExDialog(parent),
      m_model(std::move(source)),
      m_editSearch(this),
      m_treeOrg(this),
      m_listSelected(this),
      m_treeResult(this) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  // A snapshot taken once, so the default answer stays the same for the dialog's life; Pick
  // replaces it with a live query.
  const bool online = m_model.Own().m_nState != 0;
  m_isSignedIn = [online] { return online; };
}

CUserSelDlg::~CUserSelDlg() = default;

CUserSelModel::Source CUserSelDlg::SourceOf(const CContactStore& store, int mode, int showType) {
  CUserSelModel::Source source;
  source.own = store.OwnRecord();
  source.persons.reserve(static_cast<std::size_t>(store.PersonCount()));
  for (int row = 0; row < store.PersonCount(); ++row)
    source.persons.push_back(store.PersonAt(row));
  source.departments = store.Departments();
  source.domains = CUserSelModel::LoadDomains(mode, source.own.m_strDomain);
  source.mode = mode;
  source.orgType = ContactModelState::Instance().orgType.load();
  source.showType = showType;
  return source;
}

std::optional<std::vector<std::int32_t>> CUserSelDlg::Pick(QWidget* parent,
                                                           const CContactStore& store,
                                                           const Request& request) {
  CUserSelDlg dialog(parent, SourceOf(store, request.mode, request.showType));
  dialog.m_vecPreset = request.preset;
  dialog.m_bPresetRemovable = request.presetRemovable;
  dialog.m_bNeedTwo = request.needTwo;
  // Asks the store again at confirmation, so a change of presence while the dialog is open counts.
  // The lambda refers to the store, which has to outlive the modal run.
  dialog.m_isSignedIn = [&store] { return store.OwnRecord().m_nState != 0; };
  const std::uint32_t group = request.forGroup.groupNumber;
  if (group != 0) {
    CloseMemberPickers(group, request.forGroup.kind);
    RegisterMemberPicker(&dialog, request.forGroup);
  }
  INT_PTR result = IDCANCEL;
  {
    const ActiveModalScope active(&dialog);
    result = dialog.DoModal();
  }
  // Done on every outcome, before the result is looked at: dialog is a local object, and the
  // registration must not keep its address after the return.
  if (group != 0) ForgetGroupPickerWindow(group, &dialog);
  if (result != IDOK) return std::nullopt;
  return dialog.m_vecSelectedIds;
}

// Order matters: the elements and scroll frames must exist before LoadSkin dresses them, and the
// pictures are loaded before SetUpTree hands them to the trees.
bool CUserSelDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("客服选择"));
  CreateElements();
  LoadPanePictures(m_pictures, false);
  const QImage* scrollBar = LoadSkinImage(QStringLiteral("kiv_scrollbar.gif"));
  m_pScrollOrg = CSkinScrollWnd::CreateSkinScrollFrame(&m_treeOrg, scrollBar, true);
  m_pScrollSelected = CSkinScrollWnd::CreateSkinScrollFrame(&m_listSelected, scrollBar, true);
  m_pScrollResult = CSkinScrollWnd::CreateSkinScrollFrame(&m_treeResult, scrollBar, true);
  SetUpTree(m_treeOrg, true);
  SetUpTree(m_listSelected, true);
  SetUpTree(m_treeResult, false);
  LoadSkin();
  m_editSearch.setGeometry(kSearchBox);
  m_editSearch.setFrame(false);
  m_treeOrg.setGeometry(kLeftFrame);
  m_treeResult.setGeometry(kLeftFrame);
  m_listSelected.setGeometry(kChosenFrame);
  m_treeResult.hide();

  // Created before textChanged is connected, because OnChangeSearch uses the pointer without a
  // check.
  m_pSearchHint = new SearchBoxHint(m_editSearch, QStringLiteral("请输入昵称、姓名或帐号"));
  QObject::connect(&m_editSearch, &QLineEdit::textChanged, this, [this] { OnChangeSearch(); });
  // The border round the box takes the focus colour while the box has the focus.
  QObject::connect(qApp, &QApplication::focusChanged, this, [this] { update(); });

  FillTree(m_treeOrg, m_model.OrganisationRows(), false);
  m_model.AddPreset(m_vecPreset, m_bPresetRemovable);
  for (const CUserSelModel::Entry& entry : m_model.Entries()) {
    const HTREEITEM item =
        m_listSelected.InsertItem(HTREEITEM{}, CTreeItems::kLast, entry.text, entry.personRow);
    m_listSelected.SetItemContact(entry.record, item);
  }
  if (const HTREEITEM first = m_listSelected.GetRootItem(); first != HTREEITEM{})
    m_listSelected.SelectItem(first);
  UpdateStates();
  SetTimer(kStateTimer, kStatePeriodMs);
  m_editSearch.setFocus();
  return true;
}

// Each element sits in m_elements under its own id, so the array needs one slot more than the
// highest id: 10 gives 11 slots, of which 0, 5, 6, 7 and 9 go unused.
void CUserSelDlg::CreateElements() {
  struct Face {
    int id;
    int kind;
    QString text;
  };
  const Face faces[] = {
      {kClose, CExControl::kPushButton, {}},
      {kOk, CExControl::kPushButton, QStringLiteral("确定")},
      {kCancel, CExControl::kPushButton, QStringLiteral("取消")},
      {kAdd, CExControl::kPushButton, {}},
      {kCaption, CExControl::kLabel, QStringLiteral("客服选择")},
      {kChosenCaption, CExControl::kLabel, QStringLiteral("选中的联系人：")},
  };
  for (const Face& face : faces) {
    CExControl& element = m_elements[face.id];
    element.m_nID = face.id;
    element.m_nKind = face.kind;
    element.m_strText = face.text;
    AddControl(face.id, &element);
  }
  m_elements[kCaption].SetFont(12, 400, false, QStringLiteral("宋体"));
  m_elements[kChosenCaption].SetFont(12, 400, false, QStringLiteral("宋体"));
  // The buttons are placed from the right and bottom edges. With a width of 520, OK runs from x =
  // 342 to 416 and Cancel from 426 to 500. The add button is placed in LoadSkin, since its size
  // comes from its picture.
  m_elements[kClose].MoveTo(QRect(kWidth - 40, 0, 40, 40));
  m_elements[kOk].MoveTo(QRect(kWidth - 178, kHeight - 42, 74, 27));
  m_elements[kCancel].MoveTo(QRect(kWidth - 94, kHeight - 42, 74, 27));
  m_elements[kCaption].MoveTo(QRect(20, 15, kWidth - 60, 15));
  m_elements[kChosenCaption].MoveTo(QRect(259, 65, 200, 15));
}

void CUserSelDlg::SetUpTree(CUserList& tree, bool twoLineTexts) {
  tree.SetPictures(&m_pictures);
  tree.m_clrBk = RGB(255, 255, 255);
  tree.SetItemHeight(kRowHeight);
  tree.SetUniformHeights(true);
  tree.SetOwner(this);
  tree.m_bNotify = true;
  tree.m_bHotTrack = false;
  tree.SetFileDrops(false);
  tree.m_bOwnTexts = twoLineTexts;
  tree.m_bSignature = twoLineTexts;
  tree.m_bFirstLineName = twoLineTexts;
}

void CUserSelDlg::LoadSkin() {
  m_pFormImage = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPrimaryButtonImage(m_elements[kOk], buttons);
  SetPushButtonImage(m_elements[kCancel], buttons);
  CExControl& add = m_elements[kAdd];
  if (const QImage* picture = LoadSkinImage(QStringLiteral("usersel_add.png"))) {
    // SetImage goes first because the frame size for the rectangle is read from the control
    // afterwards. x = 231 lies in the gap between the left frame, ending at 216, and the chosen
    // list, starting at 261.
    add.SetImage(picture, 4);
    add.MoveTo(QRect(231, 186, add.m_nFrameWidth, add.m_nFrameHeight));
  }
  CExControl& caption = m_elements[kCaption];
  caption.m_clrText = caption.m_clrHover = g_skinColors.qcolor[5];
  CExControl& chosen = m_elements[kChosenCaption];
  // Field captions in the skin's text colour, as in every picker.
  chosen.m_clrText = chosen.m_clrHover = g_skinColors.qcolor[10];
  const QImage* scrollBar = LoadSkinImage(QStringLiteral("kiv_scrollbar.gif"));
  for (CSkinScrollWnd* frame : {m_pScrollOrg, m_pScrollSelected, m_pScrollResult}) {
    if (frame && scrollBar) frame->SetBarBitmap(scrollBar);
  }
  if (!m_pictures.treeImages.empty()) LoadPaneSkinPictures(m_pictures);
  for (CUserList* tree : {&m_treeOrg, &m_listSelected, &m_treeResult}) {
    tree->m_clrSelect = g_skinColors.qcolor[1];
    tree->m_clrHover = g_skinColors.qcolor[2];
    tree->viewport()->update();
  }
  update();
}

void CUserSelDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_pFormImage, true);
  DrawFrameAround(dc, kLeftFrame, g_skinColors.qcolor[8]);
  DrawFrameAround(dc, kChosenFrame, g_skinColors.qcolor[8]);
  DrawFrameAround(dc, kSearchBox,
                  m_editSearch.hasFocus() ? g_skinColors.qcolor[21] : g_skinColors.qcolor[8]);
  DrawControls(dc);
}

void CUserSelDlg::FillTree(CUserList& tree, const std::vector<CUserSelModel::TreeRow>& rows,
                           bool expandGroups) {
  std::vector<HTREEITEM> items;
  items.reserve(rows.size());
  for (const CUserSelModel::TreeRow& row : rows) {
    // row.parent is an index into rows, so a parent must come before its children. With parents
    // -1, 0, 0, the first row goes to the top level and the next two look up items[0].
    const HTREEITEM parent =
        row.parent < 0 ? HTREEITEM{} : items[static_cast<std::size_t>(row.parent)];
    const HTREEITEM item = tree.InsertItem(parent, CTreeItems::kLast, row.text, row.person);
    tree.SetItemContact(row.record, item);
    items.push_back(item);
  }
  if (expandGroups) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!rows[i].person) tree.Expand(items[i], true);
    }
  }
  if (const HTREEITEM first = tree.GetRootItem(); first != HTREEITEM{}) tree.SelectItem(first);
}

void CUserSelDlg::OnChangeSearch() {
  if (!m_pSearchHint->IsTyping()) return;
  std::vector<CUserSelModel::TreeRow> rows;
  switch (m_model.Search(m_editSearch.text(), rows)) {
    case CUserSelModel::SearchStep::kEnded:
      // The organisation tree was only hidden, so it comes back with its expanded groups and
      // selection.
      m_treeResult.hide();
      m_treeOrg.show();
      break;
    case CUserSelModel::SearchStep::kUnchanged:
      return;
    case CUserSelModel::SearchStep::kRebuilt:
      m_treeOrg.hide();
      m_treeResult.DeleteAllItems();
      FillTree(m_treeResult, rows, true);
      m_treeResult.show();
      break;
  }
  UpdateStates();
}

CUserList& CUserSelDlg::CurrentTree() {
  return m_model.Searching() ? m_treeResult : m_treeOrg;
}

std::vector<ContactInfo*> CUserSelDlg::DomainMembers(HTREEITEM node) const {
  std::vector<ContactInfo*> members;
  for (HTREEITEM child = m_treeResult.GetChildItem(node); child != HTREEITEM{};
       child = m_treeResult.GetNextSiblingItem(child)) {
    members.push_back(m_treeResult.GetItemContact(child));
  }
  return members;
}

// A result row with children can be added while at least one of its members is unchosen: with two
// of three chosen the button stays on. Other rows, departments included, are judged by their own
// record, and a row without one cannot be added.
bool CUserSelDlg::CanAdd(CUserList& tree) const {
  const HTREEITEM item = tree.GetSelectedItem();
  if (item == HTREEITEM{}) return false;
  if (&tree == &m_treeResult && tree.ItemHasChildren(item))
    return m_model.AnyUnchosen(DomainMembers(item));
  const ContactInfo* record = tree.GetItemContact(item);
  return record && !m_model.IsChosen(record->m_nId);
}

void CUserSelDlg::SetElementEnabled(int id, bool enabled) {
  CExControl& element = m_elements[id];
  // The timer comes through here four times a second, so an unchanged state must not cause a
  // repaint.
  if (element.m_bEnabled == enabled) return;
  element.m_bEnabled = enabled;
  element.Invalidate();
}

void CUserSelDlg::UpdateStates() {
  SetElementEnabled(kAdd, CanAdd(CurrentTree()));
  // Rows are counted, not persons: one department alone leaves OK disabled, two entries enable it.
  if (m_bNeedTwo) SetElementEnabled(kOk, m_listSelected.GetCount() > 1);
}

void CUserSelDlg::AddSelection() {
  CUserList& tree = CurrentTree();
  AddFromTree(tree);
  tree.setFocus();
}

void CUserSelDlg::AddFromTree(CUserList& tree) {
  const HTREEITEM item = tree.GetSelectedItem();
  if (item == HTREEITEM{}) return;
  if (&tree == &m_treeResult && tree.ItemHasChildren(item)) {
    for (ContactInfo* member : DomainMembers(item))
      AddToChosen(member);
  } else {
    AddToChosen(tree.GetItemContact(item));
  }
  SetElementEnabled(kAdd, false);
  if (m_bNeedTwo) SetElementEnabled(kOk, m_listSelected.GetCount() > 1);
}

// The model has the say: a null entry leaves the list as it is. The new row carries the entry's
// record, by which RemoveChosen finds the entry again.
void CUserSelDlg::AddToChosen(ContactInfo* record) {
  const CUserSelModel::Entry* entry = m_model.Add(record);
  if (!entry) return;
  const HTREEITEM item =
      m_listSelected.InsertItem(HTREEITEM{}, CTreeItems::kLast, entry->text, entry->personRow);
  m_listSelected.SetItemContact(entry->record, item);
}

void CUserSelDlg::RemoveChosen() {
  const HTREEITEM item = m_listSelected.GetSelectedItem();
  if (item == HTREEITEM{}) return;
  // The entry is looked up while the row still exists, since the row holds the record that leads
  // to it. An entry the model will not release stays in both the list and the model.
  const int entry = m_model.EntryOf(m_listSelected.GetItemContact(item));
  if (!m_model.CanRemove(entry)) return;
  m_listSelected.DeleteItem(item);
  m_model.Remove(entry);
  UpdateStates();
}

LRESULT CUserSelDlg::OnTreeDblClick(WPARAM wParam, LPARAM /*lParam*/) {
  // wParam carries a tree's address, which is compared with the dialog's own trees before anything
  // is read through it.
  auto* tree = reinterpret_cast<CUserList*>(wParam);
  if (tree == &m_listSelected) {
    RemoveChosen();
    return 0;
  }
  if (tree != &m_treeOrg && tree != &m_treeResult) return 0;
  const HTREEITEM item = tree->GetSelectedItem();
  if (item == HTREEITEM{}) return 0;
  ContactInfo* record = tree->GetItemContact(item);
  // A row with children opens or closes and is not added; adding it takes the button or Enter.
  if (tree->ItemHasChildren(item)) {
    tree->Expand(item, !tree->IsExpanded(item));
  } else if (record && record->m_nType == 1) {
    record->m_bListMark = record->m_bListMark ? 0 : 1;
    tree->InvalidateAvatar(item);
  } else if (record && !m_model.IsChosen(record->m_nId)) {
    AddToChosen(record);
    SetElementEnabled(kAdd, false);
    if (m_bNeedTwo) SetElementEnabled(kOk, m_listSelected.GetCount() > 1);
  }
  return 0;
}

void CUserSelDlg::OnConfirm() {
  // The sign-in check applies to mode 1 only. On refusal the dialog stays open with the choices
  // untouched.
  if (m_model.Mode() == kModeSignedIn && !m_isSignedIn()) {
    ShowMsgBox(this, QStringLiteral("您还未登录！"), 0, QStringLiteral("提示"));
    return;
  }
  CUserSelModel::Result result = m_model.Confirm();
  // The results must be stored before the dialog ends, because Pick reads them once DoModal has
  // returned.
  m_vecSelected = std::move(result.selected);
  m_vecSelectedIds = std::move(result.ids);
  EndWith(IDOK);
}

// Stops the timer first, so no tick updates the buttons of a dialog that is closing.
void CUserSelDlg::EndWith(INT_PTR result) {
  KillTimer(kStateTimer);
  EndDialogEx(result);
}

bool CUserSelDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kCancel:
      EndWith(IDCANCEL);
      break;
    case kOk:
      if (m_elements[kOk].m_bEnabled) OnConfirm();
      break;
    case kAdd:
      if (m_elements[kAdd].m_bEnabled) AddSelection();
      break;
    default:
      break;
  }
  return true;
}

// The key message may name a widget inside the tree, such as its viewport, so descendants count
// too. isAncestorOf is false for the tree itself, hence the separate comparison.
bool CUserSelDlg::InTree(const QWidget* widget, const CUserList& tree) const {
  return widget && (widget == &tree || tree.isAncestorOf(widget));
}

bool CUserSelDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message != WM_KEYDOWN) return CExDialog::PreTranslateMessage(msg);
  const bool inSearch = msg.window == &m_editSearch;
  const bool inLeftTree = InTree(msg.window, m_treeOrg) || InTree(msg.window, m_treeResult);
  switch (msg.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter adds the selected row and is swallowed in any case, so it does not confirm the
      // dialog.
      if ((inSearch || inLeftTree) && m_elements[kAdd].m_bEnabled) AddSelection();
      return true;
    case Qt::Key_Escape:
      EndWith(IDCANCEL);
      return true;
    case Qt::Key_Tab:
      if (inSearch && !(msg.modifiers & Qt::ShiftModifier)) {
        CurrentTree().setFocus();
        return true;
      }
      break;
    case Qt::Key_Backtab:
      if (inLeftTree) {
        m_editSearch.setFocus();
        return true;
      }
      break;
    case Qt::Key_Delete:
      if (InTree(msg.window, m_listSelected)) {
        RemoveChosen();
        return true;
      }
      break;
    case Qt::Key_Space:
      // Space is text in the search box; anywhere else it is swallowed.
      if (!inSearch) return true;
      break;
    default:
      break;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CUserSelDlg::OnTimer(UINT_PTR id) {
  if (id == kStateTimer) UpdateStates();
  CExDialog::OnTimer(id);
}
