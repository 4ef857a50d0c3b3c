/*
 * Works out each rectangle of the message manager's window from the client size, the splitter line
 * and the list flag. LayOut first limits the splitter, then places fixed anchors and chains
 * neighbours from them with Beside, so an element must be placed before the next one can refer to
 * it. With the list shown, the area right of the tree is split into list, header band and views;
 * without it, one view takes that area. OnSplitter reads the resulting list rectangle back for hit
 * testing.
 */
#include "MsgRecordLayout.h"

#include <algorithm>

namespace MsgRecordLayout {

namespace {

// x = the reference's right + 1 + gap, y = the reference's top + dy.
QRect Beside(const QRect& reference, int gap, int dy, QSize size) {
  return QRect(QPoint(reference.right() + 1 + gap, reference.top() + dy), size);
}

}  // namespace

int LimitSplitter(int y, int clientHeight) {
  const int pageBottom = clientHeight - 43;
  // At a client height of 580 the page bottom is 537, so y is held between 200 and 377. Below a
  // height of 403 the two limits cross; the outer max then lets the list's minimum win over the
  // page view's.
  return std::max(std::min(y, pageBottom - kMinPageHeight), kListTop + kMinListHeight);
}

Geometry LayOut(QSize client, int splitter, bool listShown) {
  const int w = client.width(), h = client.height();
  Geometry g;
  auto& e = g.elements;
  g.splitter = LimitSplitter(splitter, h);
  const int s = g.splitter;
  e[kClose] = QRect(w - 40, 0, 40, 40);
  e[kMinimise] = QRect(w - 120, 0, 40, 40);
  e[kMaximise] = QRect(w - 80, 0, 40, 40);
  e[kFirstPage] = QRect(w - 100, h - 30, 21, 21);
  // Each button starts 23 pixels after the last (21 wide plus a gap of 2), so the four run from w
  // - 100 to w - 10.
  e[kPreviousPage] = Beside(e[kFirstPage], 2, 0, {21, 21});
  e[kNextPage] = Beside(e[kPreviousPage], 2, 0, {21, 21});
  e[kLastPage] = Beside(e[kNextPage], 2, 0, {21, 21});
  e[kExport] = QRect(20, 40, 74, 37);
  e[kImport] = Beside(e[kExport], 5, 0, {74, 37});
  e[kConversation] = Beside(e[kImport], 5, 0, {74, 37});
  e[kRefresh] = Beside(e[kConversation], 5, 0, {74, 37});
  e[kCaption] = QRect(20, 15, std::max(w - 200, 0), 20);
  e[kHistoryTitle] = QRect(40, 91, 130, 21);
  e[kParticipantLabel] = QRect(210, 93, 72, 18);
  g.nameEdit = Beside(e[kParticipantLabel], 0, 0, {125, 19});
  e[kContentLabel] = Beside(g.nameEdit, 4, 0, {72, 18});
  g.contentEdit = Beside(e[kContentLabel], 0, 0, {175, 19});
  e[kSearch] = Beside(g.contentEdit, 10, -4, {74, 24});
  e[kReset] = Beside(e[kSearch], 10, 0, {54, 24});
  e[kViewModeLabel] = QRect(340, 48, 72, 23);
  g.viewMode = Beside(e[kViewModeLabel], 0, -2, {98, 25});
  // The +2 undoes the -2 that raised the drop-down, which brings the labels back to one line at y
  // 48.
  e[kStartLabel] = Beside(g.viewMode, 8, 2, {72, 21});
  g.startPicker = Beside(e[kStartLabel], 0, -2, {98, 25});
  e[kEndLabel] = Beside(g.startPicker, 8, 2, {72, 21});
  g.endPicker = Beside(e[kEndLabel], 0, -2, {98, 25});
  e[kPageLabel] = QRect(247, h - 26, 300, 21);
  e[kParticipantsLabel] = QRect(228, s + 10, 60, 21);
  g.participantsEdit = Beside(e[kParticipantsLabel], 0, 2, {std::max(w - 300, 0), 16});
  e[kSummaryLabel] = QRect(228, s + 31, 60, 21);
  e[kSummaryValue] = Beside(e[kSummaryLabel], 0, 0, {std::max(w - 300, 0), 21});
  e[kBandStartLabel] = QRect(228, s + 52, 60, 21);
  e[kStartValue] = Beside(e[kBandStartLabel], 0, 0, {200, 21});
  e[kBandEndLabel] = Beside(e[kStartValue], 10, 0, {60, 21});
  e[kEndValue] = Beside(e[kBandEndLabel], 0, 0, {200, 21});
  g.tree = QRect(2, 122, 218, h - 124);
  const int right = w - 223;
  if (listShown) {
    g.list = QRect(222, kListTop, right, s - kListTop);
    g.band = QRect(222, s, w - 1 - 222, 81);
    // The views start inside or just under the 81-pixel band, but their heights are taken from
    // their own tops, so they all end at h - 43.
    g.broadcastView = QRect(222, s + 80, right, h - 43 - (s + 80));
    g.fileView = g.broadcastView;
    g.pageView = QRect(222, s + 82, right, h - 43 - (s + 82));
  } else {
    // The list and band stay null here, which is how OnSplitter knows there is nothing to drag.
    g.pageView = QRect(222, 121, right, h - 43 - 121);
    g.broadcastView = g.fileView = g.pageView;
  }
  return g;
}

bool OnSplitter(const Geometry& geometry, QPoint point) {
  const QRect& list = geometry.list;
  if (list.isEmpty()) return false;
  // QRect::bottom() is the last row inside, so one more gives the splitter line: with a splitter
  // of 270 the rows 268 to 273 count as a hit.
  const int bottom = list.bottom() + 1;
  return point.y() > bottom - 3 && point.y() < bottom + 4 && point.x() > list.left() &&
         point.x() < list.right();
}

QFont SongFont(int pixels) {
  QFont font;
  font.setFamilies({QStringLiteral("宋体")});
  font.setPixelSize(pixels);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace MsgRecordLayout
