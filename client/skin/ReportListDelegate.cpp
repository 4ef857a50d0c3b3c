/*
 * Paints a report cell completely by itself, without the base class, so no style selection or
 * focus mark is added. Colours, font and row height come from the list, texts and pictures from
 * the model index, and the rectangles from the layout functions.
 */
#include "ReportListDelegate.h"

#include <QPainter>

#include "Colorref.h"
#include "ListCtrlDx.h"

// The list is also the QObject parent and deletes the delegate. It is used without a check, so it
// must not be null.
CReportListDelegate::CReportListDelegate(CListCtrlDx* list)
    : QStyledItemDelegate(list), m_pList(list) {}

void CReportListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const int row = index.row();
  const int column = index.column();
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const ReportCellColours colours = m_pList->CellColours(row, column, selected);
  const ReportCellLayout layout =
      ComputeReportCellLayout(ReportLabelRect(option.rect, column), column, m_pList->m_nCellMode);
  painter->save();
  painter->setClipRect(option.rect);
  painter->fillRect(layout.fill, ColorFromRef(colours.background));
  if (m_pList->m_bGridLines) {
    // The line takes the lowest pixel row of the fill, so it has to come after the background.
    painter->fillRect(QRect(layout.fill.left(), layout.fill.bottom(), layout.fill.width(), 1),
                      ColorFromRef(kReportGridColour));
  }
  if (!layout.picture.isEmpty()) {
    const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
    if (!picture.isNull()) painter->drawImage(layout.picture, picture);
  }
  const QFont font = m_pList->CellFont();
  QRect text = layout.text;
  // Centres by the list's font height: a row of 24 with a font of 12 moves the top down by 6.
  text.setTop(text.top() + (option.rect.height() - m_pList->m_nFontHeight) / 2);
  const QString& codes = m_pList->Header().m_strAlignCodes;
  const QChar code = column < codes.size() ? codes[column] : QChar();
  // Any other code centres, and so does a column beyond the end of the code string.
  const Qt::Alignment align = code == u'0'   ? Qt::AlignLeft
                              : code == u'2' ? Qt::AlignRight
                                             : Qt::AlignHCenter;
  painter->setFont(font);
  painter->setPen(ColorFromRef(colours.text));
  const QString elided = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(),
                                                       Qt::ElideRight, text.width());
  painter->drawText(text, static_cast<int>(align | Qt::AlignTop | Qt::TextSingleLine), elided);
  painter->restore();
}

QSize CReportListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(0, m_pList->RowHeight());
}
