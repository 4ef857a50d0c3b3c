/*
 * Turns a row rectangle and a percentage into the pixel boxes of one card, then places words in
 * those boxes or finds the word under a point. Painting and clicking start from the same geometry,
 * so both follow any change made here. Edges are half-open: left and top belong to a box, right
 * and bottom do not.
 */
#include "FileCardLayout.h"

namespace {

// Qt rectangles from the exclusive right and bottom edges the card is described with.
QRect Span(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace

FileCardGeometry PlaceFileCard(const QRect& row, int percent) {
  int left = row.left();
  // QRect::right() is left + width - 1, so the exclusive edges are built from width and height
  // instead.
  int right = row.left() + row.width();
  const int top = row.top();
  const int bottom = row.top() + row.height();
  if (right - left > kFileCardMaxWidth) {
    // A 300-pixel row starting at 0 has 125 to spare, so the card runs from 62 to 237.
    const int excess = right - left - kFileCardMaxWidth;
    left += excess / 2;
    right = left + kFileCardMaxWidth;
  }
  const int T = top + 12;
  FileCardGeometry card;
  card.left = left;
  card.right = right;
  card.icon = QPoint(left + 2, top + 11);
  card.status = Span(left + 36, T + 2, right, T + 15);
  card.name = Span(left + 36, T + 17, right, T + 30);
  card.progressFrame = Span(left + 8, T + 33, right - 8, T + 45);
  const int clamped = std::clamp(percent, 0, 100);
  // Multiplying before dividing keeps the integer result exact to a pixel: at 50 percent a
  // 175-pixel card fills 155 * 50 / 100 = 77 pixels.
  card.progressFill = Span(left + 10, T + 35, left + 10 + (right - left - 20) * clamped / 100, T + 43);
  card.percentText = Span(left + 9, T + 33, right - 9, T + 45);
  card.sizes = Span(left + 2, bottom - 32, right - 8, bottom - 18);
  card.wordLine = Span(left, bottom - 16, right, bottom - 2);
  card.progressBand = Span(left + 9, top + 46, right - 9, top + 56);
  card.sizesBand = Span(left, bottom - 32, right, bottom - 18);
  return card;
}

QRect CardWordRect(const FileCardGeometry& card, const CardWord& word) {
  const int top = card.wordLine.top();
  const int bottom = top + card.wordLine.height();
  if (word.rightHand) return Span(card.right - 32, top, card.right, bottom);
  return Span(card.left + word.left, top, card.left + word.right, bottom);
}

int HitCardWord(const FileCardGeometry& card, const CardFace& face, QPoint point) {
  const int top = card.wordLine.top();
  const int bottom = top + card.wordLine.height();
  if (point.y() < top || point.y() >= bottom) return -1;
  // The first word in the face's order that holds the point wins.
  for (const CardWord& word : face.words) {
    const int from = word.rightHand ? card.right - 32 : card.left + word.left;
    const int to = word.rightHand ? card.right - 10 : card.left + word.right;
    if (point.x() >= from && point.x() < to) return word.code;
  }
  return -1;
}
