// The program's texts are drawn crisply at the sizes the skins use: every Chinese character of
// the program's sources, in the skins' face, keeps most of its ink in solid strokes instead of
// grey. A sheet of them at each size is written for the eye.

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SharedFonts.h"
#include "SkinTestSupport.h"

namespace {

// The Chinese characters of the program's sources (its texts; comments are English), sorted.
std::vector<QChar> ProgramCharacters() {
  QSet<QChar> found;
  QDirIterator files(qEnvironmentVariable("PQ_TEST_SOURCE_DIR") + QStringLiteral("/client"),
                     {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QChar c : QString::fromUtf8(file.readAll()))
      if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) found.insert(c);
  }
  std::vector<QChar> sorted(found.begin(), found.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// How much of a drawn character's ink lies in solid pixels (darker than mid-grey), from 0 to 1.
double SolidShare(const QImage& drawn) {
  double ink = 0, solid = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      const int grey = qGray(drawn.pixel(x, y));
      const double darkness = 1.0 - grey / 255.0;
      ink += darkness;
      if (grey < 100) solid += darkness;
    }
  }
  return ink > 0 ? solid / ink : 1.0;
}

QImage DrawCharacter(const QFont& font, QChar c, int size) {
  QImage drawn(2 * size, 2 * size, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  QPainter painter(&drawn);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(drawn.rect(), Qt::AlignCenter, QString(c));
  return drawn;
}

TEST(ProgramTexts, EveryCharacterIsDrawnInSolidStrokesAtTheSkinSizes) {
  const std::vector<QChar> characters = ProgramCharacters();
  ASSERT_GT(characters.size(), 300u);
  const QString samples[] = {QStringLiteral("确定要删除吗？ 正在删除文件 该文件已被删除"),
                             QStringLiteral("删除 Pelquardo 登录 2024-03-10 14:05 消息管理器")};
  constexpr int kSheetWidth = 1000;
  struct Size {
    int pixels, weight;
  };
  const Size sizes[] = {{12, 400}, {12, 600}, {13, 400}, {14, 400},
                        {15, 400}, {15, 600}, {16, 400}};
  int sheetHeight = 0;
  for (const Size& size : sizes) {
    const int perRow = kSheetWidth / (size.pixels + 2);
    const int rows = static_cast<int>((characters.size() + perRow - 1) / perRow) + 3;
    sheetHeight += rows * (size.pixels + 6) + 10;
  }
  QImage sheet(kSheetWidth, sheetHeight, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  int y = 0;
  for (const Size& size : sizes) {
    const QFont font = MakeSkinFont(size.pixels, size.weight, false, QStringLiteral("宋体"));
    const int line = size.pixels + 6;
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const QString& sample : samples) {
      painter.drawText(QRect(4, y, kSheetWidth - 8, line), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1 px %2: ").arg(size.pixels).arg(size.weight) + sample);
      y += line;
    }
    int x = 4;
    y += line;
    for (const QChar c : characters) {
      const QImage drawn = DrawCharacter(font, c, size.pixels);
      EXPECT_GE(SolidShare(drawn), 0.45)
          << QString(c).toStdString() << " at " << size.pixels << " px, weight " << size.weight;
      painter.drawText(QRect(x, y, size.pixels + 2, line), Qt::AlignCenter, QString(c));
      x += size.pixels + 2;
      if (x + size.pixels + 2 > kSheetWidth) {
        x = 4;
        y += line;
      }
    }
    y += line + 10;
  }
  painter.end();
  SaveScreenshot(sheet, QStringLiteral("program-texts-sheet"));
}

}  // namespace
