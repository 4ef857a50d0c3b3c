// A skinned dialog paints only what a paint asks for: a change of one element (the scroll bar
// beside a growing message view) redraws the skin under that strip, not the whole window, and
// the strip shows what a paint of the whole window shows there.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ExDialog.h"

namespace {

// Draws a skin whose every pixel differs from its neighbours' (a scaled picture, a gradient, a
// frame and a text) and records what each drawing could reach: the part of the window its
// painter's device covers.
class PatternDialog : public CExDialog {
 public:
  PatternDialog() : CExDialog(nullptr) {
    resize(300, 200);
    m_picture = QImage(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < m_picture.height(); ++y)
      for (int x = 0; x < m_picture.width(); ++x)
        m_picture.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 255));
  }

  std::vector<QRect> reached;

 protected:
  void DrawDialog(QPainter* dc) override {
    const QRect device(0, 0, dc->device()->width(), dc->device()->height());
    reached.push_back(dc->transform().inverted().mapRect(device) &
                      (dc->hasClipping() ? dc->clipBoundingRect().toAlignedRect() : rect()));
    dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc->drawImage(QRect(0, 0, width(), height() / 2), m_picture);
    QLinearGradient gradient(0, height() / 2, width(), height());
    gradient.setColorAt(0, Qt::darkGreen);
    gradient.setColorAt(1, Qt::yellow);
    dc->fillRect(QRect(0, height() / 2, width(), height() - height() / 2), gradient);
    dc->setPen(Qt::red);
    dc->drawRect(rect().adjusted(5, 5, -6, -6));
    dc->drawText(QRect(20, 120, 200, 40), Qt::AlignLeft, QStringLiteral("会议 12:30"));
  }

 private:
  QImage m_picture;
};

// The largest difference of one colour channel between two pictures of the same size.
int LargestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

}  // namespace

TEST(SkinDialogPaintTest, APaintOfAStripDrawsTheStripAsTheWholeWindowShowsIt) {
  PatternDialog dialog;
  dialog.show();
  const QImage whole = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(whole.size(), QSize(300, 200));
  ASSERT_FALSE(dialog.reached.empty());
  EXPECT_EQ(dialog.reached.back(), dialog.rect());

  const QRect strips[] = {
      {286, 5, 14, 160},   // the scroll bar's strip at the right edge
      {0, 0, 1, 1},        // the top left pixel
      {120, 90, 60, 25},   // across the picture's and the gradient's edge
      {10, 115, 180, 50},  // over the text
      {0, 199, 300, 1},    // the bottom line
  };
  for (const QRect& strip : strips) {
    SCOPED_TRACE(testing::Message()
                 << strip.x() << ',' << strip.y() << ' ' << strip.width() << 'x' << strip.height());
    const QImage part = dialog.grab(strip).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(part.size(), strip.size());
    // A scaled picture and a gradient sampled from another first pixel round to within one step.
    EXPECT_LE(LargestDifference(part, whole.copy(strip)), 1);
    ASSERT_FALSE(dialog.reached.empty());
    EXPECT_TRUE(strip.contains(dialog.reached.back()))
        << dialog.reached.back().x() << ',' << dialog.reached.back().y() << ' '
        << dialog.reached.back().width() << 'x' << dialog.reached.back().height();
  }
}
