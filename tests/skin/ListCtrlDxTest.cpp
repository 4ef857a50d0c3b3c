// The report list and its header on screen: cell colours, text places, grid, selection and
// pictures in pixels; header backgrounds and height; the zero-sum divider drag; keys; and a
// list of a hundred thousand rows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include <memory>
#include <numeric>

#include "Colorref.h"
#include "GeneratedSkin.h"
#include "ListCtrlDx.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"

namespace {

constexpr int kRowHeight = 22;

// A list of three columns (100, 120, 100 pixels) and five rows, shown.
std::unique_ptr<CListCtrlDx> MakeList(int rows = 5) {
  auto list = std::make_unique<CListCtrlDx>();
  list->AddColumn(QStringLiteral("名称"), 0, 100);
  list->AddColumn(QStringLiteral("大小"), 1, 120);
  list->AddColumn(QStringLiteral("类型"), 2, 100);
  list->SetRowHeight(kRowHeight);
  for (int r = 0; r < rows; ++r) {
    list->InsertItem(r, QStringLiteral("HHHH%1").arg(r));
    list->SetItemText(r, 1, QStringLiteral("HHHH%1").arg(r * 10));
    list->SetItemText(r, 2, QStringLiteral("HHHH"));
  }
  // The columns take 320 of the 360 pixels and the default five rows 110 of the 200, so the tests
  // can sample every default cell without scrolling.
  list->resize(360, 200);
  ShowActive(list.get());
  return list;
}

// The rectangle of a cell in the list's pixels.
QRect CellRect(CListCtrlDx& list, int row, int column) {
  // visualRect answers in viewport coordinates, while Grab of the list includes the header and any
  // frame. The shift by the viewport's position makes the rectangle usable on such an image.
  return list.visualRect(list.Model().index(row, column))
      .translated(list.viewport()->mapTo(&list, QPoint(0, 0)));
}

// The first column of the area that holds ink of the colour, or -1.
int FirstInkColumn(const QImage& image, const QRect& area, const QColor& ink, const QColor& paper) {
  // Probes strips one pixel wide from left to right. The result is an x of the image, not of the
  // area, so callers subtract the cell's left edge to get an offset.
  for (int x = area.left(); x <= area.right(); ++x) {
    if (HasInk(image, QRect(x, area.top(), 1, area.height()), ink, paper)) return x;
  }
  return -1;
}

}  // namespace

TEST(ListCtrlDx, ColourRuleInPixels) {
  // Declared before the list, so that the list is destroyed first, while the skin's program folder
  // is still set.
  GeneratedSkin skin;
  auto list = MakeList();
  // Pure red is the special case here: the record is added like the blue one, yet row 1 must keep
  // its grey text, whereas row 2 turns blue.
  list->AddColourRecord(ReportColourKind::CellText, 1, 0, RGB(255, 0, 0));
  list->AddColourRecord(ReportColourKind::CellText, 2, 0, RGB(22, 143, 221));
  list->AddColourRecord(ReportColourKind::ColumnBackground, 0, 2, RGB(255, 255, 0));
  list->AddColourRecord(ReportColourKind::CellBackground, 3, 2, RGB(0, 255, 0));
  const QImage image = Grab(list.get());
  const QColor grey(68, 68, 68), red(255, 0, 0), blue(22, 143, 221);
  EXPECT_TRUE(HasInk(image, CellRect(*list, 1, 0), grey));
  EXPECT_FALSE(HasInk(image, CellRect(*list, 1, 0), red));
  EXPECT_TRUE(HasInk(image, CellRect(*list, 2, 0), blue));
  EXPECT_FALSE(HasInk(image, CellRect(*list, 2, 0), grey));
  // Two pixels in from the right edge and one below the top, the sample lies clear of the short
  // left-aligned text. Row 0 shows the yellow of the column; in row 3 the green of the cell must
  // win over it.
  EXPECT_EQ(image.pixelColor(CellRect(*list, 0, 2).topRight() + QPoint(-2, 1)),
            QColor(255, 255, 0));
  EXPECT_EQ(image.pixelColor(CellRect(*list, 3, 2).topRight() + QPoint(-2, 1)), QColor(0, 255, 0));
  // Without the grid flag no grid line.
  EXPECT_EQ(image.pixelColor(CellRect(*list, 0, 0).bottomRight() - QPoint(2, 0)),
            QColor(Qt::white));
}

// Column 0's text starts 11 pixels into the list, column 1's (at x 100) 11 pixels into it.
TEST(ListCtrlDx, TextOffsetsGridAndSelection) {
  GeneratedSkin skin;
  auto list = MakeList();
  list->m_bGridLines = true;
  list->SetItemSelected(2, true);
  const QImage image = Grab(list.get());
  const QColor grey(68, 68, 68);
  // Cell rectangles are in list pixels, so this offset is taken off again to compare with column
  // positions, which count from the viewport's left edge.
  const int originX = list->viewport()->mapTo(list.get(), QPoint(0, 0)).x();
  for (int column : {0, 1}) {
    const QRect cell = CellRect(*list, 0, column);
    ASSERT_EQ(cell.left() - originX, column == 0 ? 0 : 100);
    const int first = FirstInkColumn(image, cell, grey, Qt::white);
    // The glyph starts within its side bearing of the text rectangle.
    EXPECT_GE(first - originX, cell.left() - originX + 11) << column;
    EXPECT_LE(first - originX, cell.left() - originX + 13) << column;
  }
  const QRect cell = CellRect(*list, 0, 2);
  // QRect::bottom() is the last row inside the cell, not one past it. The grid line therefore
  // takes the 22nd pixel row of the cell, and the row above it still shows the white background.
  EXPECT_EQ(image.pixelColor(cell.left() + 30, cell.bottom()), ColorFromRef(kReportGridColour));
  EXPECT_EQ(image.pixelColor(cell.left() + 30, cell.bottom() - 1), QColor(Qt::white));

  const QRect selected = CellRect(*list, 2, 1);
  const QColor selectedBack = ColorFromRef(list->m_clrSelected);
  // The top right corner is free of glyphs and shows the plain selection colour. The text is then
  // searched against that colour as paper, and has to stay grey on a selected row.
  EXPECT_EQ(image.pixelColor(selected.right() - 2, selected.top() + 1), selectedBack);
  EXPECT_TRUE(HasInk(image, selected, grey, selectedBack));
  EXPECT_EQ(list->GetSelectedRows(), std::vector<int>{2});
}

TEST(ListCtrlDx, PictureMode) {
  GeneratedSkin skin;
  auto list = MakeList(2);
  list->m_nCellMode = ReportCellMode::Picture;
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::magenta);
  // Only row 1 gets a picture, so row 0 can serve as the counterexample at the end of the test.
  ASSERT_TRUE(list->SetItemPicture(1, picture));
  const QImage image = Grab(list.get());
  const QRect cell = CellRect(*list, 1, 1);
  // The picture is drawn in column 1, 2 pixels in from the left and flush with the top. Its 20
  // pixels cover offsets 2 to 21 across and 0 to 19 down, so these two samples are opposite
  // corners and offset 1 must still be background.
  EXPECT_EQ(image.pixelColor(cell.left() + 2, cell.top()), QColor(Qt::magenta));
  EXPECT_EQ(image.pixelColor(cell.left() + 21, cell.top() + 19), QColor(Qt::magenta));
  EXPECT_NE(image.pixelColor(cell.left() + 1, cell.top()), QColor(Qt::magenta));
  // The text follows the picture.
  const int first = FirstInkColumn(image, cell, QColor(68, 68, 68), Qt::white);
  EXPECT_GE(first - cell.left(), 23);
  // The cell is 120 wide, so the right edge moves in by 98 and leaves the first 22 pixels, just
  // the part a picture would cover.
  EXPECT_FALSE(HasInk(image, CellRect(*list, 0, 1).adjusted(0, 0, -(cell.width() - 22), 0),
                      QColor(Qt::magenta)));
}

TEST(HeaderCtrlCl, FlatSkinnedAndHeight) {
  TestSkin skin;
  LoadSkinColors();
  // The band is purple in its upper 11 rows and cyan in its lower 11. Samples near the top and
  // bottom of the header tell whether both halves are painted, and x 85 lies far beyond the band's
  // own width of 2.
  QImage band(2, 22, QImage::Format_RGB32);
  band.fill(QColor(200, 0, 200));
  for (int y = 11; y < 22; ++y) {
    band.setPixelColor(0, y, QColor(0, 200, 200));
    band.setPixelColor(1, y, QColor(0, 200, 200));
  }
  skin.AddPacked(QStringLiteral("headctrl.gif"), band);
  auto list = MakeList();
  CHeaderCtrlCl& header = list->Header();
  EXPECT_EQ(header.height(), 20);
  QImage image = Grab(&header);
  EXPECT_FALSE(header.PaintsFlat());
  EXPECT_EQ(image.pixelColor(85, 2), QColor(200, 0, 200));
  EXPECT_EQ(image.pixelColor(85, 17), QColor(0, 200, 200));

  header.m_bFlatMode = true;
  header.SetHeightFactor(1.2f);
  // The new height reaches the header and the viewport through the event loop, so the geometry is
  // read only after the events have run.
  ProcessEvents();
  // 20 pixels times 1.2 gives 24, which makes y 23 the bottom row, painted in the line colour. The
  // list's viewport has to move down with it and start right below the header.
  EXPECT_EQ(header.height(), 24);
  EXPECT_EQ(list->viewport()->geometry().top(), header.geometry().bottom() + 1);
  image = Grab(&header);
  EXPECT_EQ(image.pixelColor(85, 2), ColorFromRef(g_skinColors.qcolor[12]));
  EXPECT_EQ(image.pixelColor(85, 23), ColorFromRef(g_skinColors.qcolor[13]));
  // Dividers in the line colour after every column but the last.
  EXPECT_EQ(image.pixelColor(99, 10), ColorFromRef(g_skinColors.qcolor[13]));
  // Columns end at 100, 220 and 320, and a divider is the last pixel inside its column: 99 and
  // 219, but nothing at 319.
  EXPECT_EQ(image.pixelColor(219, 10), ColorFromRef(g_skinColors.qcolor[13]));
  EXPECT_NE(image.pixelColor(319, 10), ColorFromRef(g_skinColors.qcolor[13]));
}

// Marker image 0 at the right end of a marked column, the sort image by direction; header
// and cell texts placed by the alignment codes.
TEST(HeaderCtrlCl, ImagesAndAlignment) {
  GeneratedSkin skin;
  auto list = MakeList();
  CHeaderCtrlCl& header = list->Header();
  header.m_bFlatMode = true;
  QImage red(16, 16, QImage::Format_RGB32), blue(16, 16, QImage::Format_RGB32);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  header.AddImage(red);
  header.AddImage(blue);
  // One entry per column: -1 means no marker, 0 picks the first image added, the red one. In the
  // alignment codes below, 0 is left and 2 is right.
  header.m_markerFlags = {-1, 0, -1};
  header.m_textOffsets = {0, 0, 10};
  header.m_strAlignCodes = QStringLiteral("022");
  // A descending sort gives the header direction 1, which selects the second image, the blue one.
  // The texts of column 2 are all equal, so the sort does not affect the cell checks below.
  list->SortItems(2, false);
  const QImage image = Grab(&header);
  // Column 1 ends at 220 and the marker starts 18 pixels before that, so it covers x 202 to 217
  // and y 2 to 17. The two samples are its opposite corners; the same place in unmarked column 0
  // must not be red.
  EXPECT_EQ(image.pixelColor(220 - 18, 2), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(220 - 18 + 15, 17), QColor(Qt::red));
  EXPECT_NE(image.pixelColor(100 - 18, 2), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(320 - 14, 2), QColor(Qt::blue));
  // Left aligned: 5 + 6 pixels into the column, where the cells' texts start.
  const QColor ink = ColorFromRef(header.m_clrText);
  const QColor paper = ColorFromRef(header.m_clrBack);
  const int first = FirstInkColumn(image, QRect(0, 0, 100, 20), ink, paper);
  EXPECT_GE(first, 11);
  EXPECT_LE(first, 13);
  // Right aligned texts end at the column's right; the text offset moves only the left.
  EXPECT_FALSE(HasInk(image, QRect(100, 0, 60, 20), ink, paper));
  EXPECT_TRUE(HasInk(image, QRect(160, 0, 60, 20), ink, paper));
  const QImage cells = Grab(list.get());
  const QRect cell = CellRect(*list, 0, 2);
  // The column is 100 wide, so these are its two halves: right-aligned text leaves the left one
  // empty.
  EXPECT_FALSE(HasInk(cells, cell.adjusted(0, 0, -50, 0), QColor(68, 68, 68)));
  EXPECT_TRUE(HasInk(cells, cell.adjusted(50, 0, 0, 0), QColor(68, 68, 68)));
}

TEST(HeaderCtrlCl, MissingPictureIsFlat) {
  // No header picture is added to this skin and flat mode is not switched on, so PaintsFlat() has
  // to report the fallback by itself.
  TestSkin skin;
  LoadSkinColors();
  auto list = MakeList();
  const QImage image = Grab(&list->Header());
  EXPECT_TRUE(list->Header().PaintsFlat());
  EXPECT_EQ(image.pixelColor(85, 2), ColorFromRef(list->Header().m_clrBack));
}

// The divider between two resizable columns of 80-pixel minimums moves with the cursor on
// release, the right one keeping its minimum; the total width never changes.
TEST(HeaderCtrlCl, ZeroSumDividerDrag) {
  GeneratedSkin skin;
  auto list = MakeList();
  CHeaderCtrlCl& header = list->Header();
  header.m_bZeroSumResize = true;
  // Each entry holds the column, its minimum width and whether it may be resized.
  header.m_limits = {{0, 80, true}, {1, 80, true}, {2, 80, true}};
  QWidget* area = header.viewport();
  struct Case {
    int pressX, releaseX;
    bool locked;
    int width0, width1;
  };
  // Columns 0 and 1 share 220 pixels, and the divider takes the x of the release. At 130 that
  // leaves 130 and 90. At 150 the right column would get 70, so it stops at 80 and the left one at
  // 140; at 50 the left one stops at 80 and the right one gets 140. Pressing at 98 still catches
  // the divider at 100.
  const Case cases[] = {
      {100, 130, false, 130, 90},  // 30 to the right
      {98, 150, false, 140, 80},   // 50 to the right: the right column keeps 80
      {100, 150, true, 100, 120},  // locked: nothing moves
      {100, 50, false, 80, 140},   // the left column keeps 80
      {40, 90, false, 100, 120},   // not on a divider
  };
  for (const Case& c : cases) {
    // A drag leaves its widths behind, so each case starts again from 100, 120 and 100.
    list->SetColumnWidth(0, 100);
    list->SetColumnWidth(1, 120);
    list->SetColumnWidth(2, 100);
    header.m_bResizeLocked = c.locked;
    PressMouse(area, QPoint(c.pressX, 10));
    MoveMouse(area, QPoint(c.releaseX, 10));
    // No live resizing while the button is down.
    EXPECT_EQ(list->GetColumnWidth(0), 100);
    ReleaseMouse(area, QPoint(c.releaseX, 10));
    EXPECT_EQ(list->GetColumnWidth(0), c.width0) << c.pressX << "->" << c.releaseX;
    EXPECT_EQ(list->GetColumnWidth(1), c.width1) << c.pressX << "->" << c.releaseX;
    EXPECT_EQ(list->GetColumnWidth(0) + list->GetColumnWidth(1) + list->GetColumnWidth(2), 320);
  }
}

TEST(ListCtrlDx, ArrowKeysAndFit) {
  GeneratedSkin skin;
  auto list = MakeList();
  // At 600 the columns add up to 820 pixels, far wider than the list, which gives the scroll bar a
  // range to move in.
  list->SetColumnWidth(2, 600);
  list->setCurrentIndex(list->Model().index(0, 0));
  list->setFocus();
  ProcessEvents();
  QScrollBar* bar = list->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // Arrow keys are blocked by default, so the first press must leave the bar at 0; the same key
  // scrolls once the flag is cleared.
  PressKey(list.get(), Qt::Key_Right);
  EXPECT_EQ(bar->value(), 0);
  list->m_bArrowKeyBlock = false;
  PressKey(list.get(), Qt::Key_Right);
  EXPECT_GT(bar->value(), 0);

  list->Header().m_limits = {{0, 80, true}, {1, 60, true}, {2, 60, true}};
  list->SetColumnWidth(2, 60);
  list->FitColumnToWidth(3, 1);
  EXPECT_EQ(list->GetColumnWidth(0), 100);
  // Column 1 takes what the others leave: the viewport width less 100 and 60. Those two keep their
  // widths, since both are above their minimums.
  EXPECT_EQ(list->GetColumnWidth(1), list->viewport()->width() - 160);
  EXPECT_EQ(list->GetColumnWidth(2), 60);
}

TEST(ListCtrlDx, ItemOperations) {
  GeneratedSkin skin;
  auto list = MakeList(3);
  EXPECT_EQ(list->GetItemCount(), 3);
  EXPECT_TRUE(list->SetItemData(1, 0xBEEF));
  EXPECT_EQ(list->GetItemData(1), 0xBEEFu);
  EXPECT_EQ(list->InsertItem(1, QStringLiteral("new")), 1);
  // Item data belongs to the row, not to its index: inserting at 1 pushes it from row 1 to 2, and
  // the deletion below brings it back to 1.
  EXPECT_EQ(list->GetItemData(2), 0xBEEFu);
  EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral("new"));
  EXPECT_EQ(list->GetItemText(1, 1), QString());
  EXPECT_FALSE(list->SetItemText(9, 0, QStringLiteral("x")));
  list->SetSingleSelection(true);
  list->SetItemSelected(0, true);
  // In single selection mode choosing row 3 drops row 0.
  list->SetItemSelected(3, true);
  EXPECT_EQ(list->GetSelectedRows(), std::vector<int>{3});
  EXPECT_TRUE(list->DeleteItem(1));
  // The selection moves along with its row too: from 3 to 2 when row 1 goes, then to 0, because
  // that row is HHHH2 and a descending sort puts it first.
  EXPECT_EQ(list->GetFirstSelected(), 2);
  EXPECT_EQ(list->GetItemData(1), 0xBEEFu);
  list->SortItems(0, false);
  EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("HHHH2"));
  EXPECT_EQ(list->GetFirstSelected(), 0);
  EXPECT_EQ(list->Header().m_nSortColumn, 0);
  EXPECT_EQ(list->Header().m_nSortDirection, 1);
  list->DeleteAllItems();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetSelectedCount(), 0);
}

// A hundred thousand rows: filled, sorted, scrolled to the end and painted.
TEST(ListCtrlDx, HundredThousandRows) {
  GeneratedSkin skin;
  auto list = MakeList(0);
  constexpr int kRows = 100000;
  for (int r = 0; r < kRows; ++r) {
    // 7919 shares no factor with 100000, so the remainders run through each value from 0 to 99999
    // once, in scattered order; r = 13 gives 102947 and thus 002947. The largest product, about
    // 792 million, still fits an int. Padding to six digits makes text order equal number order.
    const int row =
        list->InsertItem(r, QStringLiteral("%1").arg((r * 7919) % kRows, 6, 10, QChar(u'0')));
    list->SetItemText(row, 1, QString::number(r));
  }
  ASSERT_EQ(list->GetItemCount(), kRows);
  list->SortItems(0, true);
  EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("000000"));
  EXPECT_EQ(list->GetItemText(kRows - 1, 0), QStringLiteral("099999"));
  list->EnsureVisible(kRows - 1);
  const QImage image = Grab(list.get());
  const QRect last = CellRect(*list, kRows - 1, 0);
  // Both rectangles are in the list's coordinates, so this shows that EnsureVisible really
  // scrolled the last row into view before its text is looked for.
  EXPECT_TRUE(list->viewport()->geometry().contains(last.center()));
  EXPECT_TRUE(HasInk(image, last, QColor(68, 68, 68)));
}

TEST(ListCtrlDx, Screenshots) {
  GeneratedSkin skin;
  CListCtrlDx list;
  list.AddColumn(QStringLiteral("发送者"), 0, 110);
  list.AddColumn(QStringLiteral("文件"), 1, 150);
  list.AddColumn(QStringLiteral("大小"), 2, 80);
  list.Header().m_strAlignCodes = QStringLiteral("002");
  list.SetRowHeight(22);
  list.m_bGridLines = true;
  const char* rows[][3] = {{"张伟", "季度报告.docx", "24 KB"},
                           {"李娜", "预算表（第二版）.xlsx", "1.2 MB"},
                           {"王芳", "会议纪要.pdf", "310 KB"},
                           {"Alice Chen", "design-review-notes.txt", "8 KB"},
                           {"刘洋", "照片.png", "640 KB"}};
  for (const auto& row : rows) {
    const int r = list.InsertItem(list.GetItemCount(), QString::fromUtf8(row[0]));
    list.SetItemText(r, 1, QString::fromUtf8(row[1]));
    list.SetItemText(r, 2, QString::fromUtf8(row[2]));
  }
  // Row 1, column 1 gets blue text; the final picture is checked for it, the only pixel check in
  // this test.
  list.AddColourRecord(ReportColourKind::CellText, 1, 1, RGB(22, 143, 221));
  list.resize(360, 160);
  ShowActive(&list);
  SaveScreenshot(Grab(&list), QStringLiteral("report_list_skin_header"));
  list.SetItemSelected(2, true);
  SaveScreenshot(Grab(&list), QStringLiteral("report_list_selected_row"));
  list.Header().m_bFlatMode = true;
  // Asks for a repaint explicitly after the flag is set, so that the next grab shows the flat
  // header.
  list.Header().viewport()->update();
  const QImage flat = Grab(&list);
  EXPECT_TRUE(HasInk(flat, CellRect(list, 1, 1), QColor(22, 143, 221)));
  SaveScreenshot(flat, QStringLiteral("report_list_flat_header"));
}
