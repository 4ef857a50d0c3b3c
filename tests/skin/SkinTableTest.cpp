// The skin generator's table itself: the cells it paints into one sheet stand inside the sheet
// and never share a pixel, so that a window reading one picture of a sheet sees no fragment of
// another.

#include <gtest/gtest.h>

#include <QRect>

#include <vector>

#include "SkinImage.h"

namespace {

struct PaintedStrip {
  QRect rect;  // every frame of the row, side by side
  int row;     // its index among the sheet's rows
};

// The pixels each row of a sheet paints, its frames side by side as the painter lays them.
std::vector<PaintedStrip> Strips(const SkinImage& image) {
  std::vector<PaintedStrip> strips;
  for (size_t i = 0; i < image.rows.size(); ++i) {
    const CellRow& row = image.rows[i];
    const int cellW = row.cellW > 0 ? row.cellW : image.cellW;
    const int cellH = row.cellH > 0 ? row.cellH : image.cellH;
    const int top = row.top >= 0 ? row.top : row.row * image.cellH;
    const int left = row.left >= 0 ? row.left : row.col * cellW;
    strips.push_back({QRect(left, top, cellW * row.frames, cellH), int(i)});
  }
  return strips;
}

}  // namespace

TEST(SkinTable, NoTwoCellsOfASheetShareAPixel) {
  int sheets = 0;
  for (const SkinImage& image : SkinImages()) {
    if (image.rows.size() < 2) continue;
    ++sheets;
    const std::vector<PaintedStrip> strips = Strips(image);
    const QRect sheet(0, 0, image.width, image.height);
    for (size_t a = 0; a < strips.size(); ++a) {
      EXPECT_TRUE(sheet.contains(strips[a].rect)) << qPrintable(image.path) << " row " << a;
      for (size_t b = a + 1; b < strips.size(); ++b) {
        EXPECT_FALSE(strips[a].rect.intersects(strips[b].rect))
            << qPrintable(image.path) << ": row " << a << " and row " << b << " share pixels";
      }
    }
  }
  EXPECT_GT(sheets, 10);  // the table's sheets were reached
}
