/*
 * Presents a flat report list with a Win32-style interface on top of a QTreeView. Row calls go to
 * the report model, while column widths and the sort mark live in the custom header. Colour
 * records are collected here and resolved for one cell at a time by CellColours, from the records,
 * the palette and the list's own colours. The event overrides adjust painting, clicks, keys and
 * the wheel around the tree view's own handling.
 */
#include "ListCtrlDx.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "Colorref.h"
#include "ReportListDelegate.h"
#include "SharedFonts.h"
#include "TextColours.h"

CListCtrlDx::CListCtrlDx(QWidget* parent)
    : QTreeView(parent), m_pModel(new CReportListModel(this)), m_pHeader(new CHeaderCtrlCl(this)) {
  m_pHeader->m_nExtraIndent = 5;
  setHeader(m_pHeader);
  setModel(m_pModel);
  setItemDelegate(new CReportListDelegate(this));
  // These settings make the tree look flat: no expand marks, no expanding and no indent. Uniform
  // heights let the view measure one row and use that height for all of them, so rows of differing
  // heights would be laid out wrongly.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

int CListCtrlDx::AddColumn(const QString& heading, int index, int width) {
  m_pHeader->m_columnTexts.append(heading);
  m_pHeader->m_strAlignCodes.append(u'0');
  // The width goes to the column the model returns, which is also what the caller gets back,
  // rather than to the requested index.
  const int column = m_pModel->InsertColumn(index, heading);
  m_pHeader->resizeSection(column, width);
  return column;
}

int CListCtrlDx::GetColumnCount() const {
  return m_pModel->columnCount();
}

int CListCtrlDx::GetColumnWidth(int column) const {
  return m_pHeader->sectionSize(column);
}

void CListCtrlDx::SetColumnWidth(int column, int width) {
  m_pHeader->resizeSection(column, width);
}

int CListCtrlDx::InsertItem(int row, const QString& text) {
  return m_pModel->InsertRow(row, text);
}

bool CListCtrlDx::SetItemText(int row, int column, const QString& text) {
  return m_pModel->SetText(row, column, text);
}

QString CListCtrlDx::GetItemText(int row, int column) const {
  return m_pModel->Text(row, column);
}

bool CListCtrlDx::SetItemData(int row, std::uintptr_t data) {
  return m_pModel->SetItemData(row, data);
}

std::uintptr_t CListCtrlDx::GetItemData(int row) const {
  return m_pModel->ItemData(row);
}

bool CListCtrlDx::SetItemPicture(int row, const QImage& picture) {
  return m_pModel->SetPicture(row, picture);
}

bool CListCtrlDx::DeleteItem(int row) {
  return m_pModel->RemoveRow(row);
}

void CListCtrlDx::DeleteAllItems() {
  m_pModel->Clear();
}

int CListCtrlDx::GetItemCount() const {
  return m_pModel->rowCount();
}

// The selection model promises no order for its rows, so they are sorted ascending;
// GetFirstSelected relies on this to return the topmost one. A row counts only when all its
// columns are selected, which SelectRows takes care of.
std::vector<int> CListCtrlDx::GetSelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows())
    rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

int CListCtrlDx::GetSelectedCount() const {
  return static_cast<int>(selectionModel()->selectedRows().size());
}

int CListCtrlDx::GetFirstSelected() const {
  const std::vector<int> rows = GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

// A row outside the model gives an invalid index and is ignored.
void CListCtrlDx::SetItemSelected(int row, bool selected) {
  const QModelIndex index = m_pModel->index(row, 0);
  if (!index.isValid()) return;
  auto flags = QItemSelectionModel::Rows |
               (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
  // The selection model does not enforce the view's selection mode for calls made in code. Without
  // Clear, selecting row 5 while row 2 is selected would leave both selected in a single-selection
  // list.
  if (selected && selectionMode() == QAbstractItemView::SingleSelection)
    flags |= QItemSelectionModel::Clear;
  selectionModel()->select(index, flags);
}

void CListCtrlDx::SetSingleSelection(bool single) {
  setSelectionMode(single ? QAbstractItemView::SingleSelection
                          : QAbstractItemView::ExtendedSelection);
}

void CListCtrlDx::EnsureVisible(int row) {
  const QModelIndex index = m_pModel->index(row, 0);
  if (index.isValid()) scrollTo(index, QAbstractItemView::EnsureVisible);
}

// The model is sorted directly, so the header has to be told separately: it keeps the column and
// the direction, 0 for ascending and 1 for descending, and needs its own repaint to show them.
void CListCtrlDx::SortItems(int column, bool ascending) {
  m_pModel->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  m_pHeader->m_nSortColumn = column;
  m_pHeader->m_nSortDirection = ascending ? 0 : 1;
  m_pHeader->viewport()->update();
}

void CListCtrlDx::SetRowHeight(int pixels) {
  m_nRowHeight = pixels;
  // A new layout is needed because the view keeps the positions worked out from the previous
  // height.
  doItemsLayout();
}

// A height of zero or less means automatic: the cell font's height plus 4 pixels, so a font 14
// pixels high gives rows of 18.
int CListCtrlDx::RowHeight() const {
  return m_nRowHeight > 0 ? m_nRowHeight : QFontMetrics(CellFont()).height() + 4;
}

void CListCtrlDx::FitColumnToWidth(int count, int n) {
  std::vector<int> widths;
  for (int c = 0; c < GetColumnCount(); ++c)
    widths.push_back(GetColumnWidth(c));
  // FitColumnWidths only calculates; the loop below applies its result. That result is indexed by
  // column, so it must hold at least as many entries as there are columns.
  const std::vector<int> fitted =
      FitColumnWidths(widths, m_pHeader->m_limits, count, n, viewport()->width());
  for (int c = 0; c < GetColumnCount(); ++c) {
    if (fitted[static_cast<std::size_t>(c)] != widths[static_cast<std::size_t>(c)])
      SetColumnWidth(c, fitted[static_cast<std::size_t>(c)]);
  }
}

void CListCtrlDx::AddColourRecord(ReportColourKind kind, int row, int column, COLORREF colour) {
  // The kind's numeric value picks the list, so this order must match the enumerators of
  // ReportColourKind. CellColours passes the lists on in the same order.
  std::vector<ColumnColor>* records[] = {&m_columnBackgrounds, &m_cellBackgrounds, &m_columnTexts,
                                         &m_cellTexts};
  records[static_cast<int>(kind)]->push_back({row, column, colour});
  viewport()->update();
}

// The list background and the selected text colour are read from the palette on each call, so a
// palette change shows at the next paint without updating any record.
ReportCellColours CListCtrlDx::CellColours(int row, int column, bool selected) const {
  ReportCellState cell;
  cell.row = row;
  cell.column = column;
  cell.selected = selected;
  cell.mode = m_nCellMode;
  cell.listBackground = RefFromColor(palette().color(QPalette::Base));
  cell.selectedBackground = m_clrSelected;
  cell.textColour = m_clrText;
  cell.selectedTextColour = RefFromColor(palette().color(QPalette::HighlightedText));
  return ResolveReportCellColours(
      cell, {&m_columnBackgrounds, &m_cellBackgrounds, &m_columnTexts, &m_cellTexts});
}

QFont CListCtrlDx::CellFont() const {
  return MakeSkinFont(m_nFontHeight, 400, false, QStringLiteral("宋体"));
}

void CListCtrlDx::paintEvent(QPaintEvent* event) {
  QTreeView::paintEvent(event);
  // The hint is drawn over the finished, empty view, and only while the model has no rows. The
  // painter opens on the viewport because that is the widget a scroll area paints its content on.
  if (m_strEmptyText.isEmpty() || m_pModel->rowCount() != 0) return;
  QPainter dc(viewport());
  dc.setFont(CellFont());
  dc.setPen(ColorFromRef(kSecondaryTextColor));
  dc.drawText(viewport()->rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap,
              m_strEmptyText);
}

void CListCtrlDx::mousePressEvent(QMouseEvent* event) {
  QTreeView::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  // The base class has already updated the selection, so this tests the result of the click: a
  // Ctrl+click that deselects a row does not scroll to it, while a partly visible row that ends up
  // selected is brought fully into view.
  if (index.isValid() && selectionModel()->isRowSelected(index.row(), QModelIndex()))
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void CListCtrlDx::keyPressEvent(QKeyEvent* event) {
  // While the block is on, the two keys are accepted here, so they neither scroll the list
  // sideways nor travel on to the parent widget.
  if (m_bArrowKeyBlock && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void CListCtrlDx::wheelEvent(QWheelEvent* event) {
  // With no vertical range there is nothing to scroll. Accepting the event keeps the wheel from
  // reaching the parent and scrolling that instead.
  if (verticalScrollBar()->maximum() <= verticalScrollBar()->minimum()) {
    event->accept();
    return;
  }
  QTreeView::wheelEvent(event);
}

// The changed range is ignored, so one cell or a thousand cost the same single repaint.
void CListCtrlDx::dataChanged(const QModelIndex&, const QModelIndex&, const QList<int>&) {
  // Repaints what is on screen; the tree view's own handling would lay out every row again
  // after each insertion to find the changed row's place.
  viewport()->update();
}
