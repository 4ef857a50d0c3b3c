/*
 * Paints and steers a scrolling tree whose rows, texts, heights and expansion live in m_items,
 * while derived classes draw the rows and react to the mouse. A change of shape marks the scroll
 * range dirty and starts a zero-delay timer, so a run of inserts costs one range update and one
 * repaint; code that needs positions sooner calls SyncScrollRange itself. The selection is held
 * twice, as an ordered list and as a set for quick lookup, and SetSelection writes both.
 */
#include "contactviews/trees/OwnerDrawTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

#include "Clock.h"
#include "SkinScrollBar.h"
#include "TextColours.h"
#include "Wnd.h"

namespace {

// How long a press on a selected row waits before the selection shrinks to that row, which leaves
// time for a drag to begin.
constexpr int kReselectMs = 250;

}  // namespace

COwnerDrawTree::COwnerDrawTree(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  // Qt no longer clears the viewport before painting, so paintEvent must fill the whole area
  // itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(m_nItemHeight);
  m_reselect.setSingleShot(true);
  m_reselect.setInterval(kReselectMs);
  connect(&m_reselect, &QTimer::timeout, this, [this] { DeferredReselect(); });
  m_shapeTimer.setSingleShot(true);
  m_shapeTimer.setInterval(0);
  connect(&m_shapeTimer, &QTimer::timeout, this, [this] {
    SyncScrollRange();
    viewport()->update();
  });
  m_items.SetUniformHeight(m_nItemHeight);
  m_tickSource = [] { return GetTickCount(); };
}

COwnerDrawTree::~COwnerDrawTree() = default;

HTREEITEM COwnerDrawTree::InsertTreeItem(HTREEITEM parent, HTREEITEM after, const QString& text,
                                         int height) {
  const HTREEITEM item = m_items.Insert(parent, after, height > 0 ? height : m_nItemHeight);
  if (item == HTREEITEM{}) return item;
  m_items.SetText(item, text);
  ShapeChanged();
  return item;
}

std::vector<HTREEITEM> COwnerDrawTree::AppendTreeItems(HTREEITEM parent, int count, int height) {
  std::vector<HTREEITEM> items =
      m_items.AppendLeaves(parent, count, height > 0 ? height : m_nItemHeight);
  if (!items.empty()) ShapeChanged();
  return items;
}

bool COwnerDrawTree::DeleteItem(HTREEITEM item) {
  if (!m_items.Delete(item)) return false;
  // The sweep looks at each waiting handle, not just the deleted one, because items below it may
  // have been waiting too.
  std::erase_if(m_pendingChildren, [this](HTREEITEM pending) { return !m_items.IsItem(pending); });
  ForgetDeleted();
  ShapeChanged();
  return true;
}

void COwnerDrawTree::DeleteAllItems() {
  m_items.Clear();
  m_pendingChildren.clear();
  ForgetDeleted();
  ShapeChanged();
}

// Drops handles that no longer name an item from the selection, caret, hot row and pressed row. It
// must run after the items are gone, since it asks m_items which ones are left.
void COwnerDrawTree::ForgetDeleted() {
  std::vector<HTREEITEM> kept;
  for (const HTREEITEM item : m_selection) {
    if (m_items.IsItem(item)) kept.push_back(item);
  }
  if (kept.size() != m_selection.size()) SetSelection(std::move(kept));
  if (!m_items.IsItem(m_hCaret)) m_hCaret = HTREEITEM{};
  if (!m_items.IsItem(m_hHot)) m_hHot = HTREEITEM{};
  if (!m_items.IsItem(m_hPressItem)) m_hPressItem = HTREEITEM{};
}

void COwnerDrawTree::ShapeChanged() {
  m_bRangeDirty = true;
  if (!m_shapeTimer.isActive()) m_shapeTimer.start();
}

void COwnerDrawTree::SyncScrollRange() const {
  if (!m_bRangeDirty) return;
  // Cleared before the bar is touched, because setRange can move the bar's value and so call back
  // into this widget.
  m_bRangeDirty = false;
  QScrollBar* bar = verticalScrollBar();
  const int page = viewport()->height();
  const auto total = static_cast<int>(std::min<std::int64_t>(m_items.TotalHeight(), INT32_MAX));
  bar->setPageStep(std::max(1, page));
  // Rows 1000 high in a viewport of 300 give the range 0 to 700; content shorter than the viewport
  // gives 0 to 0.
  bar->setRange(0, std::max(0, total - page));
}

void COwnerDrawTree::Expand(HTREEITEM item, bool expand) {
  // Pending children are built first, so the item already has them when it opens.
  if (expand) BuildChildren(item);
  if (m_items.SetExpanded(item, expand)) ShapeChanged();
}

void COwnerDrawTree::MarkChildrenPending(HTREEITEM item) {
  if (m_items.IsItem(item)) m_pendingChildren.insert(item);
}

void COwnerDrawTree::BuildChildren(HTREEITEM item) {
  // The mark is erased before the builder runs, so a builder that expands the same item does not
  // start a second build.
  if (m_pendingChildren.erase(item) == 0 || !m_buildChildren) return;
  m_buildChildren(item);
  ShapeChanged();
}

void COwnerDrawTree::ToggleExpand(HTREEITEM item) {
  Expand(item, !m_items.IsExpanded(item));
}

void COwnerDrawTree::SetItemText(HTREEITEM item, const QString& text) {
  m_items.SetText(item, text);
  InvalidateItem(item);
}

void COwnerDrawTree::SetItemHeight(int height) {
  if (height <= 0) return;
  m_nItemHeight = height;
  verticalScrollBar()->setSingleStep(height);
  // Without uniform heights the rows that exist keep their own, and the new height serves later
  // inserts.
  if (m_bUniform) m_items.SetUniformHeight(height);
  ShapeChanged();
}

void COwnerDrawTree::SetUniformHeights(bool uniform) {
  m_bUniform = uniform;
  m_items.SetUniformHeight(uniform ? m_nItemHeight : 0);
  ShapeChanged();
}

void COwnerDrawTree::SetItemRowHeight(HTREEITEM item, int height) {
  m_items.SetHeight(item, height);
  ShapeChanged();
}

HTREEITEM COwnerDrawTree::HitTest(const QPoint& point) const {
  SyncScrollRange();
  if (point.x() < 0 || point.x() >= viewport()->width()) return HTREEITEM{};
  // With the bar at 200, a pointer at y 30 looks up content position 230; the sum is 64-bit
  // because content positions can exceed an int.
  const int row =
      m_items.RowAt(static_cast<std::int64_t>(point.y()) + verticalScrollBar()->value());
  return m_items.RowItem(row);
}

bool COwnerDrawTree::GetItemRect(HTREEITEM item, QRect* rect, bool textOnly) const {
  SyncScrollRange();
  const int row = m_items.RowOf(item);
  // The rectangle is left untouched on failure. A row that is merely scrolled out of sight
  // succeeds and gets a position outside the viewport.
  if (row < 0 || !isVisible()) return false;
  const auto top = static_cast<int>(m_items.RowTop(row) - verticalScrollBar()->value());
  const int height = m_items.Height(item);
  if (!textOnly) {
    *rect = QRect(0, top, viewport()->width(), height);
  } else {
    const int x0 = TextLeft(m_items.Depth(item));
    const int width = fontMetrics().horizontalAdvance(m_items.Text(item)) + 6;
    *rect = QRect(x0, top, width, height);
  }
  return true;
}

void COwnerDrawTree::EnsureVisible(HTREEITEM item) {
  // The ancestors are opened first, since an item inside a collapsed branch has no row to scroll
  // to.
  for (HTREEITEM parent = m_items.Parent(item); parent != HTREEITEM{};
       parent = m_items.Parent(parent)) {
    Expand(parent, true);
  }
  // The range is brought up to date now instead of by the timer, because the bar clamps setValue
  // to its range and an old one could stop short of the row.
  m_bRangeDirty = true;
  SyncScrollRange();
  const int row = m_items.RowOf(item);
  if (row < 0) return;
  QScrollBar* bar = verticalScrollBar();
  const std::int64_t top = m_items.RowTop(row);
  const std::int64_t bottom = top + m_items.Height(item);
  // Scrolls no further than needed: a row from 500 to 520 in a viewport of 300 with the bar at 0
  // sets the bar to 220.
  if (top < bar->value()) {
    bar->setValue(static_cast<int>(top));
  } else if (bottom > bar->value() + viewport()->height()) {
    bar->setValue(static_cast<int>(bottom - viewport()->height()));
  }
}

void COwnerDrawTree::InvalidateItem(HTREEITEM item) {
  if (m_bRangeDirty) return;  // the whole view is repainted anyway
  const int row = m_items.RowOf(item);
  if (row < 0) return;
  const auto top = m_items.RowTop(row) - verticalScrollBar()->value();
  if (top >= viewport()->height() || top + m_items.Height(item) <= 0) return;
  viewport()->update(0, static_cast<int>(top), viewport()->width(), m_items.Height(item));
}

HTREEITEM COwnerDrawTree::GetFirstVisibleItem() const {
  SyncScrollRange();
  return m_items.RowItem(m_items.RowAt(verticalScrollBar()->value()));
}

std::vector<HTREEITEM> COwnerDrawTree::CollectShownItems() const {
  std::vector<HTREEITEM> out;
  const int rows = m_items.RowCount();
  out.reserve(static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row)
    out.push_back(m_items.RowItem(row));
  return out;
}

bool COwnerDrawTree::IsSelected(HTREEITEM item) const {
  return m_selected.count(item) != 0;
}

void COwnerDrawTree::SetSelection(std::vector<HTREEITEM> items) {
  // The old rows are repainted as well as the new ones, so those that drop out lose their
  // highlight.
  for (const HTREEITEM item : m_selection)
    InvalidateItem(item);
  m_selection = std::move(items);
  m_selected = std::unordered_set<HTREEITEM>(m_selection.begin(), m_selection.end());
  for (const HTREEITEM item : m_selection)
    InvalidateItem(item);
}

void COwnerDrawTree::SelectOnly(HTREEITEM item) {
  SetSelection(item == HTREEITEM{} ? std::vector<HTREEITEM>{} : std::vector<HTREEITEM>{item});
}

void COwnerDrawTree::RemoveFromSelection(HTREEITEM item) {
  std::vector<HTREEITEM> kept = m_selection;
  kept.erase(std::remove(kept.begin(), kept.end(), item), kept.end());
  SetSelection(std::move(kept));
}

void COwnerDrawTree::SelectItem(HTREEITEM item) {
  // No item is allowed and clears both caret and selection; a handle that is no longer an item
  // changes nothing.
  if (item != HTREEITEM{} && !m_items.IsItem(item)) return;
  const HTREEITEM old = m_hCaret;
  m_hCaret = item;
  SelectOnly(item);
  InvalidateItem(old);
  if (item != HTREEITEM{}) EnsureVisible(item);
}

// Returns the old caret, which ApplyPressSelection needs as the fixed end of a Shift range.
HTREEITEM COwnerDrawTree::MoveCaret(HTREEITEM item) {
  const HTREEITEM previous = m_hCaret;
  m_hCaret = item;
  InvalidateItem(previous);
  InvalidateItem(item);
  return previous;
}

void COwnerDrawTree::AddToSelection(HTREEITEM item) {
  if (IsSelected(item)) return;
  std::vector<HTREEITEM> grown = m_selection;
  grown.push_back(item);
  SetSelection(std::move(grown));
}

// Returns true when the press hit a selected row and the selection is left to the timer, so that a
// drag can still take all the selected rows.
bool COwnerDrawTree::ApplyPressSelection(HTREEITEM item, Qt::KeyboardModifiers modifiers) {
  const HTREEITEM previous = MoveCaret(item);
  if (!m_bMultiSelect) {
    SelectOnly(item);
    return false;
  }
  if (modifiers & Qt::ControlModifier) {
    if (IsSelected(item)) {
      RemoveFromSelection(item);
    } else {
      AddToSelection(item);
    }
    return false;
  }
  if (modifiers & Qt::ShiftModifier) {
    // The range runs from the old caret to the pressed row in either direction: caret on row 2 and
    // Shift on row 5 select 2 to 5. The caret has moved by now, so row 5 is where the next range
    // starts.
    if (item == previous) return false;
    const int from = m_items.RowOf(previous);
    const int to = m_items.RowOf(item);
    // Both ends need a shown row; with no caret, or one in a collapsed branch, the selection stays
    // as it was.
    if (from < 0 || to < 0) return false;
    std::vector<HTREEITEM> range;
    for (int row = std::min(from, to); row <= std::max(from, to); ++row) {
      range.push_back(m_items.RowItem(row));
    }
    SetSelection(std::move(range));
    return false;
  }
  if (m_bDragEnabled && IsSelected(item)) {
    m_reselect.start();
    return true;
  }
  SelectOnly(item);
  return false;
}

void COwnerDrawTree::DeferredReselect() {
  // A drag under way keeps its whole selection, and the caret may have been deleted while the
  // timer ran.
  if (m_bDragging || m_hCaret == HTREEITEM{}) return;
  SelectOnly(m_hCaret);
}

// A right press on a selected row keeps the selection, so a menu can act on several rows. Ctrl
// adds a row here but does not take one out, unlike the left button.
void COwnerDrawTree::ApplyRightPressSelection(HTREEITEM item, Qt::KeyboardModifiers modifiers) {
  MoveCaret(item);
  if (!m_bMultiSelect) {
    SelectOnly(item);
  } else if (modifiers & Qt::ControlModifier) {
    AddToSelection(item);
  } else if (!IsSelected(item)) {
    SelectOnly(item);
  }
}

void COwnerDrawTree::SetItemUnread(HTREEITEM item, bool unread) {
  m_items.SetUnread(item, unread);
  for (HTREEITEM shown = item; shown != HTREEITEM{}; shown = m_items.Parent(shown)) {
    InvalidateItem(shown);
  }
}

void COwnerDrawTree::ShowRowTip(HTREEITEM item, const QString& tip) {
  QRect row;
  if (tip.isEmpty() || !GetItemRect(item, &row, false)) {
    QToolTip::hideText();
    return;
  }
  // Given the row's rectangle, Qt hides the tip once the pointer leaves that row.
  QToolTip::showText(viewport()->mapToGlobal(row.bottomLeft()), tip, viewport(), row);
}

void COwnerDrawTree::SetSkinScrollBar(const QImage* picture) {
  auto* bar = new CSkinScrollBar(Qt::Vertical);
  bar->SetSkinBitmap(picture);
  // Qt deletes the former bar, takes ownership of this one and carries the range and steps over,
  // so pointers to the old bar must not be kept.
  setVerticalScrollBar(bar);
  m_bRangeDirty = true;
  ShapeChanged();
}

void COwnerDrawTree::SetOwner(CWnd* owner) {
  m_hOwner = owner ? owner->GetSafeHwnd() : HWND{};
}

HWND COwnerDrawTree::OwnerHandle() const {
  return m_hOwner;
}

// Returns 0 without an owner. The call is synchronous, so the owner may have deleted rows by the
// time it returns; check handles before using them again.
LRESULT COwnerDrawTree::SendToOwner(UINT message, LPARAM lParam) {
  if (m_hOwner == HWND{}) return 0;
  return ::SendMessage(m_hOwner, message, reinterpret_cast<WPARAM>(this), lParam);
}

std::uint32_t COwnerDrawTree::Tick() const {
  return m_tickSource();
}

void COwnerDrawTree::SetHotItem(HTREEITEM item) {
  if (item == m_hHot) return;
  const HTREEITEM previous = m_hHot;
  m_hHot = item;
  if (m_bHotTrack) {
    InvalidateItem(previous);
    InvalidateItem(item);
  }
  // Called even when hot tracking is off, so row tips work without a highlight.
  OnHotChanged(previous);
}

int COwnerDrawTree::RowState(HTREEITEM item) const {
  // With multi-selection the selected set decides, otherwise the caret alone; being selected
  // outranks being hot.
  if (m_bMultiSelect ? IsSelected(item) : item == m_hCaret) return 2;
  if (m_bHotTrack && item == m_hHot) return 1;
  return 0;
}

void COwnerDrawTree::DrawBackground(QPainter& dc, const QRect& client) {
  dc.fillRect(client, ColorFromRef(m_clrBk));
}

void COwnerDrawTree::paintEvent(QPaintEvent* /*event*/) {
  SyncScrollRange();
  QPainter dc(viewport());
  const QRect client = viewport()->rect();
  DrawBackground(dc, client);
  if (GetCount() == 0 && !m_strEmptyText.isEmpty()) {
    dc.setFont(font());
    dc.setPen(ColorFromRef(kSecondaryTextColor));
    dc.drawText(client.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, m_strEmptyText);
    return;
  }
  const int scroll = verticalScrollBar()->value();
  const QFontMetrics metrics = fontMetrics();
  // Starts at the row under the top edge and stops at the first one below the viewport, so the
  // number of rows drawn depends on the view's height, not on the tree's size.
  for (int row = std::max(0, m_items.RowAt(scroll)); row < m_items.RowCount(); ++row) {
    const auto top = static_cast<int>(m_items.RowTop(row) - scroll);
    if (top >= client.height()) break;
    const HTREEITEM item = m_items.RowItem(row);
    const int x0 = TextLeft(m_items.Depth(item));
    const int textRight = x0 + metrics.horizontalAdvance(m_items.Text(item)) + 6;
    DrawRow(dc, {item, row, QRect(0, top, client.width(), m_items.Height(item)), x0, textRight,
                 RowState(item)});
  }
}

void COwnerDrawTree::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  m_bRangeDirty = true;
  SyncScrollRange();
}

void COwnerDrawTree::scrollContentsBy(int /*dx*/, int /*dy*/) {
  // Rows are placed from the bar's value, so scrolling needs just a repaint.
  viewport()->update();
}

void COwnerDrawTree::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    m_hPressItem = HitTest(point);
    m_ptPress = point;
    // A press on empty space counts as a drag already tried, so moving from there does not start
    // one.
    m_bDragTried = m_hPressItem == HTREEITEM{};
    m_dwPressTick = Tick();
    OnLButtonDown(point, event->modifiers());
  } else if (event->button() == Qt::RightButton) {
    OnRButtonDown(point, event->modifiers());
  }
}

void COwnerDrawTree::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_bDragTried = true;
    OnLButtonUp(event->position().toPoint());
  }
}

void COwnerDrawTree::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this in place of the second press, so the pressed item and tick stay those of the
  // first, and the release in between has already ruled out a drag.
  if (event->button() == Qt::LeftButton) OnLButtonDblClk(event->position().toPoint());
}

void COwnerDrawTree::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (!m_bDragTried && (event->buttons() & Qt::LeftButton) &&
      (point - m_ptPress).manhattanLength() >= QApplication::startDragDistance()) {
    // Set before the call, so each press gets one attempt even if OnBeginDrag declines. The same
    // move then goes on to OnMouseMoveAt, which places a new drag at once.
    m_bDragTried = true;
    OnBeginDrag(m_hPressItem);
  }
  OnMouseMoveAt(point);
}

void COwnerDrawTree::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  if (!m_bDragging) SetHotItem(HTREEITEM{});
}

void COwnerDrawTree::keyPressEvent(QKeyEvent* event) {
  const int row = m_items.RowOf(m_hCaret);
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int step = event->key() == Qt::Key_Up ? -1 : 1;
      // With no caret row the first arrow press picks row 0; in an empty tree that yields no item,
      // which the check below catches. The ends do not wrap.
      const int next = row < 0 ? 0 : std::clamp(row + step, 0, m_items.RowCount() - 1);
      const HTREEITEM item = m_items.RowItem(next);
      if (item != HTREEITEM{}) SelectItem(item);
      break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (ItemHasChildren(m_hCaret)) Expand(m_hCaret, event->key() == Qt::Key_Right);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

// Hooks for derived classes. The base selects nothing on a press; by itself it just tracks the hot
// row and handles the arrow keys.
void COwnerDrawTree::OnLButtonDown(const QPoint&, Qt::KeyboardModifiers) {}
void COwnerDrawTree::OnLButtonUp(const QPoint&) {}
void COwnerDrawTree::OnLButtonDblClk(const QPoint&) {}
void COwnerDrawTree::OnRButtonDown(const QPoint&, Qt::KeyboardModifiers) {}
void COwnerDrawTree::OnMouseMoveAt(const QPoint& point) {
  SetHotItem(HitTest(point));
}
void COwnerDrawTree::OnBeginDrag(HTREEITEM) {}
void COwnerDrawTree::OnHotChanged(HTREEITEM) {}
