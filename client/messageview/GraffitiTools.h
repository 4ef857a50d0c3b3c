#pragma once
// The drawing editor's tools and their settings: which tool is current, the colour, width and
// text size each tool keeps, which buttons show as chosen, and the stroke a new mark of the
// current tool starts as.
//
// Tools: 0 move (the picture frame), 7 pen, 1 arrow, 4 rectangle, 3 ellipse, 5 text. The
// settings of a tool are made with their defaults the first time they are needed: width 3,
// red RGB(255, 0, 0) on swatch 13, text 20 pixels high.

#include <array>
#include <map>
#include <memory>

#include "Colorref.h"

class HStroke;

struct ToolSettings {
  int widthIndex = 3;  // the chosen width button 1 to 5, also the pen width in pixels
  COLORREF color = RGB(255, 0, 0);
  int colorIndex = 13;  // the chosen swatch 0 to 19
  int fontSize = 20;    // text height in pixels (text tool)
};

class CGraffitiTools {
 public:
  enum Tool { kMove = 0, kArrow = 1, kEllipse = 3, kRect = 4, kText = 5, kPen = 7 };
  // Element ids of the buttons.
  static constexpr int kFirstSwatch = 11, kLastSwatch = 30;
  static constexpr int kFirstWidth = 31, kLastWidth = 35;
  static constexpr int kFirstTool = 36, kLastTool = 41;
  static const std::array<COLORREF, 20> kPalette;

  // A click on a tool, swatch or width button: a tool becomes current; a swatch or width is
  // taken by the current tool's settings (a width of the text tool also sets its text size
  // 14, 17, 20, 23 or 26). Other ids change nothing.
  void Click(int id);

  int Tool() const { return m_nTool; }
  bool MoveTool() const { return m_bMoveTool; }
  // The current tool's settings (made with the defaults when missing).
  ToolSettings& Current() { return m_mapToolSettings[m_nTool]; }
  // A tool's settings (made with the defaults when missing).
  ToolSettings& SettingsOf(int tool) { return m_mapToolSettings[tool]; }
  // The tool button that shows as chosen.
  int ToolElement() const;
  // The swatch and width button that show as chosen (0 under the move tool).
  int SwatchElement();
  int WidthElement();
  // A new empty stroke of the current tool (arrow, rectangle, ellipse, text or pencil) with
  // its settings; none for the move tool.
  std::unique_ptr<HStroke> CreateStroke();

  // The tool of a tool button, or -1.
  static int ToolOfElement(int id);

 private:
  int m_nTool = kPen;
  bool m_bMoveTool = false;
  std::map<int, ToolSettings> m_mapToolSettings;
};
