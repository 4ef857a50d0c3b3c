/*
 * Runs a dialog around a list whose entries are moved by buttons or by dragging, leaving the data
 * itself to the derived class. Each move goes through MoveEntry, which changes the derived class's
 * order, and then Refill, which puts the entries into the list again and restores the selection by
 * index. During a drag, OnDragMove records the prospective place in m_hDropTarget and
 * m_bDropAtTop, and OnDrop acts on that record and clears it. Nothing is stored until SaveOrder is
 * called.
 */
#include "contactviews/dialogs/OrderListDlg.h"

#include <QPainter>
#include <QScrollBar>

#include "Colorref.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "FormFaces.h"
#include "SkinFiles.h"
#include "TextColours.h"
#include "contactviews/trees/ElementFaces.h"
#include "contactviews/trees/OrderDrop.h"

namespace {

constexpr int kListLeft = 22;
constexpr int kListTop = 52;

}  // namespace

COrderListDlg::COrderListDlg(QWidget* parent, QString title, COwnerDrawTree& list)
    : CExDialog(parent), m_title(std::move(title)), m_list(list) {}

bool COrderListDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setWindowTitle(m_title);
  setFixedSize(kWidth, kHeight);
  CreateControls();
  m_list.m_clrBk = RGB(255, 255, 255);
  m_list.m_bDragEnabled = true;
  m_list.m_bHotTrack = false;
  m_list.SetOwner(this);
  // PrepareList has to precede Refill, because it reads the entries that FillList puts into the
  // list.
  PrepareList();
  LoadSkin();
  // This gives 304 x 220, so the list ends at x 326, just left of the move buttons, which start at
  // 335.
  m_list.setGeometry(kListLeft, kListTop, kWidth - 116, kHeight - 120);
  m_elements[kMoveUp].m_bEnabled = m_elements[kMoveDown].m_bEnabled = false;
  Refill(-1);
  ClearDrop();
  m_list.show();
  m_list.setFocus();
  // Set last, so that a derived class can use IsInited to tell the first fill and selection from
  // later ones.
  m_bInited = true;
  return true;
}

void COrderListDlg::CreateControls() {
  const int w = kWidth;
  const int h = kHeight;
  const ElementFace faces[] = {
      {kOk, CExControl::kPushButton, u"确定", QRect(w - 178, h - 42, 74, 27)},
      {kCancel, CExControl::kPushButton, u"取消", QRect(w - 94, h - 42, 74, 27)},
      {kClose, CExControl::kPushButton, u"", QRect(w - 40, 0, 40, 40)},
      {kMoveUp, CExControl::kPushButton, u"上移", QRect(w - 85, 50, 60, 26)},
      {kMoveDown, CExControl::kPushButton, u"下移", QRect(w - 85, 81, 60, 26)},
      {kTitle, CExControl::kLabel, u"", QRect(20, 15, w - 60, 15)},
  };
  AddElementFaces(*this, m_elements, faces);
  // The face table leaves the title blank because its text comes from the derived class at run
  // time.
  m_elements[kTitle].m_strText = m_title;
  m_elements[kTitle].SetFont(12, 400, false, QStringLiteral("宋体"));
  AddTabStopWindow(&m_list);
  for (Element id : {kMoveUp, kMoveDown, kOk, kCancel})
    AddTabStopControl(&m_elements[id]);
  BuildTabOrder();
}

void COrderListDlg::LoadSkin() {
  m_pFormImage = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPrimaryButtonImage(m_elements[kOk], buttons);
  SetPushButtonImage(m_elements[kCancel], buttons);
  const QImage* moveButtons = LoadSkinImage(QStringLiteral("head_btn2.png"));
  for (Element id : {kMoveUp, kMoveDown}) {
    SetPushButtonImage(m_elements[id], moveButtons);
    m_elements[id].m_clrText = m_elements[id].m_clrHover = kSecondaryTextColor;
  }
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  update();
}

void COrderListDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_pFormImage, true);
  DrawWindowBorder(&m_list, dc, 1, 1, 1, 1, g_skinColors.qcolor[8], RGB(255, 255, 255));
  DrawControls(dc);
}

// Entries are root items, that is, children of the null handle. The callers test for a null item,
// which lets them ask for a place past either end.
HTREEITEM COrderListDlg::ItemAt(int index) const {
  return m_list.Items().ChildAt(HTREEITEM{}, index);
}

// Maps no item to -1, the value that SelectedIndex and DropTargetIndex report for none.
int COrderListDlg::IndexOf(HTREEITEM item) const {
  return item == HTREEITEM{} ? -1 : m_list.Items().SiblingIndex(item);
}

int COrderListDlg::SelectedIndex() const {
  return IndexOf(m_list.GetSelectedItem());
}

int COrderListDlg::DropTargetIndex() const {
  return IndexOf(m_hDropTarget);
}

void COrderListDlg::SelectIndex(int index) {
  const HTREEITEM item = ItemAt(index);
  if (item != HTREEITEM{}) m_list.SelectItem(item);
  UpdateMoveButtons();
}

void COrderListDlg::Refill(int selected) {
  FillList();
  if (selected >= 0) {
    // SelectIndex updates the move buttons itself, so the other branch has to do it separately.
    SelectIndex(selected);
  } else {
    UpdateMoveButtons();
  }
  m_list.viewport()->update();
}

void COrderListDlg::UpdateMoveButtons() {
  const int index = SelectedIndex();
  const int count = m_list.Items().ChildCount(HTREEITEM{});
  // With three entries, index 0 allows only down, 1 allows both and 2 allows only up; -1, for no
  // selection, allows neither.
  const bool up = index > 0;
  const bool down = index >= 0 && index + 1 < count;
  for (auto [id, enabled] : {std::pair{kMoveUp, up}, std::pair{kMoveDown, down}}) {
    CExControl& button = m_elements[id];
    // An unchanged button is skipped, so it is not repainted on every selection change.
    if (button.m_bEnabled == enabled) continue;
    button.m_bEnabled = enabled;
    button.Invalidate();
  }
}

void COrderListDlg::MoveSelected(int step) {
  const int index = SelectedIndex();
  const int count = m_list.Items().ChildCount(HTREEITEM{});
  if (index < 0 || index + step < 0 || index + step >= count) return;
  // Going down means after the next entry, going up means before the previous one. From index 1,
  // step 1 gives target 2 with after true, and step -1 gives target 0 with after false.
  const int moved = MoveEntry(index, index + step, step > 0);
  Refill(moved);
  // The entry it passed stays in view; the last place shows the end of the list.
  const HTREEITEM passed = ItemAt(moved + step);
  // The row at moved + step lies beyond the new place: moving entry 1 to 2 in a list of five
  // reveals 3. Past the last entry there is no such row, so the scroll bar goes to its maximum
  // instead.
  if (passed != HTREEITEM{}) {
    m_list.EnsureVisible(passed);
  } else if (step > 0) {
    m_list.verticalScrollBar()->setValue(m_list.verticalScrollBar()->maximum());
  }
  // Undoes any sideways scrolling that bringing a row into view may have caused.
  m_list.horizontalScrollBar()->setValue(0);
}

void COrderListDlg::OnDragMove(const QPoint& screenPoint) {
  // The dragged entry is the selected one, so the selection must not change while the drag runs.
  const HTREEITEM dragged = m_list.GetSelectedItem();
  QRect draggedRow;
  m_list.GetItemRect(dragged, &draggedRow, false);
  QPoint point = m_list.viewport()->mapFromGlobal(screenPoint);
  // Raising the point by half a row moves the switch between targets to the middle of a row. With
  // 20-pixel rows, y 35 becomes 25 and stays in the second row, while y 25 becomes 15 and falls in
  // the first.
  point.ry() -= draggedRow.height() / 2;
  const OrderDrop drop = FindOrderDrop(m_list, point, dragged, m_hDropTarget);
  // Leaves the last target and its line in place, so releasing the button out here still drops at
  // the place last shown.
  if (drop.where == OrderDrop::Where::Outside) return;
  m_hDropTarget = drop.target;
  m_bDropAtTop = drop.where == OrderDrop::Where::AboveFirst;
  // Over the dragged row itself there is nothing to move, so the line is hidden.
  if (drop.where == OrderDrop::Where::OnDragged) {
    ShowDropLine({}, {});
    m_list.horizontalScrollBar()->setValue(0);
  } else if (drop.lineStart != drop.lineEnd) {
    ShowDropLine(drop.lineStart, drop.lineEnd);
  }
  if (drop.reveal != HTREEITEM{}) m_list.EnsureVisible(drop.reveal);
}

void COrderListDlg::OnDrop() {
  m_list.EndDrag();
  const int selected = SelectedIndex();
  // A target other than the dragged entry takes it directly after itself. A null target counts
  // only together with m_bDropAtTop; in the remaining cases the order stays as it is.
  if (m_hDropTarget != HTREEITEM{} && m_hDropTarget != m_list.GetSelectedItem()) {
    Refill(MoveEntry(selected, IndexOf(m_hDropTarget), true));
  } else if (m_hDropTarget == HTREEITEM{} && m_bDropAtTop) {
    MoveEntry(selected, IndexOf(m_list.GetFirstVisibleItem()), false);
    Refill(0);
  }
  // Gives back the mouse that this window has held since the list started the drag.
  releaseMouse();
  ClearDrop();
  m_list.viewport()->update();
}

// Equal points tell ShowDropLine to draw none, so the line disappears together with the recorded
// target.
void COrderListDlg::ClearDrop() {
  m_hDropTarget = HTREEITEM{};
  m_bDropAtTop = false;
  ShowDropLine({}, {});
}

bool COrderListDlg::OnControlClick(int id) {
  switch (id) {
    case kOk:
      // The result is not used here, so ending the dialog after a successful save is up to the
      // override.
      SaveOrder();
      break;
    case kCancel:
    case kClose:
      CloseWindow();
      break;
    case kMoveUp:
      MoveSelected(-1);
      break;
    case kMoveDown:
      MoveSelected(1);
      break;
    default:
      break;
  }
  return true;
}

bool COrderListDlg::PreTranslateMessage(const InputMessage& msg) {
  // While an entry is dragged the window holds the mouse; the pointer is mostly over the list
  // or the free area, whose messages come as the non-client ones.
  if (m_list.IsDragging()) {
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
  DialogKeyActions keys{[this] { CloseWindow(); }, nullptr};
  // Enter saves only from the list; with the focus on a button, such as the cancel button, this
  // action stays unset.
  if (m_list.hasFocus()) keys.enter = [this] { SaveOrder(); };
  if (TakeDialogKey(msg, keys)) return true;
  return CExDialog::PreTranslateMessage(msg);
}
