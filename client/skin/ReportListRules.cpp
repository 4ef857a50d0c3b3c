/*
 * Pure calculations for a report list and its header: each function takes plain values and returns
 * new ones, keeping no state between calls. Colour records are searched from the front, column
 * first and then cell, so the more specific one overrides. Cell layout starts from the label
 * rectangle that ReportLabelRect derives, and heading placement uses offsets chosen to line up
 * with it. The two width functions share the minimum lookup and return the given widths unchanged
 * when their input does not fit.
 */
#include "ReportListRules.h"

#include <algorithm>
#include <numeric>

namespace {

const ColumnColor* FindColumnRecord(const std::vector<ColumnColor>* records, int column) {
  if (!records) return nullptr;
  const auto found = std::find_if(records->begin(), records->end(),
                                  [column](const ColumnColor& r) { return r.column == column; });
  return found == records->end() ? nullptr : &*found;
}

const ColumnColor* FindCellRecord(const std::vector<ColumnColor>* records, int row, int column) {
  if (!records) return nullptr;
  const auto found = std::find_if(records->begin(), records->end(), [&](const ColumnColor& r) {
    return r.row == row && r.column == column;
  });
  return found == records->end() ? nullptr : &*found;
}

const HeaderColumnLimit* FindLimit(const std::vector<HeaderColumnLimit>& limits, int column) {
  const auto found =
      std::find_if(limits.begin(), limits.end(),
                   [column](const HeaderColumnLimit& l) { return l.column == column; });
  return found == limits.end() ? nullptr : &*found;
}

// A column without a limit record counts as having minimum 0, so the width functions can still
// shrink it to nothing.
int MinimumOf(const std::vector<HeaderColumnLimit>& limits, int column) {
  const HeaderColumnLimit* limit = FindLimit(limits, column);
  return limit ? limit->minWidth : 0;
}

}  // namespace

ReportCellColours ResolveReportCellColours(const ReportCellState& cell,
                                           const ReportColourRecords& records) {
  ReportCellColours colours;
  // Selection replaces the background outright, skipping both background records, while the text
  // records below are still looked up for a selected cell.
  if (cell.selected) {
    colours.background = cell.selectedBackground;
  } else {
    colours.background = cell.listBackground;
    if (const ColumnColor* r = FindColumnRecord(records.columnBackgrounds, cell.column))
      colours.background = r->colour;
    if (const ColumnColor* r = FindCellRecord(records.cellBackgrounds, cell.row, cell.column))
      colours.background = r->colour;
  }
  COLORREF text = cell.selected ? cell.selectedTextColour : cell.textColour;
  if (const ColumnColor* r = FindColumnRecord(records.columnTexts, cell.column)) text = r->colour;
  if (const ColumnColor* r = FindCellRecord(records.cellTexts, cell.row, cell.column))
    text = r->colour;
  // This runs after both record lookups, so a record can turn a text into the link colour or take
  // it away, but any other recorded colour ends as the standard text colour.
  if (text != kReportLinkColour || cell.mode == ReportCellMode::GreyText) text = kReportTextColour;
  colours.text = text;
  return colours;
}

HeaderTextPlace PlaceHeaderText(const HeaderTextInput& input) {
  // With the list's extra indent of 5, a left-aligned heading starts 11 pixels into its column,
  // where the column's cell texts start (ComputeReportCellLayout), not 12 pixels right of them.
  constexpr int kHeadingIndent = 6;
  QRect rect = input.column;
  rect.setWidth(std::max(0, rect.width() - input.rightReserve));
  const QChar code = input.alignCode;
  if (code != u'0' && code != u'1' && code != u'2') return {rect, Qt::AlignHCenter};
  const int least = input.textOffset + input.extraIndent;
  // With a picture at the right end the reserve already keeps the heading's end clear, so the
  // extra indent is not subtracted a second time.
  const int gap = input.rightReserve > 0 ? 0 : input.extraIndent;
  // In a column 100 wide with offset 0, extra indent 5 and no reserve, a text of 40 gives 55,
  // clamped to 11; a text of 87 gives 8; a text of 95 gives 0, raised to 5.
  const int indent =
      std::clamp(rect.width() - input.textWidth - gap, least, least + kHeadingIndent);
  rect.setLeft(rect.left() + indent);
  const Qt::Alignment align = code == u'0'   ? Qt::AlignLeft
                              : code == u'1' ? Qt::AlignHCenter
                                             : Qt::AlignRight;
  return {rect, align};
}

QRect ReportLabelRect(const QRect& section, int column) {
  return column == 0 ? section.adjusted(4, 0, 0, 0) : section;
}

ReportCellLayout ComputeReportCellLayout(const QRect& label, int column, ReportCellMode mode) {
  ReportCellLayout layout;
  // This undoes the 4 pixels ReportLabelRect added for column 0, so that cell is filled from the
  // column's own left edge; for other columns the fill reaches 4 pixels into the column before.
  layout.fill = label.adjusted(-4, 0, 0, 0);
  const bool textModes = mode != ReportCellMode::Picture;
  QRect text = label;
  // A label of column 0 at 4 already holds the 4-pixel inset, so its text starts at 4 + 7 = 11. A
  // label of column 1 at 100 gets it here: 100 + 4 + 7 = 111, again 11 pixels in.
  if (!(textModes && column == 0 && label.left() == 4)) text.setLeft(label.left() + 4);
  text.setRight(label.right() - 4);
  if (textModes) text.setLeft(text.left() + 7);
  if (mode == ReportCellMode::Picture && column == 1) {
    layout.picture = QRect(label.left() + 2, label.top(), kReportPictureSize, kReportPictureSize);
    // For a label at 100 the picture covers 102 to 121 and the text starts at 104 + 19 = 123, one
    // pixel clear of it.
    text.setLeft(text.left() + 19);
  }
  layout.text = text;
  return layout;
}

std::vector<int> ZeroSumDividerDrag(const std::vector<int>& widths,
                                    const std::vector<HeaderColumnLimit>& limits, int divider,
                                    int cursorX) {
  const int count = static_cast<int>(widths.size());
  if (divider < 0 || divider >= count - 1) return widths;
  // A column without a limit record is passed over just like a fixed or zero-width one.
  auto usable = [&](int c) {
    const HeaderColumnLimit* limit = FindLimit(limits, c);
    return limit && limit->resizable && widths[static_cast<std::size_t>(c)] != 0;
  };
  int left = divider;
  while (left >= 0 && !usable(left))
    --left;
  int right = divider + 1;
  while (right < count && !usable(right))
    ++right;
  if (left < 0 || right >= count) return widths;
  const auto at = [&](int c) { return widths[static_cast<std::size_t>(c)]; };
  const int leftEdge = std::accumulate(widths.begin(), widths.begin() + left, 0);
  // Columns skipped between the left one and the divider keep their width, so they come off the
  // cursor position. With widths 100, 30, 80, the middle one fixed, divider 1 and cursor 150, the
  // left column becomes 120 and the right one 60.
  const int between = std::accumulate(widths.begin() + left + 1, widths.begin() + divider + 1, 0);
  const int newWidth = std::max(cursorX - leftEdge - between, MinimumOf(limits, left));
  int delta = newWidth - at(left);
  // Growth is limited to what the right column has above its minimum; a right column already below
  // it gives nothing. Shrinking needs no limit here, since newWidth already respects the left
  // minimum.
  if (delta > 0) delta = std::min(delta, std::max(0, at(right) - MinimumOf(limits, right)));
  std::vector<int> result = widths;
  result[static_cast<std::size_t>(left)] += delta;
  result[static_cast<std::size_t>(right)] -= delta;
  return result;
}

std::vector<int> FitColumnWidths(const std::vector<int>& widths,
                                 const std::vector<HeaderColumnLimit>& limits, int count, int n,
                                 int available) {
  if (count != static_cast<int>(limits.size()) || count > static_cast<int>(widths.size()) ||
      n < 0 || n >= count) {
    return widths;
  }
  std::vector<int> result = widths;
  int others = 0;
  int otherMinimums = 0;
  for (int c = 0; c < count; ++c) {
    if (c == n) continue;
    int& width = result[static_cast<std::size_t>(c)];
    width = std::max(width, MinimumOf(limits, c));
    others += width;
    otherMinimums += MinimumOf(limits, c);
  }
  const int ownMinimum = MinimumOf(limits, n);
  // With widths 50, 60, 70, minimums of 20 and n = 1, an available width of 300 gives column 1 300
  // - 120 = 180. At 130 the others drop to 20 each and it gets 90. An exact fit also takes the
  // shrinking branch.
  if (ownMinimum + others < available) {
    result[static_cast<std::size_t>(n)] = available - others;
  } else {
    for (int c = 0; c < count; ++c) {
      if (c != n) result[static_cast<std::size_t>(c)] = MinimumOf(limits, c);
    }
    // When even the minimums do not fit, column n keeps its own minimum and the total exceeds the
    // available width.
    result[static_cast<std::size_t>(n)] = std::max(available - otherMinimums, ownMinimum);
  }
  return result;
}
