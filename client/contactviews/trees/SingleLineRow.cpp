/*
 * Paints the arrow, icon and text of one row from the values in the struct, without asking a tree.
 * The text start depends on the image number alone, so a picture missing from the vector is
 * skipped and the text stays where it was. Text is clipped to the row's right edge or, on request,
 * elided there.
 */
#include "contactviews/trees/SingleLineRow.h"

namespace {

const QImage* ImageAt(const std::vector<QImage>* images, int index) {
  if (!images || index < 0 || index >= static_cast<int>(images->size())) return nullptr;
  const QImage& image = (*images)[static_cast<std::size_t>(index)];
  return image.isNull() ? nullptr : &image;
}

}  // namespace

int SingleLineTextLeft(const SingleLineRow& row) {
  int left = row.x0 + row.textShift;
  // With x0 at 38 and no shift, text starts at 48 beside an icon and at 29 without one.
  if (row.arrowAndIcon) left += row.image == kNoImage ? -9 : 10;
  return left;
}

void DrawSingleLineRow(QPainter& dc, const SingleLineRow& row) {
  // A picture drawn at mid - 8 is centred when it is 16 pixels high.
  const int mid = row.row.y() + row.row.height() / 2;
  if (row.arrowAndIcon) {
    if (row.hasChildren) {
      if (const QImage* arrow = ImageAt(row.images, row.expanded ? 0 : 1)) {
        dc.drawImage(QPoint(row.x0 - 30, mid - 8), *arrow);
      }
    }
    if (row.image != kNoImage) {
      if (const QImage* icon = ImageAt(row.images, row.image)) {
        dc.drawImage(QPoint(row.x0 - 9, mid - 8), *icon);
      }
    }
  } else if (row.image != kNoImage) {
    if (const QImage* icon = ImageAt(row.images, row.image)) {
      dc.drawImage(QPoint(row.x0 - row.iconOnlyOffset, mid - 8), *icon);
    }
  }
  const int left = SingleLineTextLeft(row);
  const QRect text(QPoint(left, row.row.top()), row.row.bottomRight());
  if (text.width() <= 0 || row.text.isEmpty()) return;
  dc.setPen(row.colour);
  const QString shown =
      row.elide ? dc.fontMetrics().elidedText(row.text, Qt::ElideRight, text.width()) : row.text;
  dc.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
