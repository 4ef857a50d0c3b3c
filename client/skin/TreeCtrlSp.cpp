/*
 * Keeps a tree of text items and flattens its expanded part into a list of shown rows, from which
 * painting, hit testing and scrolling work. Insertions, deletions and expansion changes edit the
 * nodes first and then rebuild that list, which also renews the scroll range and asks for a
 * repaint. A change of shape must end in that rebuild, because the row code looks listed handles
 * up in the node map and throws on a missing one. The scroll bar counts rows, not pixels. The hot
 * item and the selected item are separate states: the mouse moves the hot one alone, keyboard
 * steps move both.
 */
#include "TreeCtrlSp.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "TreeRowRules.h"

namespace {

constexpr int kIndent = 19;     // per level of depth
constexpr int kTextLeft = 4;    // text start of a root row
constexpr int kTextMargin = 4;  // text rectangle beyond the text's width

}  // namespace

CTreeCtrlSp::CTreeCtrlSp(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setMouseTracking(true);
  // Qt then does not clear the background before a paint, which works because paintEvent covers
  // the whole viewport.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(1);
}

CTreeCtrlSp::~CTreeCtrlSp() = default;

const CTreeCtrlSp::Node* CTreeCtrlSp::Find(HTREEITEM item) const {
  const auto found = m_nodes.find(item);
  return found == m_nodes.end() ? nullptr : &found->second;
}

HTREEITEM CTreeCtrlSp::InsertItem(const QString& text, HTREEITEM parent) {
  const auto parentNode = m_nodes.find(parent);
  // Handle 0 is never in the map, so a root item also finds no parent node; only a nonzero unknown
  // parent is refused.
  if (parent != HTREEITEM{} && parentNode == m_nodes.end()) return HTREEITEM{};
  // Handles count up from 1 and are not reused, even after DeleteAllItems, so an old handle cannot
  // come to name a newer item.
  const auto item = static_cast<HTREEITEM>(++m_nLastHandle);
  Node node;
  node.text = text;
  node.parent = parent;
  if (parentNode != m_nodes.end()) {
    node.depth = parentNode->second.depth + 1;
    parentNode->second.children.push_back(item);
  } else {
    m_roots.push_back(item);
  }
  m_nodes.emplace(item, std::move(node));
  RebuildRows();
  return item;
}

// Erases the subtree from the bottom up and clears the selection and hot item when they lie in it.
// It leaves the parent's child list and the shown rows alone; DeleteItem unlinks the item before
// this and rebuilds the rows after it.
void CTreeCtrlSp::RemoveNode(HTREEITEM item) {
  const auto found = m_nodes.find(item);
  if (found == m_nodes.end()) return;
  // Erasing descendants from a std::map leaves this node's iterator valid; the node itself goes
  // last because its child list is being walked.
  for (HTREEITEM child : found->second.children)
    RemoveNode(child);
  m_mapText.erase(item);
  if (m_hSelected == item) m_hSelected = HTREEITEM{};
  if (m_hHotItem == item) {
    m_hHotItem = HTREEITEM{};
    m_bGlyphHot = false;
  }
  m_nodes.erase(found);
}

bool CTreeCtrlSp::DeleteItem(HTREEITEM item) {
  const Node* node = Find(item);
  if (!node) return false;
  std::vector<HTREEITEM>& siblings =
      node->parent == HTREEITEM{} ? m_roots : m_nodes.at(node->parent).children;
  // Unlinked before RemoveNode, which erases the node that told where the siblings are.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
  RemoveNode(item);
  RebuildRows();
  return true;
}

void CTreeCtrlSp::DeleteAllItems() {
  m_nodes.clear();
  m_roots.clear();
  m_mapText.clear();
  m_hSelected = m_hHotItem = HTREEITEM{};
  m_bGlyphHot = false;
  RebuildRows();
}

QString CTreeCtrlSp::GetItemText(HTREEITEM item) const {
  const Node* node = Find(item);
  return node ? node->text : QString();
}

HTREEITEM CTreeCtrlSp::GetRootItem() const {
  return m_roots.empty() ? HTREEITEM{} : m_roots.front();
}

HTREEITEM CTreeCtrlSp::GetChildItem(HTREEITEM item) const {
  const Node* node = Find(item);
  return node && !node->children.empty() ? node->children.front() : HTREEITEM{};
}

HTREEITEM CTreeCtrlSp::GetNextSiblingItem(HTREEITEM item) const {
  const Node* node = Find(item);
  if (!node) return HTREEITEM{};
  const std::vector<HTREEITEM>& siblings =
      node->parent == HTREEITEM{} ? m_roots : m_nodes.at(node->parent).children;
  const auto at = std::find(siblings.begin(), siblings.end(), item);
  return at == siblings.end() || std::next(at) == siblings.end() ? HTREEITEM{} : *std::next(at);
}

HTREEITEM CTreeCtrlSp::GetParentItem(HTREEITEM item) const {
  const Node* node = Find(item);
  return node ? node->parent : HTREEITEM{};
}

void CTreeCtrlSp::Expand(HTREEITEM item, bool expand) {
  const auto found = m_nodes.find(item);
  if (found == m_nodes.end() || found->second.expanded == expand) return;
  found->second.expanded = expand;
  RebuildRows();
}

// Walks the tree depth first with a stack, pushing siblings in reverse so that the first comes off
// first. With roots A and B, and A expanded over C and D, the stack B, A yields A, then holds B,
// D, C, and the rows become A, C, D, B.
void CTreeCtrlSp::RebuildRows() {
  m_rows.clear();
  std::vector<HTREEITEM> pending(m_roots.rbegin(), m_roots.rend());
  while (!pending.empty()) {
    const HTREEITEM item = pending.back();
    pending.pop_back();
    m_rows.push_back(item);
    const Node& node = m_nodes.at(item);
    if (node.expanded) pending.insert(pending.end(), node.children.rbegin(), node.children.rend());
  }
  UpdateScrollRange();
  viewport()->update();
}

void CTreeCtrlSp::UpdateScrollRange() {
  // A partly visible row is not counted, so the last row can be scrolled fully into view: a height
  // of 110 with 20-pixel rows gives a page of 5, and 12 rows give the range 0 to 7.
  const int perPage = std::max(1, viewport()->height() / std::max(1, m_nItemHeight));
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(perPage);
  bar->setRange(0, std::max(0, static_cast<int>(m_rows.size()) - perPage));
}

int CTreeCtrlSp::FirstVisibleRow() const {
  return verticalScrollBar()->value();
}

// Gives -1 for unknown items and for items under a collapsed parent, which have no row.
int CTreeCtrlSp::RowOf(HTREEITEM item) const {
  const auto at = std::find(m_rows.begin(), m_rows.end(), item);
  return at == m_rows.end() ? -1 : static_cast<int>(at - m_rows.begin());
}

// Rows above the first visible one get a negative top; InvalidateItem relies on this.
QRect CTreeCtrlSp::RowRect(int row) const {
  return QRect(0, (row - FirstVisibleRow()) * m_nItemHeight, viewport()->width(), m_nItemHeight);
}

// The row must be a valid index of the shown rows. An item at depth 2 starts at 4 + 2 * 19 = 42.
QRect CTreeCtrlSp::TextRect(int row) const {
  const QRect full = RowRect(row);
  const HTREEITEM item = m_rows[static_cast<std::size_t>(row)];
  const int left = kTextLeft + m_nodes.at(item).depth * kIndent;
  // Measures the item's own text, which is "1" in text-map mode, so PaintRow sets the right edge
  // itself there.
  const int width = fontMetrics().horizontalAdvance(GetItemText(item)) + kTextMargin;
  return QRect(left, full.y(), width, full.height());
}

void CTreeCtrlSp::SelectItem(HTREEITEM item) {
  if (item != HTREEITEM{} && !Find(item)) return;
  if (m_hSelected == item) return;
  InvalidateItem(m_hSelected);
  m_hSelected = item;
  // Scrolling comes before the second invalidation, since the row's rectangle depends on the
  // scroll position.
  EnsureVisible(item);
  InvalidateItem(item);
}

HTREEITEM CTreeCtrlSp::HitTest(const QPoint& pt) const {
  if (pt.y() < 0 || !viewport()->rect().contains(pt)) return HTREEITEM{};
  // With first visible row 3 and 20-pixel rows, y = 45 gives 3 + 2 = row 5.
  const std::size_t row = static_cast<std::size_t>(FirstVisibleRow() + pt.y() / m_nItemHeight);
  return row < m_rows.size() ? m_rows[row] : HTREEITEM{};
}

bool CTreeCtrlSp::GetItemRect(HTREEITEM item, QRect* rect, bool textOnly) const {
  const int row = RowOf(item);
  // A row scrolled out of view still succeeds, with a rectangle outside the viewport.
  if (row < 0 || !rect) return false;
  *rect = textOnly ? TextRect(row) : RowRect(row);
  return true;
}

void CTreeCtrlSp::SetItemHeight(int height) {
  // At least 1, because HitTest divides by the height.
  m_nItemHeight = std::max(1, height);
  UpdateScrollRange();
  viewport()->update();
}

void CTreeCtrlSp::SetBkColor(COLORREF color) {
  m_clrBk = color;
  viewport()->update();
}

// Scrolls no further than needed: with a page of 5 and first row 2, row 9 sets the first row to 5,
// so rows 5 to 9 show. It does not expand collapsed parents.
void CTreeCtrlSp::EnsureVisible(HTREEITEM item) {
  const int row = RowOf(item);
  if (row < 0) return;
  QScrollBar* bar = verticalScrollBar();
  if (row < bar->value()) {
    bar->setValue(row);
  } else if (row >= bar->value() + bar->pageStep()) {
    bar->setValue(row - bar->pageStep() + 1);
  }
}

void CTreeCtrlSp::InvalidateItem(HTREEITEM item) {
  QRect row;
  if (item == HTREEITEM{} || !GetItemRect(item, &row, false)) return;
  if (row.top() < 0 || row.left() < 0) return;
  viewport()->update(row);
}

HTREEITEM CTreeCtrlSp::InsertTextItem(const QString& text) {
  const HTREEITEM item = InsertItem(m_bTextMap ? QStringLiteral("1") : text);
  // Filling the map after the insertion is early enough, as the repaint requested there is only
  // scheduled.
  if (m_bTextMap) m_mapText[item] = text;
  return item;
}

QString CTreeCtrlSp::GetItemTextEx(HTREEITEM item) const {
  if (m_bTextMap) {
    const auto mapped = m_mapText.find(item);
    if (mapped != m_mapText.end()) return mapped->second;
  }
  return GetItemText(item);
}

void CTreeCtrlSp::DeleteItemData(HTREEITEM item) {
  if (m_bTextMap) m_mapText.erase(item);
  DeleteItem(item);
}

// Includes items under collapsed parents, and the order differs from the screen: roots A and B
// with C under A give A, B, C, while the expanded rows read A, C, B.
void CTreeCtrlSp::CollectAllItems(const CTreeItemWalk& tree, std::vector<HTREEITEM>& out) {
  const std::vector<HTREEITEM> roots = SiblingItems(tree, tree.GetRootItem());
  out.insert(out.end(), roots.begin(), roots.end());
  for (HTREEITEM root : roots) {
    const std::vector<HTREEITEM> below = CollectTreeItems(tree, root);
    out.insert(out.end(), below.begin(), below.end());
  }
}

// Steps over all items, not just shown rows, so the new hot item may lie under a collapsed parent;
// it is then selected without being scrolled to or painted.
void CTreeCtrlSp::StepHot(bool forward) {
  std::vector<HTREEITEM> items;
  CollectAllItems(*this, items);
  if (items.empty()) return;
  const HTREEITEM next = StepHotItem(items, m_hHotItem, forward);
  SetHotItem(next);
  SelectItem(next);
}

void CTreeCtrlSp::SelectNextItem() {
  StepHot(true);
}

void CTreeCtrlSp::SelectPrevItem() {
  StepHot(false);
}

void CTreeCtrlSp::SetHotItem(HTREEITEM item) {
  // Mouse moves within one row stop here and cause no repaint.
  if (item == m_hHotItem) return;
  InvalidateItem(m_hHotItem);
  m_hHotItem = item;
  InvalidateItem(item);
}

void CTreeCtrlSp::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  // The hot row must be settled first, because the glyph test below uses its rectangle.
  SetHotItem(HitTest(pt));
  if (m_nMode == 1) {
    QRect row;
    const bool hot = m_hHotItem != HTREEITEM{} && GetItemRect(m_hHotItem, &row, false) &&
                     DeleteGlyphHitZone(row).contains(pt);
    if (hot != m_bGlyphHot) {
      m_bGlyphHot = hot;
      InvalidateItem(m_hHotItem);
    }
  }
}

void CTreeCtrlSp::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pt = event->position().toPoint();
  const HTREEITEM item = HitTest(pt);
  if (item != HTREEITEM{}) SelectItem(item);
  if (m_nMode == 1) {
    QRect row;
    // Worked out again on the press, as no mouse move need have come before it.
    m_bGlyphHot = item != HTREEITEM{} && GetItemRect(item, &row, false) &&
                  DeleteGlyphHitZone(row).contains(pt);
  }
  // Also set for a press below the last row, so a click on empty space reaches m_onClick too.
  m_bPressed = true;
}

void CTreeCtrlSp::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_bPressed) return;
  m_bPressed = false;
  // A release outside the viewport cancels the click. The callback comes last, with the pressed
  // flag already cleared, so nothing read before it is used afterwards.
  if (viewport()->rect().contains(event->position().toPoint()) && m_onClick) m_onClick();
}

// Qt sends this in place of the second press. m_bPressed stays false, so the second release does
// not call m_onClick and a double click reports one click.
void CTreeCtrlSp::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const HTREEITEM item = HitTest(event->position().toPoint());
  if (item != HTREEITEM{}) SelectItem(item);
}

void CTreeCtrlSp::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
}

// Row positions are computed from the scroll value, so repainting is enough and no pixels are
// moved.
void CTreeCtrlSp::scrollContentsBy(int, int) {
  viewport()->update();
}

void CTreeCtrlSp::PaintRow(QPainter& dc, int row) {
  const HTREEITEM item = m_rows[static_cast<std::size_t>(row)];
  const QRect full = RowRect(row);
  // A hot row takes the highlight from the selected one; the selection is lit only while nothing
  // is hot.
  const bool lit = m_hHotItem != HTREEITEM{} ? item == m_hHotItem : item == m_hSelected;
  dc.fillRect(full, ColorFromRef(lit ? m_clrHighlight : m_clrBk));

  QRect text = TextRect(row);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  const QString label = GetItemTextEx(item);
  if (m_nMode == 1 || m_bTextMap) {
    // The -1 is there because QRect's right edge is inclusive: a row at x 0 and 200 wide ends at
    // 199. In mode 1 the text stops short of the glyph instead.
    text.setRight((m_nMode == 1 ? GlyphRowTextRight(full) : full.x() + full.width()) - 1);
    dc.drawText(text, flags, dc.fontMetrics().elidedText(label, Qt::ElideRight, text.width()));
  } else {
    dc.drawText(text, flags, label);
  }
  if (m_nMode == 1 && item == m_hHotItem && m_pGlyphImage) {
    // The source rectangle starts at x 9 for the glyph under the cursor and at x 0 otherwise.
    dc.drawImage(DeleteGlyphRect(full, text.top()), *m_pGlyphImage,
                 QRect(m_bGlyphHot ? 9 : 0, 0, 9, 7));
  }
}

void CTreeCtrlSp::paintEvent(QPaintEvent*) {
  QImage buffer(viewport()->size(), QImage::Format_RGB32);
  buffer.fill(ColorFromRef(m_clrBk));
  {
    // The inner block ends this painter before the finished image is drawn to the viewport.
    QPainter dc(&buffer);
    dc.setFont(font());
    dc.setPen(palette().color(QPalette::Text));
    const int height = viewport()->height();
    for (int row = FirstVisibleRow(); row < static_cast<int>(m_rows.size()); ++row) {
      if (RowRect(row).top() > height) break;
      PaintRow(dc, row);
    }
  }
  QPainter(viewport()).drawImage(0, 0, buffer);
}
