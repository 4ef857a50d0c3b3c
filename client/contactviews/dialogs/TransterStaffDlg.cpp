/*
 * Runs a modal choice between rows built from contact records. The candidates are collected once
 * at construction, and OnInitDialog builds the controls and trees before it skins and fills them.
 * Typing in the search box swaps the full staff tree for a tree of matches, and both caret moves
 * and text changes lead to UpdateOkButton, which judges whichever tree is shown. Tree items point
 * at records held in two vectors here, so rows must go before their records; every way of ending
 * the dialog passes through FreeLists.
 */
#include "contactviews/dialogs/TransterStaffDlg.h"

#include <QEvent>
#include <QPainter>

#include "Colorref.h"
#include "ContactStore.h"
#include "DialogForm.h"
#include "ExEdit.h"
#include "FormFaces.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "TextColours.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/PanePictures.h"
#include "contactviews/trees/ElementFaces.h"

namespace {

const QString kHint = QStringLiteral("请输入昵称、姓名或帐号查询");
constexpr int kRowHeight = 30;
constexpr int kTreeTop = 93;
constexpr int kTreeHeight = 230;

}  // namespace

// The visitor is kept as a bare pointer and read when OnInitDialog fills the lists, so it must
// live at least until then. The candidates are copies taken now; later presence changes don't
// alter them.
CTransterStaffDlg::CTransterStaffDlg(QWidget* parent, const VisitorInfo* visitor,
                                     const CContactStore& store)
    : CExDialog(parent),
      m_pVisitor(visitor),
      m_store(store),
      m_candidates(CollectOnlineStaff(store)),
      m_visitorTree(this),
      m_staffTree(this),
      m_searchTree(this) {
  m_bDisableOthers = true;
}

// The record vectors are declared after the trees and so are destroyed before them; emptying the
// trees here keeps items from outliving the records they point to.
CTransterStaffDlg::~CTransterStaffDlg() {
  FreeLists();
}

bool CTransterStaffDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("客服转换"));
  CreateControls();
  LoadPanePictures(m_pictures, false);
  SetUpTree(m_visitorTree, 20, 200);
  SetUpTree(m_staffTree, 260, 240);
  // Same rectangle as the staff tree: the two take turns in one place through hide and show.
  SetUpTree(m_searchTree, 260, 240);
  LoadSkin();
  // This fires textChanged, but OnSearchChange ignores it because m_bSearchActive is still false,
  // so the hint is never searched for.
  m_pSearch->setText(kHint);
  ShowSearchColours();
  m_searchTree.hide();
  m_staffTree.setFocus();
  FillVisitorList();
  FillStaffList();
  m_elements[kOk].m_bEnabled = false;
  return true;
}

void CTransterStaffDlg::CreateControls() {
  const int w = kWidth;
  const int h = kHeight;
  // The parts line up with the trees set up later: the arrow spans x 230 to 249, between the
  // visitor tree ending at 220 and the staff tree starting at 260.
  const ElementFace faces[] = {
      {kClose, CExControl::kPushButton, u"", QRect(w - 40, 0, 40, 40)},
      {kOk, CExControl::kPushButton, u"确定", QRect(w - 178, h - 42, 74, 27)},
      {kCancel, CExControl::kPushButton, u"取消", QRect(w - 94, h - 42, 74, 27)},
      {kTitle, CExControl::kLabel, u"客服转换", QRect(20, 15, w - 60, 15)},
      {kVisitorLabel, CExControl::kLabel, u"访客名称：", QRect(20, 60, 200, 15)},
      {kStaffLabel, CExControl::kLabel, u"客服名称：", QRect(260, 60, 60, 15)},
      {kArrow, CExControl::kPicture, u"", QRect(230, 170, 19, 34)},
  };
  AddElementFaces(*this, m_elements, faces);
  for (Element id : {kTitle, kVisitorLabel, kStaffLabel})
    m_elements[id].SetFont(12, 400, false, QStringLiteral("宋体"));

  m_pSearch = new CExEdit(this);
  m_pSearch->setFrame(false);
  // The hint stays until the user puts the caret into the box.
  m_pSearch->setFocusPolicy(Qt::ClickFocus);
  m_pSearch->setGeometry(320, 58, 180, 20);
  m_pSearch->installEventFilter(this);
  connect(m_pSearch, &QLineEdit::textChanged, this, [this] { OnSearchChange(); });
  AddTabStopControl(&m_elements[kOk]);
  AddTabStopControl(&m_elements[kCancel]);
  BuildTabOrder();
}

void CTransterStaffDlg::SetUpTree(CUserListEx& tree, int left, int width) {
  tree.SetPictures(&m_pictures);
  tree.m_clrBk = RGB(255, 255, 255);
  tree.SetItemHeight(kRowHeight);
  tree.SetUniformHeights(true);
  tree.m_bHotTrack = false;
  tree.m_bNotify = true;
  tree.m_bOwnTexts = true;
  tree.m_bSignature = true;
  tree.m_bFirstLineName = true;
  tree.SetFileDrops(false);
  tree.SetOwner(this);
  // Shared by the three trees; a caret change in the visitor tree is harmless, since
  // UpdateOkButton looks only at the staff or search tree.
  tree.m_onCaretChanged = [this] { UpdateOkButton(); };
  m_scrollWnds.push_back(CSkinScrollWnd::CreateSkinScrollFrame(
      &tree, LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")), true));
  tree.setGeometry(left, kTreeTop, width, kTreeHeight);
}

void CTransterStaffDlg::LoadSkin() {
  m_pFormImage = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPrimaryButtonImage(m_elements[kOk], buttons);
  SetPushButtonImage(m_elements[kCancel], buttons);
  // The picture is the contact picker's four-state add button; its first state is the arrow.
  m_elements[kArrow].SetImage(LoadSkinImage(QStringLiteral("usersel_add.png")), 4);
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  // Field captions in the skin's text colour, as in every picker.
  for (Element id : {kVisitorLabel, kStaffLabel})
    m_elements[id].m_clrText = m_elements[id].m_clrHover = g_skinColors.qcolor[10];
  if (const QImage* bar = LoadSkinImage(QStringLiteral("kiv_scrollbar.gif"))) {
    // The frames are collected by SetUpTree, so the trees have to be set up before this call for
    // their bars to be skinned.
    for (CSkinScrollWnd* frame : m_scrollWnds)
      frame->SetBarBitmap(bar);
  }
  LoadPaneSkinPictures(m_pictures);
  for (CUserListEx* tree : {&m_visitorTree, &m_staffTree, &m_searchTree}) {
    tree->m_strSkinFolder = g_strSkinFolder;
    tree->m_clrSelect = g_skinColors.qcolor[1];
    tree->m_clrHover = g_skinColors.qcolor[2];
    tree->viewport()->update();
  }
  update();
}

void CTransterStaffDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_pFormImage, true);
  const COLORREF edge = g_skinColors.qcolor[8];
  for (const CUserListEx* tree : {&m_visitorTree, &m_staffTree}) {
    DrawWindowBorder(tree, dc, 1, 1, 1, 1, edge, RGB(255, 255, 255));
  }
  const COLORREF searchEdge = m_pSearch->m_bHover ? g_skinColors.qcolor[21] : edge;
  DrawWindowBorder(m_pSearch, dc, 3, 3, 3, 3, searchEdge, RGB(255, 255, 255));
  DrawControls(dc);
}

// Adds one row at the end and stores a heap copy of its record in the given vector. The unique_ptr
// keeps the record's address fixed when the vector grows, which the item's pointer relies on. A
// failed insertion leaves no record behind.
void CTransterStaffDlg::AppendRow(CUserListEx& tree, const StaffChoiceRow& row,
                                  std::vector<std::unique_ptr<ContactInfo>>& records) {
  const HTREEITEM item = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, row.text, true);
  if (item == HTREEITEM{}) return;
  records.push_back(std::make_unique<ContactInfo>(row.record));
  tree.SetItemContact(records.back().get(), item);
  // Only the visitor is preselected; a colleague has to be picked by the user before confirming is
  // possible.
  if (&tree == &m_visitorTree) tree.SelectItem(item);
}

void CTransterStaffDlg::FillVisitorList() {
  if (m_pVisitor) AppendRow(m_visitorTree, VisitorRow(*m_pVisitor), m_records);
}

void CTransterStaffDlg::FillStaffList() {
  for (const ContactInfo& candidate : m_candidates)
    AppendRow(m_staffTree, StaffRow(candidate), m_records);
}

void CTransterStaffDlg::SearchStaff(const QString& text) {
  // The candidates never change, so the rows of the last search remain valid. Typing "a", clearing
  // the box and typing "a" again shows the kept rows without a new search.
  if (text == m_strLastSearch) return;
  m_strLastSearch = text;
  // Rows first, records second: the items still point into m_searchRecords until they are deleted.
  m_searchTree.DeleteAllItems();
  m_searchRecords.clear();
  // The leading :: is needed because this method hides the free function of the same name. The
  // returned indexes refer to m_candidates.
  for (int index : ::SearchStaff(m_candidates, text))
    AppendRow(m_searchTree, StaffRow(m_candidates[index]), m_searchRecords);
}

bool CTransterStaffDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pSearch) {
    if (event->type() == QEvent::FocusIn) OnSearchSetFocus();
    if (event->type() == QEvent::FocusOut) OnSearchKillFocus();
  }
  return CExDialog::eventFilter(watched, event);
}

void CTransterStaffDlg::OnSearchSetFocus() {
  // A box that already holds the user's text is left alone when the focus comes back.
  if (m_bSearchActive || m_pSearch->text().trimmed() != kHint) return;
  // Set before clear(), whose textChanged signal then reaches the empty-text branch of
  // OnSearchChange and shows the full staff list.
  m_bSearchActive = true;
  m_pSearch->clear();
  ShowSearchColours();
}

void CTransterStaffDlg::OnSearchKillFocus() {
  // Text of blanks alone counts as empty and is replaced by the hint; other text stays and keeps
  // the search active.
  if (!m_pSearch->text().trimmed().isEmpty()) return;
  // Cleared before setText, otherwise the hint would be taken as a query.
  m_bSearchActive = false;
  m_pSearch->setText(kHint);
  ShowSearchColours();
}

void CTransterStaffDlg::ShowSearchColours() {
  QPalette palette = m_pSearch->palette();
  palette.setColor(QPalette::Text,
                   m_bSearchActive ? QColor(Qt::black) : ColorFromRef(kHintTextColor));
  m_pSearch->setPalette(palette);
}

// Runs on each text change, whether typed or set by code; the flag tells the user's text from the
// hint. The selection of the hidden tree no longer counts after a swap, so the button is judged
// again.
void CTransterStaffDlg::OnSearchChange() {
  if (!m_bSearchActive) return;
  const QString text = m_pSearch->text().trimmed();
  if (text.isEmpty()) {
    m_searchTree.hide();
    m_staffTree.show();
  } else {
    m_staffTree.hide();
    m_searchTree.show();
    SearchStaff(text);
  }
  UpdateOkButton();
  update();
}

CUserListEx& CTransterStaffDlg::ShownTree() {
  // isHidden reports an explicit hide, not mere invisibility, so the answer is also right while
  // the dialog itself isn't on screen yet.
  return m_bSearchActive && !m_searchTree.isHidden() ? m_searchTree : m_staffTree;
}

void CTransterStaffDlg::UpdateOkButton() {
  CUserListEx& tree = ShownTree();
  const HTREEITEM selected = tree.GetSelectedItem();
  const bool enabled = selected != HTREEITEM{} && tree.GetItemContact(selected) != nullptr;
  CExControl& ok = m_elements[kOk];
  // Repaints only on a real change, as this runs for every caret move and keystroke.
  if (ok.m_bEnabled == enabled) return;
  ok.m_bEnabled = enabled;
  ok.Invalidate();
}

bool CTransterStaffDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kCancel:
      FreeLists();
      EndDialogEx(2);
      break;
    case kOk:
      ConfirmStaff();
      break;
    default:
      break;
  }
  return true;
}

bool CTransterStaffDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls get the input first; Escape that none of them consumes ends the dialog just as
  // the cancel button does.
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    FreeLists();
    EndDialogEx(2);
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CTransterStaffDlg::ConfirmStaff() {
  // The presence is read from the store at the moment of confirming, unlike the candidates,
  // because the account may have gone offline while the dialog was open.
  if (m_store.OwnRecord().m_nState == 0) {
    PanePrompts::Current().Notify(this, QStringLiteral("您还未登录！"), 0);
    return;
  }
  CUserListEx& tree = ShownTree();
  const ContactInfo* chosen = tree.GetItemContact(tree.GetSelectedItem());
  // Without a chosen colleague the button is disabled; nothing ends the dialog without one.
  if (!chosen) return;
  // The id is copied out before FreeLists, which destroys the record chosen points to.
  m_nStaffId = chosen->m_nId;
  FreeLists();
  EndDialogEx(1);
}

// May run twice, once when the dialog ends and again in the destructor; the second pass finds
// everything already empty.
void CTransterStaffDlg::FreeLists() {
  for (CUserListEx* tree : {&m_visitorTree, &m_staffTree, &m_searchTree}) {
    tree->hide();
    tree->DeleteAllItems();
  }
  m_records.clear();
  m_searchRecords.clear();
}
