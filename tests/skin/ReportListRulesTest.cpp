// The report list's rules by table: cell colours, text and picture places, the zero-sum
// divider drag and fitting a column to the width; and its model under Qt's model tester.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include <numeric>

#include "Colorref.h"
#include "ReportListModel.h"
#include "ReportListRules.h"

namespace {

// Checks the report list's drawing and sizing rules as plain functions, without a window: each
// test runs a table of inputs through one rule and compares the colours, rectangles or widths it
// returns. The last test uses the model itself and follows its rows through inserting, sorting and
// removal while Qt's model tester watches the signals. Rectangles here follow QRect, whose right()
// is the last pixel inside.
constexpr COLORREF kRed = RGB(255, 0, 0);
// Blue is the text colour that comes through ResolveReportCellColours unchanged in these cases; a
// red record ends up as kReportTextColour.
constexpr COLORREF kBlue = RGB(22, 143, 221);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

int Sum(const std::vector<int>& widths) {
  return std::accumulate(widths.begin(), widths.end(), 0);
}

}  // namespace

// A record holds row, column and colour. Column records carry row 0 but apply to other rows too:
// cell 1,1 gets its yellow from the record {0, 1}. Of two records for the same column the first
// counts, so the red one after it has no effect.
TEST(ReportListRules, CellColours) {
  const std::vector<ColumnColor> columnBacks = {{0, 1, kYellow}, {0, 1, kRed}};
  const std::vector<ColumnColor> cellBacks = {{2, 1, kGreen}};
  const std::vector<ColumnColor> columnTexts = {{0, 2, kBlue}, {0, 3, kRed}};
  const std::vector<ColumnColor> cellTexts = {
      {1, 0, kRed}, {1, 1, kBlue}, {1, 2, kRed}, {1, 3, kBlue}};
  // The struct keeps pointers, so the four lists must outlive it.
  const ReportColourRecords records{&columnBacks, &cellBacks, &columnTexts, &cellTexts};
  struct Case {
    int row, column;
    bool selected;
    ReportCellMode mode;
    COLORREF background, text;
  };
  // Cell 1,2 has a red cell record over a blue column record: the cell's record is chosen first
  // and only then is its red replaced, so the column's blue does not come back. Cell 1,1 is blue
  // as text or picture but not as grey text. Selection changes the background and leaves the text
  // colour as it was.
  const Case cases[] = {
      {0, 0, false, ReportCellMode::Text, kWhite, kReportTextColour},  // no record
      {1, 0, false, ReportCellMode::Text, kWhite, kReportTextColour},  // red cell text
      {1, 1, false, ReportCellMode::Text, kYellow, kBlue},             // first column record
      {1, 2, false, ReportCellMode::Text, kWhite, kReportTextColour},  // cell wins over column
      {1, 3, false, ReportCellMode::Text, kWhite, kBlue},
      {0, 2, false, ReportCellMode::Text, kWhite, kBlue},              // column record
      {2, 1, false, ReportCellMode::Text, kGreen, kReportTextColour},  // cell background
      {1, 1, false, ReportCellMode::GreyText, kYellow, kReportTextColour},
      {2, 1, true, ReportCellMode::Text, kReportSelectedColour, kReportTextColour},
      {1, 1, true, ReportCellMode::Picture, kReportSelectedColour, kBlue},
  };
  for (const Case& c : cases) {
    ReportCellState cell;
    cell.row = c.row;
    cell.column = c.column;
    cell.selected = c.selected;
    cell.mode = c.mode;
    cell.listBackground = kWhite;
    // Neither this colour nor the white for selected text is expected in any case, so a result
    // that took one of them would fail.
    cell.textColour = RGB(1, 2, 3);
    cell.selectedTextColour = kWhite;
    const ReportCellColours colours = ResolveReportCellColours(cell, records);
    EXPECT_EQ(colours.background, c.background) << c.row << "," << c.column;
    EXPECT_EQ(colours.text, c.text) << c.row << "," << c.column;
  }
  // The list's own colour is blue: it survives like a record's.
  ReportCellState cell;
  cell.textColour = kBlue;
  EXPECT_EQ(ResolveReportCellColours(cell, {}).text, kBlue);
}

// The fill of columns after the first begins 4 pixels left of their section, over the end of the
// column before, while column 0 fills from its own left edge. The text ends 4 pixels before the
// section's last pixel: 95 for a section that ends at 99.
TEST(ReportListRules, CellLayout) {
  struct Case {
    QRect section;
    int column;
    ReportCellMode mode;
    int fillLeft, textLeft, textRight;
    QRect picture;
  };
  // Plain text starts 11 pixels into the section, but 15 in the scrolled column 0, from -10 to 5.
  // In picture mode column 1 has the picture: 20 pixels wide from 102, it ends at 121, and the
  // text starts at 123. The other columns get an empty rectangle and text closer to the edge, at 8
  // and 104.
  const Case cases[] = {
      {QRect(0, 20, 100, 22), 0, ReportCellMode::Text, 0, 11, 95, QRect()},
      {QRect(0, 20, 100, 22), 0, ReportCellMode::GreyText, 0, 11, 95, QRect()},
      {QRect(100, 20, 80, 22), 2, ReportCellMode::Text, 96, 111, 175, QRect()},
      {QRect(100, 20, 80, 22), 1, ReportCellMode::Text, 96, 111, 175, QRect()},
      // column 0 scrolled left: its label no longer starts at x 4
      {QRect(-10, 20, 100, 22), 0, ReportCellMode::Text, -10, 5, 85, QRect()},
      {QRect(0, 20, 100, 22), 0, ReportCellMode::Picture, 0, 8, 95, QRect()},
      {QRect(100, 20, 80, 22), 1, ReportCellMode::Picture, 96, 123, 175, QRect(102, 20, 20, 20)},
      {QRect(100, 20, 80, 22), 2, ReportCellMode::Picture, 96, 104, 175, QRect()},
  };
  for (const Case& c : cases) {
    const ReportCellLayout layout =
        ComputeReportCellLayout(ReportLabelRect(c.section, c.column), c.column, c.mode);
    const auto what = QStringLiteral("x %1 column %2 mode %3")
                          .arg(c.section.x())
                          .arg(c.column)
                          .arg(static_cast<int>(c.mode))
                          .toStdString();
    EXPECT_EQ(layout.fill.left(), c.fillLeft) << what;
    EXPECT_EQ(layout.fill.right(), c.section.right()) << what;
    EXPECT_EQ(layout.text.left(), c.textLeft) << what;
    EXPECT_EQ(layout.text.right(), c.textRight) << what;
    EXPECT_EQ(layout.picture, c.picture) << what;
  }
}

// Headings of the report header: 5 + 6 pixels in (where the cells' texts start) while they
// fit, less (never below the text offset and the extra indent) when they would be cut; clear of
// the arrow or marker at the right end.
TEST(ReportListRules, HeadingPlace) {
  struct Case {
    const char* what;
    QRect column;
    char code;
    int textOffset, textWidth, rightReserve;
    int left, right;  // of the heading's rectangle (right exclusive)
    Qt::Alignment align;
  };
  // A left-aligned heading keeps 5 pixels free at the right end: in a column of 80, a text of 64
  // leaves 80 - 5 - 64 = 11, the full indent, and a text of 65 leaves 10. A text of 48 in 60
  // pixels gets 7. With space reserved for an arrow that gap is dropped: 80 - 14 - 57 = 9. The
  // codes 1 and 2 keep the indent of 11, while an unknown code uses the column from its left edge.
  const Case cases[] = {
      {"short heading", {0, 0, 80, 20}, '0', 0, 24, 0, 11, 80, Qt::AlignLeft},
      {"fits exactly", {100, 0, 80, 20}, '0', 0, 64, 0, 111, 180, Qt::AlignLeft},
      {"a pixel too wide", {100, 0, 80, 20}, '0', 0, 65, 0, 110, 180, Qt::AlignLeft},
      {"four characters in 70", {0, 0, 70, 20}, '0', 0, 48, 0, 11, 70, Qt::AlignLeft},
      {"four characters in 60", {0, 0, 60, 20}, '0', 0, 48, 0, 7, 60, Qt::AlignLeft},
      {"five characters in 80", {0, 0, 80, 20}, '0', 0, 60, 0, 11, 80, Qt::AlignLeft},
      {"never below the extra indent", {0, 0, 40, 20}, '0', 0, 48, 0, 5, 40, Qt::AlignLeft},
      {"text offset kept", {0, 0, 60, 20}, '0', 10, 48, 0, 15, 60, Qt::AlignLeft},
      {"sorted, fits", {0, 0, 80, 20}, '0', 0, 24, 14, 11, 66, Qt::AlignLeft},
      {"sorted, the arrow is the gap", {0, 0, 80, 20}, '0', 0, 57, 14, 9, 66, Qt::AlignLeft},
      {"marker", {0, 0, 100, 20}, '2', 0, 24, 18, 11, 82, Qt::AlignRight},
      {"centred", {0, 0, 100, 20}, '1', 0, 24, 0, 11, 100, Qt::AlignHCenter},
      {"other codes centre over the column", {0, 0, 100, 20}, 'x', 0, 24, 0, 0, 100,
       Qt::AlignHCenter},
      {"other codes keep clear of the arrow", {0, 0, 100, 20}, 'x', 0, 24, 14, 0, 86,
       Qt::AlignHCenter},
  };
  for (const Case& c : cases) {
    HeaderTextInput input;
    input.column = c.column;
    input.alignCode = QChar::fromLatin1(c.code);
    input.textOffset = c.textOffset;
    // The lower bound is the text offset plus this indent: with an offset of 10 the heading stays
    // at 15, although only 7 would let the text fit.
    input.extraIndent = 5;
    input.textWidth = c.textWidth;
    input.rightReserve = c.rightReserve;
    const HeaderTextPlace place = PlaceHeaderText(input);
    EXPECT_EQ(place.rect.left(), c.left) << c.what;
    // Left plus width gives the exclusive right end; QRect::right() would be one less.
    EXPECT_EQ(place.rect.left() + place.rect.width(), c.right) << c.what;
    EXPECT_EQ(place.rect.top(), c.column.top()) << c.what;
    EXPECT_EQ(place.align, c.align) << c.what;
  }
}

// Dragging a divider moves width between a column on its left and one on its right, so the total
// stays the same. A limit names the column, its minimum width and whether it may change.
TEST(ReportListRules, ZeroSumDividerDrag) {
  const std::vector<HeaderColumnLimit> two = {{0, 80, true}, {1, 80, true}};
  const std::vector<HeaderColumnLimit> withFixed = {{0, 80, true}, {1, 30, false}, {2, 60, true}};
  struct Case {
    const char* what;
    std::vector<int> widths;
    const std::vector<HeaderColumnLimit>* limits;
    int divider, cursorX;
    std::vector<int> expected;
  };
  // The divider's own position is the sum of the widths up to it. Divider 0 at 150 dragged to 200
  // asks for 50 pixels, but a right column of 120 can give only 40 before it reaches 80, hence 190
  // and 80. Around the fixed column, divider 1 at 150 dragged to 170 takes 20 from column 2 and
  // gives them to column 0. Where no column on one side can change, the widths stay as they are.
  const Case cases[] = {
      {"50 right", {150, 150}, &two, 0, 200, {200, 100}},
      {"right keeps its minimum", {150, 120}, &two, 0, 200, {190, 80}},
      {"right already at its minimum", {150, 80}, &two, 0, 200, {150, 80}},
      {"left keeps its minimum", {150, 150}, &two, 0, 30, {80, 220}},
      {"last divider", {150, 150}, &two, 1, 400, {150, 150}},
      {"no limits", {150, 150}, nullptr, 0, 200, {150, 150}},
      // the divider after the fixed column moves the columns around it
      {"over a fixed column", {100, 50, 100}, &withFixed, 1, 170, {120, 50, 80}},
      {"fixed column on the left", {100, 50, 100}, &withFixed, 0, 60, {80, 50, 120}},
      {"empty left column skipped", {0, 50, 100}, &withFixed, 1, 60, {0, 50, 100}},
  };
  const std::vector<HeaderColumnLimit> none;
  for (const Case& c : cases) {
    // Without limits no column may be resized, so the widths come back unchanged.
    const std::vector<int> result =
        ZeroSumDividerDrag(c.widths, c.limits ? *c.limits : none, c.divider, c.cursorX);
    EXPECT_EQ(result, c.expected) << c.what;
    EXPECT_EQ(Sum(result), Sum(c.widths)) << c.what;
  }
}

// Column n takes what the others leave of the available width. The others end at their minimums
// here, also when they start below them: 400 - 80 - 60 = 260. With 150 available only 10 would
// remain, so the column stops at its minimum of 50 and the total of 190 exceeds the space. A count
// that doesn't match the limits, or an n past the last column, changes nothing.
TEST(ReportListRules, FitColumnWidths) {
  const std::vector<HeaderColumnLimit> limits = {{0, 80, true}, {1, 50, true}, {2, 60, true}};
  struct Case {
    const char* what;
    std::vector<int> widths;
    int count, n, available;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"the rest of the width", {50, 100, 60}, 3, 1, 400, {80, 260, 60}},
      {"others shrink to their minimums", {100, 100, 90}, 3, 1, 230, {80, 90, 60}},
      {"never below its own minimum", {50, 100, 60}, 3, 1, 150, {80, 50, 60}},
      {"count differs from the limits", {50, 100, 60}, 2, 1, 400, {50, 100, 60}},
      {"column out of range", {50, 100, 60}, 3, 3, 400, {50, 100, 60}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitColumnWidths(c.widths, limits, c.count, c.n, c.available), c.expected) << c.what;
}

TEST(ReportListModel, ChangesSortingAndRemoval) {
  CReportListModel model;
  // Attached before the first change, so that it sees every signal; a broken model contract aborts
  // the test at once.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.InsertColumn(0, QStringLiteral("name"));
  model.InsertColumn(1, QStringLiteral("size"));
  const char* names[] = {"delta", "alpha", "charlie", "bravo", "alpha"};
  for (int i = 0; i < 5; ++i) {
    // A position past the end appends, and the returned row is the real one, which the calls below
    // need.
    const int row = model.InsertRow(99, QString::fromLatin1(names[i]));
    EXPECT_EQ(row, i);
    EXPECT_TRUE(model.SetText(row, 1, QString::number(i)));
    EXPECT_TRUE(model.SetItemData(row, 100 + i));
  }
  EXPECT_FALSE(model.SetText(5, 0, QStringLiteral("x")));
  EXPECT_FALSE(model.SetText(0, 2, QStringLiteral("x")));
  // A negative position means the top. Every earlier row moves down by one, so bravo goes from 3
  // to 4, and this row has no size text.
  EXPECT_EQ(model.InsertRow(-3, QStringLiteral("echo")), 0);

  // A persistent index follows its row rather than its position: row 4 now, 2 after the ascending
  // sort and 3 after the descending one.
  const QPersistentModelIndex bravo = model.index(4, 0);
  ASSERT_EQ(bravo.data().toString(), QStringLiteral("bravo"));
  model.sort(0, Qt::AscendingOrder);
  QStringList order;
  for (int r = 0; r < model.rowCount(); ++r)
    order << model.Text(r, 0) + u'/' + model.Text(r, 1);
  // Stable: the two "alpha" keep their order; item data moves with its row.
  EXPECT_EQ(order.join(u' '), QStringLiteral("alpha/1 alpha/4 bravo/3 charlie/2 delta/0 echo/"));
  // The first alpha was inserted with i = 1, so its item data is 101.
  EXPECT_EQ(model.ItemData(0), 101u);
  EXPECT_EQ(bravo.row(), 2);

  model.sort(0, Qt::DescendingOrder);
  EXPECT_EQ(model.Text(0, 0), QStringLiteral("echo"));
  EXPECT_EQ(bravo.row(), 3);
  // Row 3 is bravo at this point, and removing it must invalidate the persistent index.
  EXPECT_TRUE(model.RemoveRow(3));
  EXPECT_FALSE(bravo.isValid());
  // Five rows remain, numbered 0 to 4, so 5 is refused.
  EXPECT_FALSE(model.RemoveRow(5));
  EXPECT_EQ(model.rowCount(), 5);
  // A column inserted before others moves their texts along.
  model.InsertColumn(0, QStringLiteral("first"));
  EXPECT_EQ(model.Text(0, 1), QStringLiteral("echo"));
  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
}
