#pragma once
// A scroll bar painted from the skin's scroll-bar picture.
//
// The picture holds 9 columns by 3 rows of cells (cell width = width / 9, cell height =
// height / 3): columns 0 to 3 the up arrow, down arrow, thumb and track of a vertical bar,
// 4 to 7 the same for a horizontal bar, 8 the corner between two bars; rows normal, hot and
// pressed. The bar is one cell thick. It keeps QScrollBar's value and range and sends the
// standard actions: arrows and track on the press, again after 500 ms and then every 100 ms
// while held; the thumb follows the mouse while dragged.

#include <QImage>
#include <QScrollBar>
#include <QTimer>

#include "ScrollBarGeometry.h"

class CSkinScrollBar : public QScrollBar {
 public:
  explicit CSkinScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The skin picture (not owned; it must outlive the bar or be replaced); the bar becomes
  // one cell thick. Null: no painting, 10-pixel cells.
  void SetSkinBitmap(const QImage* bitmap);
  int CellWidth() const { return m_w; }

  // The state in the Windows form (maximum = last unit of the content).
  ScrollBarState State() const;
  ScrollBarLayout Layout() const;
  int PressedPart() const { return m_nPressedPart; }
  int HotPart() const { return m_nHotPart; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int Along(const QPoint& pt) const;
  QRect PartRect(int from, int to) const;
  void SendPart(int part);
  void Repeat();
  // Draws the cell (column, row) into dest, stretched when the sizes differ.
  void DrawCell(QPainter& p, const QRect& dest, int column, int row) const;
  void TileCell(QPainter& p, const QRect& dest, int column, int row) const;
  void DrawThumb(QPainter& p, const QRect& dest, int row) const;

  const QImage* m_pBitmap = nullptr;
  int m_w = 10;
  int m_h = 10;
  bool m_bDragging = false;
  QPoint m_ptDrag;
  int m_nDragStartPos = 0;
  int m_nTrackPos = -1;
  int m_nPressedPart = kPartNone;
  bool m_bRepeating = false;
  bool m_bCursorOutside = false;
  int m_nHotPart = kPartNone;
  bool m_bMouseOver = false;
  QTimer m_firstRepeat;  // 500 ms after the press
  QTimer m_repeat;       // every 100 ms after that
};
