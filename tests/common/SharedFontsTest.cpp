// A line of text fitted into the room it has: whole whenever its letters end within the room,
// also when the font sets them at fractional positions (as an X session without full hinting
// does), and cut with "…" to the room only when it does not fit.

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <cmath>

#include "SharedFonts.h"

namespace {

TEST(SharedFonts, ATextIsCutOnlyWhenItDoesNotFit) {
  QFont hinted = MakeSkinFont(18, 600, false, QStringLiteral("宋体"));
  QFont fractional = hinted;
  fractional.setHintingPreference(QFont::PreferNoHinting);
  const char* names[] = {"alice", "bob", "carol", "dave", "erin", "ca中文", "Mallory Quinn"};
  for (const QFont& font : {hinted, fractional}) {
    const QFontMetricsF metrics(font);
    for (const char* utf8 : names) {
      const QString name = QString::fromUtf8(utf8);
      SCOPED_TRACE(std::string(utf8) +
                   (font.hintingPreference() == QFont::PreferNoHinting ? " fractional" : ""));
      const qreal advance = metrics.horizontalAdvance(name);
      const int natural = static_cast<int>(std::ceil(advance));
      // Room to spare and exactly the room the letters need: the name whole, in its width.
      for (int room : {natural + 40, natural}) {
        const FittedText fitted = FitText(font, nullptr, name, room);
        EXPECT_EQ(fitted.text, name) << room;
        EXPECT_EQ(fitted.width, natural) << room;
      }
      // Too little room: the name cut with the ellipsis, and what shows stays in the room.
      const int room = natural * 2 / 3;
      const FittedText cut = FitText(font, nullptr, name, room);
      EXPECT_NE(cut.text, name);
      EXPECT_TRUE(cut.text.isEmpty() || cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
      EXPECT_LE(metrics.horizontalAdvance(cut.text), room);
      EXPECT_EQ(cut.width, room);
    }
  }
}

}  // namespace
