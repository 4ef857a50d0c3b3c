/*
 * Works out the pane's rectangles from the client size alone, with the left-hand controls at fixed
 * x positions and the later ones shifted by the digit width.
 */
#include "ChatRecordLayout.h"

#include <algorithm>

ChatRecordGeometry PlaceChatRecord(QSize client, int digitWidth) {
  const int W = client.width();
  const int H = client.height();
  constexpr int kBand = 30;
  constexpr int kButton = 21;
  ChatRecordGeometry out;
  out.view = QRect(10, 0, std::max(0, W - 10), std::max(0, H - kBand));
  out.band = QRect(0, H - kBand, W, kBand);
  const int buttonTop = H - 25;
  out.firstPage = QRect(6, buttonTop, kButton, kButton);
  out.previousPage = QRect(29, buttonTop, kButton, kButton);
  // The count text starts at 102 and is 39 + digitWidth wide, so it ends at 141 + digitWidth,
  // exactly where this button begins; change them together.
  out.nextPage = QRect(141 + digitWidth, buttonTop, kButton, kButton);
  out.lastPage = QRect(164 + digitWidth, buttonTop, kButton, kButton);
  out.pageWord = QRect(52, H - 25, 16, 20);
  out.pageBox = QRect(68, H - 23, 30, 16);
  out.pageCount = QRect(102, H - 25, 39 + digitWidth, 20);
  out.more = QRect(W - 50, H - 23, 45, 16);
  return out;
}
