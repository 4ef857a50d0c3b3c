/*
 * Paints a table header by itself and, in the zero-sum mode, replaces Qt's live column resizing
 * with one that takes effect on release. PlaceHeading works out where a column's text goes, and
 * both PaintColumn and HeadingRect take their rectangle from it. In that mode a left press stores
 * the divider found by DividerAt, moves are swallowed, and the release passes the old widths
 * through ZeroSumDividerDrag and applies the result. Presses and releases away from a divider go
 * on to QHeaderView, so clicks still work.
 */
#include "HeaderCtrlCl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "Colorref.h"
#include "SharedFonts.h"
#include "SkinFiles.h"

namespace {

// How near a divider a press must be to grab it.
constexpr int kDividerGrip = 4;
// The marker is drawn 18 pixels and the sort arrow 14 pixels (plus the arrow offset) left of
// a column's right end.
constexpr int kMarkerReserve = 18;
constexpr int kArrowReserve = 14;

}  // namespace

CHeaderCtrlCl::CHeaderCtrlCl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setStretchLastSection(false);
  setSectionsClickable(true);
  setSectionResizeMode(QHeaderView::Interactive);
  // Qt's default minimum depends on the style; 0 lets owners make a column as narrow as they like.
  setMinimumSectionSize(0);
}

void CHeaderCtrlCl::SetHeightFactor(float factor) {
  m_fHeightFactor = factor;
  updateGeometry();
  // The list places its rows below the header's new height.
  emit geometriesChanged();
}

QSize CHeaderCtrlCl::sizeHint() const {
  // The cast drops the fraction: a factor of 1.28 gives 25.6 and so 25 pixels.
  return QSize(QHeaderView::sizeHint().width(), static_cast<int>(20 * m_fHeightFactor));
}

bool CHeaderCtrlCl::PaintsFlat() const {
  return m_bFlatMode || m_bitmap.isNull();
}

QRect CHeaderCtrlCl::ColumnRect(int column) const {
  // The empty rectangle makes ColumnAt and PaintColumn pass over a hidden column.
  if (isSectionHidden(column)) return QRect();
  return QRect(sectionViewportPosition(column), 0, sectionSize(column), viewport()->height());
}

int CHeaderCtrlCl::ColumnAt(int x, int inset) const {
  for (int c = 0; c < count(); ++c) {
    const QRect r = ColumnRect(c);
    // With inset 8, a column at 100 that is 60 wide is hit for x from 108 to 151; one of 16 pixels
    // or less is not hit at all.
    if (r.width() > 2 * inset && x >= r.left() + inset && x < r.left() + r.width() - inset)
      return c;
  }
  return -1;
}

// Divider c is the one at the right end of column c. With two columns of 60 and 40 pixels starting
// at 0, x 63 is within 4 of the edge at 60 and in the first 10 pixels of column 1, so the result
// is 0; x 57 is in the last 10 pixels of column 0 and gives 0 too.
int CHeaderCtrlCl::DividerAt(int x) const {
  // The divider cursor shows near the right edge of a column (never at x 0).
  bool onDivider = false;
  for (int c = 0; c < count(); ++c) {
    const int edge = sectionViewportPosition(c) + sectionSize(c);
    if (!isSectionHidden(c) && edge != 0 && std::abs(x - edge) <= kDividerGrip) onDivider = true;
  }
  if (!onDivider) return -1;
  // Within the first 10 pixels of a column the divider before it, within its last 10 pixels
  // the one after it; past the last column its divider.
  const int column = ColumnAt(x, 0);
  if (column < 0) return count() - 1;
  const QRect r = ColumnRect(column);
  // In a column narrower than 20 pixels the two zones overlap, and this one wins.
  if (x < r.left() + 10) return column - 1;
  if (x >= r.left() + r.width() - 10) return column;
  return -1;
}

void CHeaderCtrlCl::paintEvent(QPaintEvent*) {
  // The flag, not the image, records the attempt, so a picture that could not be loaded is not
  // looked for again at each paint.
  if (!m_bBitmapRead) {
    m_bitmap =
        LoadImageFromPack(QStringLiteral("headctrl.gif"), g_strSkinIndexPath, g_strSkinDataPath);
    m_bBitmapRead = true;
  }
  // The colours are copied at each paint, so changed skin colours show at the next one. A header
  // that is flat just for want of a picture keeps its own colours.
  if (m_bFlatMode && m_bFollowSkin) {
    m_clrBack = g_skinColors.qcolor[12];
    m_clrLine = g_skinColors.qcolor[13];
  }
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  const bool flat = PaintsFlat();
  if (flat) {
    painter.fillRect(client, ColorFromRef(m_clrBack));
    painter.fillRect(QRect(client.left(), client.bottom(), client.width(), 1),
                     ColorFromRef(m_clrLine));
  } else {
    // A 2 x 22 piece from the picture's top left corner is stretched over the whole header.
    painter.drawImage(client, m_bitmap, QRect(0, 0, 2, 22));
  }
  for (int c = 0; c < count(); ++c)
    PaintColumn(painter, c, flat);
}

void CHeaderCtrlCl::PaintColumn(QPainter& painter, int column, bool flat) {
  const QRect r = ColumnRect(column);
  if (r.isEmpty()) return;
  const int right = r.left() + r.width();
  // ShowsMarker and ShowsSortArrow check the size of the image list, so the indices used here lie
  // within it.
  if (ShowsMarker(column)) painter.drawImage(right - kMarkerReserve, r.top() + 2, m_images[0]);
  if (ShowsSortArrow(column)) {
    painter.drawImage(right - kArrowReserve + m_nArrowOffset, r.top() + 2,
                      m_images[static_cast<std::size_t>(m_nSortDirection)]);
  }
  // No line follows the last column, nor is one drawn at x 0.
  if (column != count() - 1 && right - 1 != 0) {
    const int inset = flat ? 0 : 2;
    painter.fillRect(QRect(right - 1, r.top() + inset, 1, r.height() - 2 * inset),
                     ColorFromRef(m_clrLine));
  }
  const HeaderTextPlace place = PlaceHeading(column);
  QRect text = place.rect;
  // setTop keeps the bottom edge, and AlignTop below starts the text at the new top: a 12 pixel
  // font in a 20 pixel header starts at row 4.
  text.setTop(r.top() + (r.height() - m_nFontHeight) / 2);
  const QFont font = HeadingFont();
  painter.setFont(font);
  painter.setPen(ColorFromRef(m_clrText));
  const QString elided =
      QFontMetrics(font).elidedText(m_columnTexts.value(column), Qt::ElideRight, text.width());
  painter.drawText(text, static_cast<int>(place.align | Qt::AlignTop | Qt::TextSingleLine),
                   elided);
}

QFont CHeaderCtrlCl::HeadingFont() const {
  return MakeSkinFont(m_nFontHeight, 400, false, QStringLiteral("宋体"));
}

QRect CHeaderCtrlCl::HeadingRect(int column) const {
  return PlaceHeading(column).rect;
}

// The owner's lists may be shorter than the number of columns: a missing code, offset or text
// counts as a null character, 0 or an empty string.
HeaderTextPlace CHeaderCtrlCl::PlaceHeading(int column) const {
  const auto index = static_cast<std::size_t>(column);
  HeaderTextInput input;
  input.column = ColumnRect(column);
  input.alignCode = column < m_strAlignCodes.size() ? m_strAlignCodes[column] : QChar();
  input.textOffset = index < m_textOffsets.size() ? m_textOffsets[index] : 0;
  input.extraIndent = m_nExtraIndent;
  input.textWidth = QFontMetrics(HeadingFont()).horizontalAdvance(m_columnTexts.value(column));
  if (ShowsMarker(column)) input.rightReserve = kMarkerReserve;
  // Marker and arrow may share a column, and then the larger reserve counts: an arrow offset of -6
  // needs 14 + 6 = 20 pixels, more than the marker's 18.
  if (ShowsSortArrow(column))
    input.rightReserve = std::max(input.rightReserve, kArrowReserve - m_nArrowOffset);
  return PlaceHeaderText(input);
}

bool CHeaderCtrlCl::ShowsMarker(int column) const {
  const auto index = static_cast<std::size_t>(column);
  return index < m_markerFlags.size() && m_markerFlags[index] != -1 && !m_images.empty();
}

bool CHeaderCtrlCl::ShowsSortArrow(int column) const {
  return column == m_nSortColumn && m_nSortDirection >= 0 &&
         static_cast<std::size_t>(m_nSortDirection) < m_images.size();
}

void CHeaderCtrlCl::mousePressEvent(QMouseEvent* event) {
  if (!m_bZeroSumResize || event->button() != Qt::LeftButton) {
    QHeaderView::mousePressEvent(event);
    return;
  }
  const int x = event->position().toPoint().x();
  m_bMouseDown = true;
  m_bMoved = false;
  m_nPressedColumn = ColumnAt(x, 8);
  viewport()->update();
  m_nDragDivider = DividerAt(x);
  // A press on a column (not on a divider) still clicks it.
  if (m_nDragDivider < 0) QHeaderView::mousePressEvent(event);
}

void CHeaderCtrlCl::mouseMoveEvent(QMouseEvent* event) {
  if (m_bZeroSumResize && m_bMouseDown) {
    m_bMoved = true;  // no live resizing
    return;
  }
  QHeaderView::mouseMoveEvent(event);
}

void CHeaderCtrlCl::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_bZeroSumResize || !m_bMouseDown) {
    QHeaderView::mouseReleaseEvent(event);
    return;
  }
  m_bMouseDown = false;
  m_nPressedColumn = -1;
  viewport()->update();
  // The divider is copied and the press state cleared first, so that the early returns below leave
  // no drag behind.
  const int divider = m_nDragDivider;
  m_nDragDivider = -1;
  if (divider < 0) {
    QHeaderView::mouseReleaseEvent(event);
    return;
  }
  if (m_bResizeLocked) return;
  std::vector<int> widths;
  for (int c = 0; c < count(); ++c)
    widths.push_back(isSectionHidden(c) ? 0 : sectionSize(c));
  // offset() turns the viewport's x into a position in the whole header: x 50 in a header scrolled
  // by 120 is 170.
  const int x = event->position().toPoint().x() + offset();
  const std::vector<int> resized = ZeroSumDividerDrag(widths, m_limits, divider, x);
  if (resized == widths) return;
  QWidget* list = parentWidget();
  // The columns change one at a time, and the total is off in between; holding updates keeps the
  // list from painting those steps.
  if (list) list->setUpdatesEnabled(false);
  for (int c = 0; c < count(); ++c) {
    if (resized[static_cast<std::size_t>(c)] != widths[static_cast<std::size_t>(c)])
      resizeSection(c, resized[static_cast<std::size_t>(c)]);
  }
  if (list) list->setUpdatesEnabled(true);
}

void CHeaderCtrlCl::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click on a divider would fit the column to its contents and change the total.
  if (m_bZeroSumResize && DividerAt(event->position().toPoint().x()) >= 0) {
    // Qt delivers the second press of a double click as this event instead of a press, so it is
    // passed on as one to let a drag start.
    mousePressEvent(event);
    return;
  }
  QHeaderView::mouseDoubleClickEvent(event);
}
