/*
 * Maps button ids to drawing settings and back, and makes strokes from them. Click changes the
 * current tool or that tool's entry in the settings map, so each tool keeps its own colour and
 * width. CreateStroke copies the current entry into a new stroke, so later clicks affect only
 * later strokes. The Element methods go the other way, from the state to the button to show as
 * chosen.
 */
#include "GraffitiTools.h"

#include "HStrokeEllipse.h"
#include "HStrokeLine.h"
#include "HStrokePencil.h"
#include "HStrokeRect.h"
#include "HStrokeText.h"

namespace {

// Tool buttons 36 to 41 in order.
constexpr int kToolOrder[] = {CGraffitiTools::kMove,    CGraffitiTools::kPen,
                              CGraffitiTools::kArrow,   CGraffitiTools::kRect,
                              CGraffitiTools::kEllipse, CGraffitiTools::kText};

}  // namespace

// Swatch ids index this table as id - 11, so its order must match the buttons. A new tool starts
// with RGB(255, 0, 0), while clicking the swatch at index 13 takes RGB(237, 28, 36).
const std::array<COLORREF, 20> CGraffitiTools::kPalette = {
    RGB(255, 255, 255), RGB(195, 195, 195), RGB(185, 122, 87), RGB(255, 174, 201),
    RGB(255, 201, 14),  RGB(239, 228, 176), RGB(181, 230, 29), RGB(153, 217, 234),
    RGB(112, 146, 190), RGB(200, 191, 231), RGB(0, 0, 0),      RGB(127, 127, 127),
    RGB(136, 0, 21),    RGB(237, 28, 36),   RGB(255, 127, 39), RGB(255, 242, 0),
    RGB(34, 177, 76),   RGB(0, 162, 232),   RGB(63, 72, 204),  RGB(155, 58, 157),
};

int CGraffitiTools::ToolOfElement(int id) {
  return id >= kFirstTool && id <= kLastTool ? kToolOrder[id - kFirstTool] : -1;
}

void CGraffitiTools::Click(int id) {
  // The move tool is 0, so -1 marks an id that is no tool and the test is >= 0.
  if (const int tool = ToolOfElement(id); tool >= 0) {
    m_nTool = tool;
    m_bMoveTool = tool == kMove;
  } else if (id >= kFirstSwatch && id <= kLastSwatch) {
    ToolSettings& settings = Current();
    settings.colorIndex = id - kFirstSwatch;
    settings.color = kPalette[settings.colorIndex];
  } else if (id >= kFirstWidth && id <= kLastWidth) {
    ToolSettings& settings = Current();
    const int k = id - kFirstWidth;
    // Button 33 gives k = 2, hence width 3 and, for the text tool, 14 + 3 * 2 = 20 pixels.
    settings.widthIndex = k + 1;
    if (m_nTool == kText) settings.fontSize = 14 + 3 * k;
  }
}

int CGraffitiTools::ToolElement() const {
  for (int id = kFirstTool; id <= kLastTool; ++id)
    if (ToolOfElement(id) == m_nTool) return id;
  return 0;
}

int CGraffitiTools::SwatchElement() {
  return m_bMoveTool ? 0 : kFirstSwatch + Current().colorIndex;
}

int CGraffitiTools::WidthElement() {
  return m_bMoveTool ? 0 : kFirstWidth + Current().widthIndex - 1;
}

std::unique_ptr<HStroke> CGraffitiTools::CreateStroke() {
  std::unique_ptr<HStroke> stroke;
  switch (m_nTool) {
    case kArrow:
      stroke = std::make_unique<HStrokeLine>();
      break;
    case kEllipse:
      stroke = std::make_unique<HStrokeEllipse>();
      break;
    case kRect:
      stroke = std::make_unique<HStrokeRect>();
      break;
    case kText:
      stroke = std::make_unique<HStrokeText>();
      break;
    case kPen:
      stroke = std::make_unique<HStrokePencil>();
      break;
    default:
      // CGraffitiStrokes::Add ignores the null returned for the move tool.
      return nullptr;
  }
  const ToolSettings& settings = Current();
  stroke->m_crColor = settings.color;
  stroke->m_nPenWidth = settings.widthIndex;
  stroke->m_nFontHeight = settings.fontSize;
  stroke->m_nPenStyle = HStroke::kPenSolid;
  return stroke;
}
