/*
 * Shows pictures in a scrolling grid with a fixed number of columns, and tracks one hot and one
 * selected cell. Cells are (column, row) pairs filled row by row, so picture n sits at column n %
 * columns, row n / columns; -1, -1 means no cell. Mouse events go through CellAt to SetHot and
 * SelectCell, which repaint only the cells affected. A cell may lie behind the last picture, so
 * code that needs a picture asks HoldsPicture first.
 */
#include "contactviews/trees/UserHeadList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

CUserHeadList::CUserHeadList(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, moves would arrive only while a button is held and no cell would turn hot.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent must fill the whole viewport itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void CUserHeadList::SetPictures(std::vector<QImage> pictures, std::vector<QString> names,
                                int columns) {
  m_pictures = std::move(pictures);
  m_names = std::move(names);
  // Gives every picture a name, empty if none was passed, so GetHotCellText can index both lists
  // alike.
  m_names.resize(m_pictures.size());
  m_nColumns = std::max(1, columns);
  // Old cells could point at other pictures or past the end of the new list.
  m_nHotColumn = m_nHotRow = m_nSelColumn = m_nSelRow = -1;
  UpdateScrollRange();
  viewport()->update();
}

void CUserHeadList::SetCellSize(int width, int height) {
  // CellAt and paintEvent divide by these sizes, so zero must never be stored.
  if (width <= 0 || height <= 0) return;
  m_nCellWidth = width;
  m_nCellHeight = height;
  verticalScrollBar()->setSingleStep(height);
  UpdateScrollRange();
  viewport()->update();
}

// Must run after any change of picture count, columns, cell size or viewport height.
void CUserHeadList::UpdateScrollRange() {
  // Rounds up so that a partly filled last row counts: 10 pictures in 4 columns make (10 + 3) / 4
  // = 3 rows.
  const int rows = m_nColumns > 0 ? (PictureCount() + m_nColumns - 1) / m_nColumns : 0;
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(std::max(1, viewport()->height()));
  bar->setSingleStep(m_nCellHeight);
  bar->setRange(0, std::max(0, rows * m_nCellHeight - viewport()->height()));
}

bool CUserHeadList::HoldsPicture(int column, int row) const {
  return column >= 0 && row >= 0 && column < m_nColumns &&
         row * m_nColumns + column < PictureCount();
}

// In viewport coordinates: the top is negative for a row scrolled partly or wholly out of view.
QRect CUserHeadList::CellRect(int column, int row) const {
  return QRect(column * m_nCellWidth, row * m_nCellHeight - verticalScrollBar()->value(),
               m_nCellWidth, m_nCellHeight);
}

QPoint CUserHeadList::CellAt(const QPoint& point) const {
  // Division rounds toward zero, so without this test a point just left of the grid would land in
  // column 0.
  if (point.x() < 0 || point.y() < 0 || m_nColumns == 0) return {-1, -1};
  const int column = point.x() / m_nCellWidth;
  // With cells 50 high and scrolled by 120, y = 40 is content position 160 and so row 3.
  const int row = (point.y() + verticalScrollBar()->value()) / m_nCellHeight;
  const int rows = (PictureCount() + m_nColumns - 1) / m_nColumns;
  if (column >= m_nColumns || row >= rows) return {-1, -1};
  return {column, row};
}

void CUserHeadList::UpdateCell(int column, int row) {
  if (column >= 0 && row >= 0) viewport()->update(CellRect(column, row));
}

void CUserHeadList::SelectCell(int column, int row) {
  const int oldColumn = m_nSelColumn;
  const int oldRow = m_nSelRow;
  m_nSelColumn = column;
  m_nSelRow = row;
  UpdateCell(oldColumn, oldRow);
  UpdateCell(column, row);
}

// A number past the last picture is stored as it is, but SelectedPicture then answers -1.
void CUserHeadList::SetSelectedCell(int picture) {
  if (m_nColumns == 0 || picture < 0) return;
  SelectCell(picture % m_nColumns, picture / m_nColumns);
}

int CUserHeadList::SelectedPicture() const {
  return HoldsPicture(m_nSelColumn, m_nSelRow) ? m_nSelRow * m_nColumns + m_nSelColumn : -1;
}

// Leaves the caller's text untouched when no picture is hot.
void CUserHeadList::GetHotCellText(QString& text) const {
  if (HoldsPicture(m_nHotColumn, m_nHotRow)) {
    text = m_names[static_cast<std::size_t>(m_nHotRow * m_nColumns + m_nHotColumn)];
  }
}

void CUserHeadList::SetHot(int column, int row) {
  // Mouse moves within one cell end here and cause no repaint.
  if (column == m_nHotColumn && row == m_nHotRow) return;
  UpdateCell(m_nHotColumn, m_nHotRow);
  m_nHotColumn = column;
  m_nHotRow = row;
  UpdateCell(column, row);
}

void CUserHeadList::paintEvent(QPaintEvent* /*event*/) {
  QPainter dc(viewport());
  dc.fillRect(viewport()->rect(), Qt::white);
  if (m_nColumns == 0) return;
  // The first row may be cut off: with cells 50 high and scrolled by 120 it is row 2, drawn from
  // -20.
  const int firstRow = verticalScrollBar()->value() / m_nCellHeight;
  for (int row = firstRow;; ++row) {
    if (CellRect(0, row).top() >= viewport()->height() || row * m_nColumns >= PictureCount()) break;
    for (int column = 0; column < m_nColumns; ++column) {
      if (!HoldsPicture(column, row)) continue;
      const QRect cell = CellRect(column, row);
      const bool selected = column == m_nSelColumn && row == m_nSelRow;
      const bool hot = column == m_nHotColumn && row == m_nHotRow;
      // Selected wins over hot, here and in the choice of the ring below.
      dc.fillRect(cell, selected ? ColorFromRef(m_clrSelected)
                                 : (hot ? ColorFromRef(m_clrHot) : QColor(Qt::white)));
      const QImage& picture = m_pictures[static_cast<std::size_t>(row * m_nColumns + column)];
      dc.drawImage(cell.topLeft() + QPoint(3, 3), picture);
      // Drawn after the picture so that it lies on top; the piece of the ring image is scaled to
      // the cell.
      if (m_pRing && (selected || hot)) {
        dc.drawImage(cell, *m_pRing, QRect(selected ? 106 : 53, 0, 52, 52));
      }
    }
  }
}

void CUserHeadList::mouseMoveEvent(QMouseEvent* event) {
  const QPoint cell = CellAt(event->position().toPoint());
  SetHot(cell.x(), cell.y());
}

void CUserHeadList::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint cell = CellAt(event->position().toPoint());
  SetHot(cell.x(), cell.y());
  // A click on an empty place keeps the current selection.
  if (HoldsPicture(cell.x(), cell.y())) SelectCell(cell.x(), cell.y());
}

void CUserHeadList::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  SetHot(-1, -1);
}

void CUserHeadList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The range depends on the viewport's height, so it has to follow each resize.
  UpdateScrollRange();
}

void CUserHeadList::scrollContentsBy(int /*dx*/, int /*dy*/) {
  viewport()->update();
}
