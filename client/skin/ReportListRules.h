#pragma once
// The rules of the report list and its header, free of any window: cell colours, where a
// cell's text and picture go, the zero-sum divider drag and fitting a column to the width.

#include <QChar>
#include <QRect>

#include <vector>

#include "WinTypes.h"

// A colour recorded for a column (row unused) or for one cell.
struct ColumnColor {
  int row = 0;
  int column = 0;
  COLORREF colour = 0;
};

// The minimum width of a column and whether a divider drag may resize it.
struct HeaderColumnLimit {
  int column = 0;
  int minWidth = 0;
  bool resizable = false;
};

// How cells are drawn: text, text forced to the list grey, or a picture before the text of
// the second column.
enum class ReportCellMode { Text = 0, GreyText = 1, Picture = 2 };

constexpr COLORREF kReportGridColour = 0x00D3D3D3;      // RGB(211,211,211)
constexpr COLORREF kReportTextColour = 0x00444444;      // RGB(68,68,68)
constexpr COLORREF kReportLinkColour = 0x00DD8F16;      // RGB(22,143,221)
constexpr COLORREF kReportSelectedColour = 0x00FFE5D1;  // RGB(209,229,255)
constexpr COLORREF kHeaderFlatBackground = 0x00FEFAEE;  // RGB(238,250,254)
constexpr COLORREF kHeaderFlatLine = 0x00FDE7C7;        // RGB(199,231,253)
constexpr int kReportPictureSize = 20;

// What a cell is painted with.
struct ReportCellColours {
  COLORREF background = 0;
  COLORREF text = 0;
};

// The colours of the cell (row, column): the background from the selection or the list's
// background, the column record and the cell record; the text colour from the base colour and
// the records, of which only RGB(22,143,221) survives: every other text is RGB(68,68,68), and
// so is every text in the grey-text mode. The first matching record of a list wins.
struct ReportColourRecords {
  const std::vector<ColumnColor>* columnBackgrounds = nullptr;
  const std::vector<ColumnColor>* cellBackgrounds = nullptr;
  const std::vector<ColumnColor>* columnTexts = nullptr;
  const std::vector<ColumnColor>* cellTexts = nullptr;
};
struct ReportCellState {
  int row = 0;
  int column = 0;
  bool selected = false;
  ReportCellMode mode = ReportCellMode::Text;
  COLORREF listBackground = 0x00FFFFFF;
  COLORREF selectedBackground = kReportSelectedColour;
  COLORREF textColour = 0;          // the list's text colour
  COLORREF selectedTextColour = 0;  // the system's highlight text colour
};
ReportCellColours ResolveReportCellColours(const ReportCellState& cell,
                                           const ReportColourRecords& records);

// Where a cell's parts go, from its label rectangle (the column's rectangle in the row; for
// column 0 it starts 4 pixels into the column).
struct ReportCellLayout {
  QRect fill;     // the label rectangle widened 4 pixels to the left
  QRect text;     // before vertical centring
  QRect picture;  // the 20 x 20 picture of the picture mode's second column, else empty
};
ReportCellLayout ComputeReportCellLayout(const QRect& label, int column, ReportCellMode mode);
// The label rectangle of a column's cell from the column's rectangle.
QRect ReportLabelRect(const QRect& section, int column);

// Where a column's heading goes. Alignment codes "0", "1" and "2" move the left edge in by the
// column's text offset, the extra indent and 6 pixels (so that a left-aligned heading starts
// where its column's cell texts start) and align the heading left, centred or right; a heading
// too wide for that gives up as much of the 6 pixels as it needs, keeping the extra indent
// clear after it too. Any other code centres the heading over the column.
// The right end stays clear of the picture drawn at the column's right end (the sort arrow or
// the marker), rightReserve pixels wide.
struct HeaderTextInput {
  QRect column;
  QChar alignCode;
  int textOffset = 0;
  int extraIndent = 0;
  int textWidth = 0;
  int rightReserve = 0;
};
struct HeaderTextPlace {
  QRect rect;
  Qt::Alignment align;
};
HeaderTextPlace PlaceHeaderText(const HeaderTextInput& input);

// The zero-sum drag of the divider after column `divider` to header position cursorX: the
// nearest resizable non-empty column at or left of it (L) takes the change, the nearest one
// right of it (R) gives it, each keeping its minimum; the total width stays. Returns the new
// widths, or the old ones when nothing changes (no L or R, or the last divider).
std::vector<int> ZeroSumDividerDrag(const std::vector<int>& widths,
                                    const std::vector<HeaderColumnLimit>& limits, int divider,
                                    int cursorX);

// The widths of the first count columns after fitting column n to the available width: every
// other column at least at its minimum, column n the rest, at least its own minimum; when the
// others at their widths leave too little, they shrink to their minimums first. Unchanged
// when count differs from the number of limits.
std::vector<int> FitColumnWidths(const std::vector<int>& widths,
                                 const std::vector<HeaderColumnLimit>& limits, int count, int n,
                                 int available);
