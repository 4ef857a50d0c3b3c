#pragma once
// The skinned header of the report list.
//
// It paints its own background (the skin picture "headctrl.gif" stretched, or flat colours),
// the column texts it keeps, marker and sort images from its image list, and dividers. In
// the zero-sum mode a divider does not resize while dragged: on release the width moves
// between the nearest resizable columns on either side, each keeping its minimum, so the
// total never changes. Owners set the public fields and call update().

#include <QHeaderView>
#include <QImage>
#include <QStringList>

#include <vector>

#include "ReportListRules.h"
#include "WinTypes.h"

class CHeaderCtrlCl : public QHeaderView {
 public:
  explicit CHeaderCtrlCl(QWidget* parent = nullptr);

  // The header is (int)(20 x factor) pixels high.
  void SetHeightFactor(float factor);
  float HeightFactor() const { return m_fHeightFactor; }
  // Adds a 16 x 16 image to the image list: image 0 marks columns and shows ascending sort,
  // image 1 descending sort.
  void AddImage(const QImage& image) { m_images.push_back(image); }
  // Whether the background is flat: flat mode, or no skin picture.
  bool PaintsFlat() const;
  int PressedColumn() const { return m_nPressedColumn; }
  // The divider a press found in the zero-sum mode (the one after that column), or -1.
  int DraggedDivider() const { return m_nDragDivider; }
  bool Moved() const { return m_bMoved; }

  QSize sizeHint() const override;

  // The font of the headings, and where the column's heading is drawn (before it is centred
  // vertically): clear of the sort arrow or marker drawn in the column.
  QFont HeadingFont() const;
  QRect HeadingRect(int column) const;

  QStringList m_columnTexts;  // painted in place of the sections' own texts
  QString m_strAlignCodes;    // per column "0" left, "1" centre, "2" right
  int m_nFontHeight = 12;     // of the "宋体" column font
  COLORREF m_clrText = 0;
  int m_nExtraIndent = 0;
  std::vector<int> m_markerFlags;  // per column; other than -1 draws image 0 at the right end
  std::vector<int> m_textOffsets;  // per column, added to the left of the text
  int m_nSortColumn = -1;
  int m_nSortDirection = -1;  // 0 ascending (image 0), 1 descending (image 1)
  int m_nArrowOffset = 0;
  bool m_bFlatMode = false;
  COLORREF m_clrBack = kHeaderFlatBackground;
  COLORREF m_clrLine = kHeaderFlatLine;
  bool m_bFollowSkin = true;  // flat colours from the skin's clr12 and clr13
  bool m_bZeroSumResize = false;
  bool m_bResizeLocked = false;
  std::vector<HeaderColumnLimit> m_limits;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QRect ColumnRect(int column) const;
  HeaderTextPlace PlaceHeading(int column) const;
  bool ShowsMarker(int column) const;
  bool ShowsSortArrow(int column) const;
  // The column under x, -1 when none; with inset, only its inner part counts.
  int ColumnAt(int x, int inset) const;
  // The divider under x when x is on a divider handle, else -1.
  int DividerAt(int x) const;
  void PaintColumn(QPainter& painter, int column, bool flat);

  float m_fHeightFactor = 1.0f;
  std::vector<QImage> m_images;
  QImage m_bitmap;  // "headctrl.gif", read at the first paint
  bool m_bBitmapRead = false;
  int m_nPressedColumn = -1;
  bool m_bMouseDown = false;
  int m_nDragDivider = -1;
  bool m_bMoved = false;
};
