/*
 * Computes rectangles from a client size and a splitter position and keeps no state. LayOut limits
 * the splitter first, then places the list, preview and lower buttons from the limited value,
 * which it hands back in the geometry. LimitDrag and InSplitterZone work on rectangles of the kind
 * LayOut fills in, while BackgroundPieces takes the splitter as given and applies no limit of its
 * own.
 */
#include "MessageBoxExLayout.h"

#include <algorithm>

namespace MessageBoxExLayout {

namespace {

QRect CentredOn(const QRect& area, QSize size) {
  // QRect::center() rounds down because right() is left + width - 1; the + 1 makes up for that
  // with even sizes. A frame at x 2, 300 wide, has its centre at 151, so a 120-wide text starts at
  // 92, with 90 pixels free on both sides.
  return QRect(area.center().x() - size.width() / 2 + 1, area.center().y() - size.height() / 2 + 1,
               size.width(), size.height());
}

}  // namespace

Geometry LayOut(QSize client, int splitter) {
  Geometry g;
  const int W = client.width();
  const int H = client.height();
  splitter = std::max(splitter, kMinListWidth);
  // Runs after the least list width and so wins over it. With W 800, a splitter of 600 would need
  // 855 and becomes 515.
  if (W < splitter + kMinPreviewWidth) splitter = W - kMinPreviewWidth - 30;
  g.splitter = splitter;
  g.listFrame = QRect(2, 122, splitter, H - 124);
  g.previewFrame = QRect(splitter + 6, 122, W - splitter - 7, H - 123);
  g.elements[kMinimise] = QRect(W - 120, 0, 40, 40);
  g.elements[kMaximise] = QRect(W - 80, 0, 40, 40);
  g.elements[kClose] = QRect(W - 40, 0, 40, 40);
  g.elements[kFirstAction] = QRect(10, 85, 82, 29);
  g.elements[kSecondAction] = QRect(97, 85, 82, 29);
  g.elements[kThirdAction] = QRect(splitter + 12, 85, 65, 29);
  g.elements[kFourthAction] = QRect(splitter + 82, 85, 65, 29);
  g.elements[kRecentTab] = QRect(QPoint(1, 40), kTabSize);
  g.elements[kRequestTab] = QRect(QPoint(91, 40), kTabSize);
  g.emptyListText = CentredOn(g.listFrame, {120, 16});
  g.emptyRequestText = CentredOn(g.listFrame, {160, 16});
  g.emptyPreviewText = QRect(g.previewFrame.center().x() - 50 + 1, g.emptyListText.top(), 100, 16);
  // Covers columns splitter + 3 to splitter + 11, ending just before the cut in BackgroundPieces.
  g.splitterZone = QRect(g.listFrame.right() + 2, g.listFrame.top() + 1, kSplitterZone - 1,
                         g.listFrame.height() - 1);
  g.titleText = QRect(QPoint(20, 15), QPoint(W - 140 - 1, 30 - 1));
  return g;
}

int LimitDrag(int x, const QRect& listFrame, const QRect& previewFrame) {
  const int least = listFrame.left() + kMinListWidth;
  const int most = previewFrame.right() + 1 - kMinPreviewWidth;
  // std::clamp needs its low bound not above its high one, so the high one is raised when the
  // frames leave too little room.
  return std::clamp(x, least, std::max(least, most));
}

std::vector<SlicePiece> BackgroundPieces(QSize client, int splitter) {
  std::vector<SlicePiece> pieces;
  const int W = client.width();
  const int H = client.height();
  const int cut = splitter + 12;
  struct Panel {
    int left, right, src;  // destination columns and the source's first column
  };
  for (const Panel& panel : {Panel{0, cut, 0}, Panel{cut, W, 480}}) {
    // Columns: 50 copied, the middle stretched from 2, 50 copied.
    const int columns[3][4] = {
        {panel.left, panel.left + 50, panel.src, 50},
        {panel.left + 50, panel.right - 50, panel.src + 50, 2},
        {panel.right - 50, panel.right, panel.src + 270, 50},
    };
    for (int c = 0; c < 3; ++c) {
      const auto& [x0, x1, sx, sw] = columns[c];
      if (x1 <= x0) continue;
      const int band = c == 1 ? 30 : 20;
      const int rows[3][4] = {
          {0, std::min(200, H), 0, std::min(200, H)},
          {200, H - 50, 200, band},
          {H - 50, H, 460, 50},
      };
      for (const auto& [y0, y1, sy, sh] : rows) {
        // At a height of 250 or less the middle row has nothing to fill and is left out.
        if (y1 <= y0) continue;
        pieces.push_back({QRect(x0, y0, x1 - x0, y1 - y0), QRect(sx, sy, sw, sh)});
      }
    }
  }
  return pieces;
}

bool InSplitterZone(const Geometry& geometry, QPoint point) {
  return geometry.splitterZone.contains(point);
}

}  // namespace MessageBoxExLayout
