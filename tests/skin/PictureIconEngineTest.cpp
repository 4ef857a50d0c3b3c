// A window's icon of one picture: the window system gets the picture at the sizes it asks for,
// and nothing of it stays behind once the icon is gone.

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "PictureIconEngine.h"

namespace {

QImage Picture() {
  QImage picture(60, 60, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgba(x * 4, y * 4, (x ^ y) * 2, 255));
  return picture;
}

// What the X window system's integration does with a window's icon: each of its sizes as a
// pixmap (and the usual sizes besides, for an icon that lists none).
TEST(PictureIconEngineTest, ThePixmapsHandedOutAreTheIconsOwnAndGoWithIt) {
  const QImage picture = Picture();
  struct Case {
    QSize asked;
    QSize expected;
  };
  const Case cases[] = {{{60, 60}, {60, 60}}, {{16, 16}, {16, 16}}, {{128, 64}, {64, 64}}};
  for (const Case& c : cases) {
    QPixmap handed;
    {
      const QIcon icon = PictureIconEngine::Make(picture);
      ASSERT_EQ(icon.availableSizes(), QList<QSize>{picture.size()});
      handed = icon.pixmap(c.asked);
    }
    EXPECT_EQ(handed.size(), c.expected) << c.asked.width();
    // No other holder shares the pixmap's data: Qt's pixmap icon kept a copy in the shared
    // pixmap cache, so a window's avatar outlived its window.
    EXPECT_TRUE(handed.isDetached()) << c.asked.width();
  }
  const QIcon icon = PictureIconEngine::Make(picture);
  EXPECT_EQ(icon.pixmap(picture.size()).toImage().convertToFormat(picture.format()), picture);
  EXPECT_EQ(icon.actualSize(QSize(30, 40)), QSize(30, 30));
  EXPECT_TRUE(PictureIconEngine::Make(QImage()).isNull());
}

}  // namespace
