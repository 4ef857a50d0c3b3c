#include "MainWindowLayout.h"

#include <algorithm>

namespace {

constexpr int kTabTop = 160;
constexpr int kTabHeight = 36;
// The nominal background width of the skins that do not bring their own.
constexpr int kDefaultBackgroundWidth = 329;
constexpr int kTopBandHeight = 300;
constexpr int kBottomBandTop = 607;
constexpr int kBottomBandHeight = 80;

// A rectangle given by its edges (left, top, right, bottom), right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) {
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A band of the picture (source rows top to top + height) across the window's rows
// targetTop to targetTop + height: column 0 unscaled, the picture's right part at the window's
// right edge and column 1 stretched between them; a window narrower than the picture shows the
// picture's right part after column 0.
void AddBand(std::vector<BackgroundPiece>& pieces, int width, int bw, int sourceTop, int targetTop,
             int height) {
  pieces.push_back({QRect(0, sourceTop, 1, height), Edges(0, targetTop, 1, targetTop + height)});
  if (width > bw - 2) {
    pieces.push_back({QRect(2, sourceTop, bw - 2, height),
                      Edges(width - bw + 2, targetTop, width, targetTop + height)});
    pieces.push_back(
        {QRect(1, sourceTop, 1, height), Edges(1, targetTop, width - bw + 2, targetTop + height)});
  } else {
    pieces.push_back({QRect(bw - width + 1, sourceTop, width - 1, height),
                      Edges(1, targetTop, width, targetTop + height)});
  }
}

}  // namespace

TabRowPlaces LayoutTabRowPlaces(int width, bool feedTab) {
  const int n = feedTab ? 4 : 3;
  const int b = (width - 2) / n;
  int r = (width - 2) % n;
  // The next tab takes one of the pixels left over while there are some.
  const auto takeExtra = [&r] {
    if (r <= 0) return 0;
    --r;
    return 1;
  };
  TabRowPlaces places;
  places.elements[47] = QRect(1, kTabTop, b, kTabHeight);
  places.elements[51] = QRect(b - 15, kTabTop, 16, kTabHeight);
  const int e1 = takeExtra();
  places.elements[48] = QRect(b + 1, kTabTop, b + e1, kTabHeight);
  const int e2 = takeExtra();
  places.elements[6] = QRect(2 * b + 1 + e1, kTabTop, b + e2, kTabHeight);
  if (feedTab) {
    places.elements[7] = QRect(3 * b + 1 + e1 + e2, kTabTop, b + takeExtra(), kTabHeight);
  }
  return places;
}

int TabRowElementAt(int width, bool feedTab, bool arrowShown, const QPoint& point) {
  const TabRowPlaces row = LayoutTabRowPlaces(width, feedTab);
  if (arrowShown && row.elements.at(51).contains(point)) return 51;
  for (const auto& [id, rect] : row.elements) {
    if (id != 51 && rect.contains(point)) return id;
  }
  return 0;
}

TopButtonPlaces LayoutTopButtonPlaces(std::uint32_t productType, int webMailTextLength) {
  TopButtonPlaces places;
  if (productType == 1) {
    places.elements[15] = QRect(100, 92, 25, 25);
    places.elements[9] = QRect(128, 92, 25, 25);
    return places;
  }
  // By the length of the count: none, 1, 2, 3 or more characters.
  static constexpr int kCountWidth[] = {25, 33, 38, 44};
  static constexpr int kMailClientX[] = {128, 136, 141, 147};
  static constexpr int kHelpX[] = {156, 164, 169, 175};
  const int t = std::clamp(webMailTextLength, 0, 3);
  places.elements[19] = QRect(100, 92, kCountWidth[t], 25);
  places.elements[15] = QRect(kMailClientX[t], 92, 25, 25);
  places.elements[9] = QRect(kHelpX[t], 92, 25, 25);
  if (t == 1) places.countLook = CountButtonLook{7, 5, 22, 2};
  if (t >= 2) places.countLook = CountButtonLook{5, 5, 20, 2};
  return places;
}

MainLayout LayoutMainWindow(const MainLayoutInput& in) {
  const int w = in.width;
  const int h = in.height;
  MainLayout layout;
  std::map<int, QRect>& e = layout.elements;
  // The group buttons: the create button makes room for the administration button.
  if (in.groupAdmin) {
    e[32] = QRect(w - 110, 201, 70, 25);
    e[33] = QRect(w - 35, 201, 25, 25);
  } else {
    e[32] = QRect(w - 80, 201, 70, 25);
  }
  // Header: avatar, signature, window buttons, weather, title picture.
  e[25] = QRect(17, 41, 75, 75);
  layout.avatarFrame = QRect(15, 38, 110, 110);
  e[34] = QRect(99, 71, w - 168, 21);
  e[35] = QRect(104, 71, w - 178, 21);
  e[3] = QRect(w - 30, 0, 0, 0);
  e[1] = QRect(w - 60, 0, 0, 0);
  e[20] = QRect(w - 90, 0, 0, 0);
  e[16] = QRect(100, 92, 25, 25);
  e[27] = QRect(w - 58, 35, 48, 48);
  e[50] = QRect(0, 0, 0, 0);
  e[28] = QRect(in.logoWidth + 5, 13, 60, 15);
  e[29] = QRect(in.logoWidth - 6, 13, 80, 15);
  // Search band.
  e[26] = QRect(4, 131, 30, 25);
  e[22] = QRect(w - 83, 131, 21, 25);
  e[21] = QRect(w - 61, 131, 35, 25);
  e[23] = QRect(w - 25, 131, 21, 25);
  layout.searchBox = QRect(29, 134, w - 114, 18);
  // Below the tabs: the refresh button, the sub-view buttons and the buttons at their right.
  e[13] = QRect(w - 25, 165, 22, 23);
  e[24] = QRect(11, 170, w - 10, 16);
  e[31] = QRect(8, 196, 71, 34);
  e[30] = QRect(82, 196, 71, 34);
  e[42] = QRect(8, 196, 71, 34);
  e[43] = QRect(82, 196, 71, 34);
  e[44] = QRect(8, 196, 85, 34);
  e[45] = QRect(96, 196, 85, 34);
  e[46] = QRect(w - 35, 201, 0, 0);
  e[41] = QRect(w - 80, 201, 70, 25);
  // Bottom bar.
  e[17] = QRect(10, h - 42, 0, 0);
  e[10] = QRect(55, h - 42, 0, 0);
  e[11] = QRect(95, h - 42, 0, 0);
  e[14] = QRect(135, h - 42, 0, 0);
  e[40] = QRect(w - 46, h - 46, 0, 0);
  for (const auto& [id, rect] : LayoutTabRowPlaces(w, in.feedTab).elements)
    e[id] = rect;
  TopButtonPlaces top = LayoutTopButtonPlaces(in.productType, in.webMailTextLength);
  for (const auto& [id, rect] : top.elements)
    e[id] = rect;
  layout.countLook = top.countLook;
  layout.contactPane = QRect(2, 231, w - 4, h - 278);
  layout.staffPane = QRect(2, 196, w - 4, h - 243);
  layout.appCenter = QRect(1, 196, w - 2, h - 243);
  return layout;
}

bool KeepsWindowSize(int width, int height, bool maximised) {
  return !maximised && width >= 287 && height >= 600;
}

int BackgroundLayoutWidth(const QString& skinFolder, int pictureWidth) {
  for (const char* own : {"/purple", "/pink", "/green"}) {
    if (skinFolder.contains(QLatin1String(own))) return pictureWidth;
  }
  return kDefaultBackgroundWidth;
}

std::vector<BackgroundPiece> MainBackgroundPieces(int width, int height, int bw) {
  std::vector<BackgroundPiece> pieces;
  pieces.push_back({QRect(100, kTopBandHeight, 10, 30), QRect(0, 0, width, height)});
  AddBand(pieces, width, bw, 0, 0, kTopBandHeight);
  const int bottom = height - kBottomBandHeight;
  pieces.push_back({QRect(0, kTopBandHeight, 80, 10), Edges(0, kTopBandHeight, 80, bottom)});
  pieces.push_back(
      {QRect(bw - 20, kTopBandHeight, 20, 10), Edges(width - 20, kTopBandHeight, width, bottom)});
  AddBand(pieces, width, bw, kBottomBandTop, bottom, kBottomBandHeight);
  return pieces;
}
