#pragma once
// Where the main window puts its elements, its search box and its content areas for a client
// size, and how it paints its background from the skin's background picture. Pure functions
// of their inputs: the window applies the places and paints the pieces.

#include <QRect>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The element ids of the tab row.
inline constexpr int kTabElements[] = {4, 5, 6, 7, 47, 48, 51};

struct MainLayoutInput {
  int width = 0;                  // client width
  int height = 0;                 // client height
  bool feedTab = false;           // the activity-feed tab (element 7) is shown
  std::uint32_t productType = 1;  // the organisation's product type
  int webMailTextLength = 0;      // length of the unread web-mail count (element 19's caption)
  bool groupAdmin = false;        // the user administers the organisation's public groups
  int logoWidth = 0;              // width of the title picture (element 50)
};

// The caption offsets and slice edges element 19 takes for a web-mail count.
struct CountButtonLook {
  int textDX = 0;
  int textDY = 0;
  int leftEdge = 0;
  int rightEdge = 0;
};

struct TabRowPlaces {
  std::map<int, QRect> elements;  // 47, 51, 48, 6 and, with the feed tab, 7
};

struct TopButtonPlaces {
  std::map<int, QRect> elements;  // 19 (unless product type 1), 15, 9
  std::optional<CountButtonLook> countLook;
};

struct MainLayout {
  // Element rectangles; an empty size keeps the element's picture size.
  std::map<int, QRect> elements;
  QRect avatarFrame;  // the avatar ring picture
  QRect searchBox;
  // The final rectangles of the content areas: the six contact panes and the two feed panes,
  // the customer-service staff pane, the application centre.
  QRect contactPane;
  QRect staffPane;
  QRect appCenter;
  std::optional<CountButtonLook> countLook;
};

// The tab row at y 160: the tabs share the width minus 2 equally, the first ones taking one
// pixel each of what is left over; the view-menu arrow sits at the right end of the first tab.
TabRowPlaces LayoutTabRowPlaces(int width, bool feedTab);
// The tab element under a client point of the tab row: the view-menu arrow (51) above the first
// tab while it shows, else the tab whose rectangle holds the point; 0 for none.
int TabRowElementAt(int width, bool feedTab, bool arrowShown, const QPoint& point);
// The web-mail, mail-client and help buttons of the header (all three are hidden afterwards).
TopButtonPlaces LayoutTopButtonPlaces(std::uint32_t productType, int webMailTextLength);
// Everything the layout of the main window places.
MainLayout LayoutMainWindow(const MainLayoutInput& input);
// Whether a client size is remembered as the window's size (not maximised, at least
// 287 x 600).
bool KeepsWindowSize(int width, int height, bool maximised);

// One piece of the background: a source rectangle of the picture drawn into a target
// rectangle of the window, stretched when the sizes differ.
struct BackgroundPiece {
  QRect source;
  QRect target;
  bool operator==(const BackgroundPiece&) const = default;
};

// The width the background picture is laid out with: 329, or the picture's own width for the
// skins whose folder is purple, pink or green.
int BackgroundLayoutWidth(const QString& skinFolder, int pictureWidth);
// The background pieces, in painting order, for a client size and a layout width bw: the
// filler over everything, the top band (300 high) and the bottom band (80 high) keeping the
// picture's right part at the window's right edge, and the side strips between them.
std::vector<BackgroundPiece> MainBackgroundPieces(int width, int height, int bw);
