#include "contactviews/dialogs/GroupOrderDlg.h"

#include <QPainter>
#include <QScrollBar>

#include "Colorref.h"
#include "ContactStore.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "FormFaces.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/PanePictures.h"
#include "contactviews/trees/ElementFaces.h"
#include "contactviews/trees/OrderDrop.h"

namespace {

constexpr int kTreeLeft = 22;
constexpr int kTreeTop = 52;
constexpr int kRowHeight = 24;

}  // namespace

CGroupOrderDlg::CGroupOrderDlg(GroupOrderKind kind, const CContactStore& store, QWidget* parent)
    : CExDialog(parent), m_model(kind), m_store(store), m_tree(this) {
  m_bDisableOthers = true;
}

CGroupOrderDlg::~CGroupOrderDlg() {
  m_tree.DeleteAllItems();
}

bool CGroupOrderDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("分组排序"));
  m_pScrollWnd = CSkinScrollWnd::CreateSkinScrollFrame(
      &m_tree, LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")), true);
  CreateControls();
  // The groups show the collapsed arrow whatever their mark.
  LoadPanePictures(m_pictures, false);
  m_pictures.treeImages[0] = m_pictures.treeImages[1];
  m_tree.SetPictures(&m_pictures);
  m_tree.m_clrBk = RGB(255, 255, 255);
  m_tree.SetItemHeight(kRowHeight);
  m_tree.SetUniformHeights(true);
  m_tree.m_bHotTrack = false;
  m_tree.m_bNotify = true;
  m_tree.m_bDragEnabled = true;
  m_tree.m_bOwnTexts = true;
  m_tree.SetFileDrops(false);
  m_tree.SetOwner(this);
  m_tree.m_pDragTarget = this;
  m_tree.m_onCaretChanged = [this] { UpdateMoveButtons(); };
  m_tree.CollapseDropMarker();
  LoadSkin();
  m_tree.setGeometry(kTreeLeft, kTreeTop, kWidth - 116, kHeight - 120);
  m_elements[kMoveUp].m_bEnabled = m_elements[kMoveDown].m_bEnabled = false;
  m_model.Load();
  FillTree(-1);
  ClearDropState();
  m_tree.setFocus();
  m_bInited = true;
  return true;
}

void CGroupOrderDlg::CreateControls() {
  const int w = kWidth;
  const int h = kHeight;
  const ElementFace faces[] = {
      {kOk, CExControl::kPushButton, u"确定", QRect(w - 178, h - 42, 74, 27)},
      {kCancel, CExControl::kPushButton, u"取消", QRect(w - 94, h - 42, 74, 27)},
      {kClose, CExControl::kPushButton, u"", QRect(w - 40, 0, 40, 40)},
      {kMoveUp, CExControl::kPushButton, u"上移", QRect(w - 85, 50, 60, 26)},
      {kMoveDown, CExControl::kPushButton, u"下移", QRect(w - 85, 81, 60, 26)},
      {kTitle, CExControl::kLabel, u"分组排序", QRect(20, 15, w - 60, 15)},
  };
  AddElementFaces(*this, m_elements, faces);
  m_elements[kTitle].SetFont(12, 400, false, QStringLiteral("宋体"));
  AddTabStopWindow(&m_tree);
  for (Element id : {kMoveUp, kMoveDown, kOk, kCancel})
    AddTabStopControl(&m_elements[id]);
  BuildTabOrder();
}

void CGroupOrderDlg::LoadSkin() {
  m_pFormImage = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPrimaryButtonImage(m_elements[kOk], buttons);
  SetPushButtonImage(m_elements[kCancel], buttons);
  const QImage* moveButtons = LoadSkinImage(QStringLiteral("head_btn2.png"));
  for (Element id : {kMoveUp, kMoveDown}) {
    SetPushButtonImage(m_elements[id], moveButtons);
    m_elements[id].m_clrText = m_elements[id].m_clrHover = RGB(119, 119, 119);
  }
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  if (m_bInited) {
    if (const QImage* bar = LoadSkinImage(QStringLiteral("kiv_scrollbar.gif"))) {
      m_pScrollWnd->SetBarBitmap(bar);
    }
    LoadPaneSkinPictures(m_pictures);
    m_pictures.treeImages[0] = m_pictures.treeImages[1];
  }
  m_tree.m_strSkinFolder = g_strSkinFolder;
  m_tree.m_clrSelect = g_skinColors.qcolor[1];
  m_tree.m_clrHover = g_skinColors.qcolor[2];
  m_tree.viewport()->update();
  update();
}

void CGroupOrderDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_pFormImage, true);
  DrawWindowBorder(&m_tree, dc, 1, 1, 1, 1, g_skinColors.qcolor[8], RGB(255, 255, 255));
  DrawControls(dc);
}

HTREEITEM CGroupOrderDlg::ItemAt(int index) const {
  return m_tree.Items().ChildAt(HTREEITEM{}, index);
}

int CGroupOrderDlg::IndexOf(HTREEITEM item) const {
  return item == HTREEITEM{} ? -1 : m_tree.Items().SiblingIndex(item);
}

int CGroupOrderDlg::SelectedIndex() const {
  return IndexOf(m_tree.GetSelectedItem());
}

int CGroupOrderDlg::DropTargetIndex() const {
  return IndexOf(m_hDropTarget);
}

void CGroupOrderDlg::SelectIndex(int index) {
  const HTREEITEM item = ItemAt(index);
  if (item != HTREEITEM{}) m_tree.SelectItem(item);
  UpdateMoveButtons();
}

void CGroupOrderDlg::FillTree(int selected) {
  m_tree.DeleteAllItems();
  m_records.clear();
  for (const GroupOrderEntry& entry : m_model.Entries()) {
    const HTREEITEM item = m_tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, entry.name, false);
    if (item == HTREEITEM{}) continue;
    auto record = std::make_unique<ContactInfo>();
    record->m_nId = entry.id;
    record->m_strName = entry.name;
    record->m_nType = 1;  // drawn as a group row
    m_tree.SetItemContact(record.get(), item);
    m_records.push_back(std::move(record));
  }
  if (selected >= 0) {
    SelectIndex(selected);
  } else {
    UpdateMoveButtons();
  }
}

void CGroupOrderDlg::UpdateMoveButtons() {
  const int index = SelectedIndex();
  const bool up = m_model.CanMoveUp(index);
  const bool down = m_model.CanMoveDown(index);
  for (auto [id, enabled] : {std::pair{kMoveUp, up}, std::pair{kMoveDown, down}}) {
    CExControl& button = m_elements[id];
    if (button.m_bEnabled == enabled) continue;
    button.m_bEnabled = enabled;
    button.Invalidate();
  }
}

void CGroupOrderDlg::MoveSelectedUp() {
  const int index = SelectedIndex();
  if (!m_model.CanMoveUp(index)) return;
  const int moved = m_model.MoveBefore(index, index - 1);
  FillTree(moved);
  if (moved > 0) m_tree.EnsureVisible(ItemAt(moved - 1));
  m_tree.horizontalScrollBar()->setValue(0);
}

void CGroupOrderDlg::MoveSelectedDown() {
  const int index = SelectedIndex();
  if (!m_model.CanMoveDown(index)) return;
  const int moved = m_model.MoveAfter(index, index + 1);
  FillTree(moved);
  if (moved + 1 < m_model.Count()) {
    m_tree.EnsureVisible(ItemAt(moved + 1));
  } else {
    m_tree.verticalScrollBar()->setValue(m_tree.verticalScrollBar()->maximum());
  }
  m_tree.horizontalScrollBar()->setValue(0);
}

void CGroupOrderDlg::OnDragMove(const QPoint& screenPoint) {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  QRect selectedRow;
  m_tree.GetItemRect(selected, &selectedRow, false);
  QPoint point = m_tree.viewport()->mapFromGlobal(screenPoint);
  point.ry() -= selectedRow.height() / 2;
  const OrderDrop drop = FindOrderDrop(m_tree, point, selected, m_hDropTarget);
  if (drop.where == OrderDrop::Where::Outside) return;
  m_hDropTarget = drop.target;
  m_bDropAtTop = drop.where == OrderDrop::Where::AboveFirst;
  if (drop.where == OrderDrop::Where::OnDragged) {
    m_tree.CollapseDropMarker();
    m_tree.horizontalScrollBar()->setValue(0);
  } else if (drop.lineStart != drop.lineEnd) {
    m_tree.SetDropMarker(drop.lineStart, drop.lineEnd);
  }
  if (drop.reveal != HTREEITEM{}) m_tree.EnsureVisible(drop.reveal);
}

void CGroupOrderDlg::OnDrop() {
  m_tree.EndDrag();
  const int selected = SelectedIndex();
  if (m_hDropTarget != HTREEITEM{} && m_hDropTarget != m_tree.GetSelectedItem()) {
    FillTree(m_model.MoveAfter(selected, IndexOf(m_hDropTarget)));
  } else if (m_hDropTarget == HTREEITEM{} && m_bDropAtTop) {
    m_model.MoveBefore(selected, IndexOf(m_tree.GetFirstVisibleItem()));
    FillTree(0);
  }
  releaseMouse();
  ClearDropState();
  m_tree.viewport()->update();
}

void CGroupOrderDlg::ClearDropState() {
  m_hDropTarget = HTREEITEM{};
  m_bDropAtTop = false;
  m_tree.CollapseDropMarker();
}

bool CGroupOrderDlg::OnControlClick(int id) {
  switch (id) {
    case kOk:
      SaveOrder();
      break;
    case kCancel:
    case kClose:
      Finish();
      break;
    case kMoveUp:
      MoveSelectedUp();
      break;
    case kMoveDown:
      MoveSelectedDown();
      break;
    default:
      break;
  }
  return true;
}

bool CGroupOrderDlg::PreTranslateMessage(const InputMessage& msg) {
  // While a group is dragged the dialog holds the mouse; the pointer is mostly over the list
  // or the free area, whose messages come as the non-client ones.
  if (m_tree.IsDragging()) {
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
      OnDragMove(msg.pt);
      return true;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
      OnDrop();
      return true;
    }
  }
  if (RouteInputToControls(msg)) return true;
  DialogKeyActions keys{[this] { Finish(); }, nullptr};
  if (m_tree.hasFocus()) keys.enter = [this] { SaveOrder(); };
  if (TakeDialogKey(msg, keys)) return true;
  return CExDialog::PreTranslateMessage(msg);
}

void CGroupOrderDlg::SaveOrder() {
  if (m_store.OwnRecord().m_nState == 0) {
    PanePrompts::Current().Notify(this, QStringLiteral("您还未登录！"), 0);
    return;
  }
  if (!m_model.Save()) {
    // Nothing was written or sent: the user can try again or abandon the order.
    PanePrompts::Current().Notify(this, QStringLiteral("分组排序保存失败！"), 0);
    return;
  }
  m_bSaved = true;
  Finish();
}

void CGroupOrderDlg::Finish() {
  m_tree.hide();
  m_tree.DeleteAllItems();
  m_records.clear();
  EndDialogEx(2);
}
