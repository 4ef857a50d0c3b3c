#pragma once
// Where the message box window puts its lists, previews, elements and empty-page texts for a
// client size and a splitter position (the width of the list), and how far the splitter may
// be dragged. Pure functions.

#include <QRect>
#include <QSize>

#include <array>
#include <vector>

#include "SkinGeometry.h"

namespace MessageBoxExLayout {

inline constexpr int kMinListWidth = 240;
inline constexpr int kMinPreviewWidth = 255;
inline constexpr QSize kMinimumSize{800, 510};
inline constexpr QSize kInitialSize{800, 510};
inline constexpr int kDefaultSplitter = 300;
// The strip right of the list that takes the splitter drag.
inline constexpr int kSplitterZone = 10;
// The caption band a double click maximises in.
inline constexpr int kCaptionHeight = 30;

// Element ids 1 to 9 (index 0 unused).
enum Element {
  kMinimise = 1,
  kMaximise = 2,
  kClose = 3,
  kFirstAction = 4,
  kSecondAction = 5,
  kThirdAction = 6,
  kFourthAction = 7,
  kRecentTab = 8,
  kRequestTab = 9,
};
inline constexpr QSize kTabSize{89, 36};

struct Geometry {
  int splitter = 0;     // the splitter after its limits
  QRect listFrame;      // both lists
  QRect previewFrame;   // the three previews
  std::array<QRect, 10> elements{};
  QRect emptyListText;     // "您目前没有未读消息" (120 x 16, centred on the list)
  QRect emptyRequestText;  // "您目前没有收到请求信息" (160 x 16, centred on the list)
  QRect emptyPreviewText;  // "没有消息可预览" (100 x 16, on the preview at the list text's height)
  QRect splitterZone;      // the strip right of the list
  QRect titleText;
};

Geometry LayOut(QSize client, int splitter);
// The x a splitter drag may reach: not nearer than 240 to the list's left edge nor than 255
// to the preview's right edge.
int LimitDrag(int x, const QRect& listFrame, const QRect& previewFrame);
// The background picture (800 x 510) drawn as two panels of nine parts each, split at the
// splitter + 12: the left panel from the picture's columns 0-320, the right one from 480-800.
std::vector<SlicePiece> BackgroundPieces(QSize client, int splitter);
// Whether a point (client coordinates) lies in the splitter's strip.
bool InSplitterZone(const Geometry& geometry, QPoint point);

}  // namespace MessageBoxExLayout
