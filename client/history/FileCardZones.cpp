/*
 * Computes the card's layout from its row rectangle and finds the word under a point.
 * PlaceShowFileCard builds the geometry and words that HitShowFileWord later passes to
 * HitCardWord, so drawing and clicking can share one result.
 */
#include "FileCardZones.h"

namespace {

QRect Span(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace

ShowFileCard PlaceShowFileCard(const QRect& row, const QString& fullPath, bool folder,
                               bool exists) {
  const int L = row.left();
  const int T = row.top();
  // Edges are left plus width and top plus height, because QRect::right() and bottom() are one
  // pixel less; Span relies on this when it subtracts.
  const int R = row.left() + row.width();
  const int B = row.top() + row.height();
  ShowFileCard out;
  out.card.left = L;
  out.card.right = R;
  out.card.wordLine = Span(L, B - 16, R, B - 2);
  out.icon = QPoint(L + 9, T + 5);
  out.name = Span(L + 44, T + 17, R, T + 30);
  out.location = Span(L + 8, T + 35, R, T + 53);
  if (!exists) {
    out.locationText = QStringLiteral("该文件已被删除：%1").arg(fullPath);
    return out;
  }
  out.locationText = QStringLiteral("位置：%1").arg(fullPath);
  out.size = Span(L + 8, B - 28, R - 2, B - 16);
  // 62 is the distance from the first word's start to the second's, 70 - 8. For a folder the
  // remaining words therefore span 8 to 68 and 80 to 120.
  const int s = folder ? 62 : 0;
  if (!folder)
    out.face.words.push_back({QStringLiteral("打开文件"), int(ShowFileWord::kOpenFile), false, 8, 58});
  out.face.words.push_back(
      {QStringLiteral("打开文件夹"), int(ShowFileWord::kOpenFolder), false, 70 - s, 130 - s});
  out.face.words.push_back(
      {QStringLiteral("另存为"), int(ShowFileWord::kSaveAs), false, 142 - s, 182 - s});
  return out;
}

int HitShowFileWord(const ShowFileCard& card, QPoint point) {
  return HitCardWord(card.card, card.face, point);
}
