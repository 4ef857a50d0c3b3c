#pragma once
// A grid of equal cells showing pictures (the avatar chooser of the profile offers the
// built-in avatars in it): picture n sits in row n / columns and column n % columns; a hot
// cell follows the pointer and a click on a picture selects its cell. Cells past the last
// picture are empty: they never highlight nor select. Rows scroll vertically.

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>

#include <vector>

#include "Colorref.h"
#include "RoleColours.h"

class CUserHeadList : public QAbstractScrollArea {
 public:
  explicit CUserHeadList(QWidget* parent = nullptr);

  // The pictures and the name of each (the same count); columns per row.
  void SetPictures(std::vector<QImage> pictures, std::vector<QString> names, int columns);
  int PictureCount() const { return static_cast<int>(m_pictures.size()); }
  int Columns() const { return m_nColumns; }
  void SetCellSize(int width, int height);
  // Selects the picture's cell and repaints the old and the new one.
  void SetSelectedCell(int picture);
  // Selects a cell by column and row (used by the click).
  void SelectCell(int column, int row);
  // The selected picture, -1 for none.
  int SelectedPicture() const;
  int HotColumn() const { return m_nHotColumn; }
  int HotRow() const { return m_nHotRow; }
  // The name of the picture in the hot cell; the text stays unchanged when the cell is empty.
  void GetHotCellText(QString& text) const;
  // The cell at a point of the viewport: (column, row), or (-1, -1) outside every cell.
  QPoint CellAt(const QPoint& point) const;
  QRect CellRect(int column, int row) const;

  const QImage* m_pRing = nullptr;  // normal, hot and selected rings, 53 apart, 52 x 52 used
  COLORREF m_clrSelected = SelectedRowColour();
  COLORREF m_clrHot = HotRowColour();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  bool HoldsPicture(int column, int row) const;
  void SetHot(int column, int row);
  void UpdateCell(int column, int row);
  void UpdateScrollRange();

  std::vector<QImage> m_pictures;
  std::vector<QString> m_names;
  int m_nColumns = 0;
  int m_nCellWidth = 66;
  int m_nCellHeight = 65;
  int m_nHotColumn = -1;
  int m_nHotRow = -1;
  int m_nSelColumn = -1;
  int m_nSelRow = -1;
};
