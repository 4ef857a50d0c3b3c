/*
 * Turns mouse input on a two-level tree into selection, expanding and a drag of entries onto a
 * top-level row. The base class feeds the handlers in turn: a press sets the selection,
 * OnBeginDrag grabs the mouse, OnMouseMoveAt follows the pointer, and OnLButtonUp undoes the drag
 * state and then sends the drop message. PaintRow draws both the rows on screen and the picture
 * carried under the pointer, so the two look alike.
 */
#include "contactviews/trees/DragTreeCtrl.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

#include "contactviews/trees/ContactViewMessages.h"
#include "contactviews/trees/SingleLineRow.h"

namespace {

// The base tries a drag once per press, so a move that comes sooner than this rules out dragging
// until the next press.
constexpr std::uint32_t kDragThresholdMs = 60;

}  // namespace

CDragTreeCtrl::CDragTreeCtrl(QWidget* parent) : COwnerDrawTree(parent) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  setFont(font);
}

HTREEITEM CDragTreeCtrl::InsertItem(HTREEITEM parent, int image, const QString& text) {
  const HTREEITEM item = InsertTreeItem(parent, CTreeItems::kLast, text, 0);
  SetItemImage(item, image);
  return item;
}

QString CDragTreeCtrl::ItemTip(HTREEITEM item) const {
  // The item data is read as a record pointer, so the owner must store nothing else there and keep
  // the record alive as long as its row.
  const auto* record = ItemDataAs<const AddressBookItem*>(GetItemData(item));
  if (m_nTipMode != 1 || !record || record->m_nKind != 1) return {};
  return QStringLiteral("手机：%1\r\n固定电话：%2").arg(record->m_strMobile, record->m_strTel);
}

void CDragTreeCtrl::PaintRow(QPainter& dc, HTREEITEM item, const QRect& rect, int x0, int state,
                             bool elide) const {
  if (state == 2) {
    dc.fillRect(rect, ColorFromRef(m_clrSelect));
  } else if (state == 1) {
    dc.fillRect(rect, ColorFromRef(m_clrHover));
  } else {
    dc.fillRect(rect, ColorFromRef(m_clrBk));
  }
  dc.setFont(font());
  SingleLineRow row;
  row.row = rect;
  row.x0 = x0;
  row.image = GetItemImage(item);
  row.hasChildren = ItemHasChildren(item);
  row.expanded = IsExpanded(item);
  row.arrowAndIcon = m_bArrowAndIcon;
  row.iconOnlyOffset = 20;
  row.images = &m_images;
  row.text = GetItemText(item);
  row.colour = Qt::black;
  row.elide = elide;
  DrawSingleLineRow(dc, row);
}

void CDragTreeCtrl::DrawRow(QPainter& dc, const RowPaint& row) {
  // The drop highlight borrows the selected look, so the row under a drag stands out without the
  // selection changing.
  const int state = row.item == m_hDropHighlight ? 2 : row.state;
  PaintRow(dc, row.item, row.rect, row.x0, state, m_bOwnTexts);
}

void CDragTreeCtrl::paintEvent(QPaintEvent* event) {
  COwnerDrawTree::paintEvent(event);
  if (!IsDragging() || m_dragImage.isNull()) return;
  QPainter dc(viewport());
  dc.setOpacity(0.6);
  dc.drawImage(m_ptDrag - QPoint(8, 8), m_dragImage);
}

QImage CDragTreeCtrl::CreateDragImage(HTREEITEM item) const {
  QRect rect;
  // Fails for an item without a shown row or while the tree is hidden; the empty image then makes
  // OnBeginDrag give up.
  if (!GetItemRect(item, &rect, false)) return {};
  // The whole text, however narrow the tree.
  const int x0 = TextLeft(Items().Depth(item));
  // With a row 200 wide, text starting at 40 and 300 wide, the image is 40 + 300 + 20 = 360 wide.
  const int width =
      std::max(rect.width(), x0 + fontMetrics().horizontalAdvance(GetItemText(item)) + 20);
  QImage image(width, rect.height(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter dc(&image);
  PaintRow(dc, item, QRect(0, 0, width, rect.height()), x0, 0, false);
  return image;
}

void CDragTreeCtrl::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  ApplyPressSelection(item, modifiers);
  // In a multi-selection tree, Ctrl and Shift presses change just the selection; folding the group
  // as well would move rows while a range is being picked.
  if (!(m_bMultiSelect && (modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) &&
      ItemHasChildren(item)) {
    ToggleExpand(item);
  }
  const bool plain = !m_bMultiSelect || !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier));
  if (plain && m_bClickNotify && m_bNotify) SendToOwner(UM_TREE_CLICK);
}

void CDragTreeCtrl::OnLButtonDblClk(const QPoint& point) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  SelectItem(item);
  if (m_bNotify) SendToOwner(UM_TREE_DBLCLICK);
}

void CDragTreeCtrl::OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  ApplyRightPressSelection(item, modifiers);
}

void CDragTreeCtrl::OnBeginDrag(HTREEITEM item) {
  if (!m_bDragEnabled || item == HTREEITEM{} || GetParentItem(item) == HTREEITEM{}) return;
  if (Tick() - PressTick() < kDragThresholdMs) return;
  m_hDropTarget = HTREEITEM{};
  // An entry that is already selected keeps the whole selection, so several entries can be dragged
  // together.
  if (!IsSelected(item)) SelectOnly(item);
  m_dragImage = CreateDragImage(item);
  // Has to come before the drag flag and the mouse grab, which nothing would undo if the drag were
  // given up later.
  if (m_dragImage.isNull()) return;
  SetDragging(true);
  // The grab brings moves and the release here even outside the widget; OnLButtonUp must release
  // it.
  viewport()->grabMouse();
}

void CDragTreeCtrl::SetDropHighlight(HTREEITEM item) {
  if (item == m_hDropHighlight) return;
  InvalidateItem(m_hDropHighlight);
  m_hDropHighlight = item;
  InvalidateItem(item);
}

void CDragTreeCtrl::OnMouseMoveAt(const QPoint& point) {
  if (!IsDragging()) {
    COwnerDrawTree::OnMouseMoveAt(point);
    return;
  }
  m_ptDrag = point;
  viewport()->update();
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) {
    viewport()->setCursor(Qt::ForbiddenCursor);
    SetDropHighlight(HTREEITEM{});
    return;
  }
  SetDropHighlight(item);
  if (GetParentItem(item) != HTREEITEM{}) {
    viewport()->setCursor(Qt::ForbiddenCursor);
  } else {
    viewport()->setCursor(Qt::ArrowCursor);
    // Keeps the last top-level row passed over, even after the pointer moves on. The drop itself
    // does not use it: OnLButtonUp tests the release point afresh.
    m_hDropTarget = item;
  }
}

void CDragTreeCtrl::OnLButtonUp(const QPoint& point) {
  if (!IsDragging()) return;
  // The drag state is cleared before the owner is told, because SendMessage runs the owner's
  // handler at once and that handler may change the tree.
  SetDragging(false);
  viewport()->releaseMouse();
  viewport()->setCursor(Qt::ArrowCursor);
  m_dragImage = QImage();
  SetDropHighlight(HTREEITEM{});
  viewport()->update();
  const HTREEITEM item = HitTest(point);
  if (item != HTREEITEM{} && GetParentItem(item) == HTREEITEM{} && m_bNotify) {
    SendToOwner(UM_TREE_DROP, static_cast<LPARAM>(item));
  }
}

void CDragTreeCtrl::OnHotChanged(HTREEITEM /*previous*/) {
  if (m_bToolTips) ShowRowTip(HotItem(), ItemTip(HotItem()));
}

void CDragTreeCtrl::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (m_bArrowKeysOff &&
      (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)) {
    return;
  }
  COwnerDrawTree::keyPressEvent(event);
}
