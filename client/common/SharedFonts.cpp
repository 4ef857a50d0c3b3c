#include "SharedFonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include <QFontMetricsF>
#include <QStringList>

namespace {

void InstallFaceSubstitutions() {
  static std::once_flag once;
  std::call_once(once, [] {
    // One sans face for every Windows face, Latin and CJK alike, so that a dialog and a list
    // set the same text in the same letters.
    const QStringList sans = {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("DejaVu Sans")};
    for (const char* face :
         {"宋体", "SimSun", "新宋体", "NSimSun", "微软雅黑", "Microsoft YaHei", "黑体", "SimHei",
          "Tahoma", "Arial", "Verdana", "MS Shell Dlg", "MS Shell Dlg 2"}) {
      QFont::insertSubstitutions(QString::fromUtf8(face), sans);
    }
  });
}

std::array<QFont, 5>& Fonts() {
  static std::array<QFont, 5> fonts;
  return fonts;
}

}  // namespace

QFont MakeSkinFont(int pixelHeight, int weight, bool underline, const QString& face) {
  InstallFaceSubstitutions();
  QFont font(face);
  font.setPixelSize(pixelHeight > 0 ? pixelHeight : 12);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight > 0 ? weight : 400, 100, 900)));
  font.setUnderline(underline);
  font.setStyleStrategy(QFont::PreferDefault);
  return font;
}

FittedText FitText(const QFont& font, const QPaintDevice* device, const QString& text, int room) {
  // Measured at the positions the letters are drawn at (fractional where the font is not
  // fully hinted) and rounded up, so that the whole text never measures wider than it draws.
  const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
  const int natural = static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
  const int width = std::clamp(natural, 0, std::max(room, 0));
  if (width >= natural) return {text, natural};
  return {metrics.elidedText(text, Qt::ElideRight, width), width};
}

void CreateSharedFonts() {
  const QString song = QStringLiteral("宋体");
  const QString tahoma = QStringLiteral("Tahoma");
  Fonts() = {MakeSkinFont(12, 600, false, song), MakeSkinFont(15, 600, false, tahoma),
             MakeSkinFont(12, 400, false, song), MakeSkinFont(15, 600, false, tahoma),
             MakeSkinFont(15, 400, false, tahoma)};
}

const QFont& SharedFont(int index) {
  return Fonts().at(static_cast<std::size_t>(index));
}
