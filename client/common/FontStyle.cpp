/*
 * Converts a font to the comma-separated style string and back. The face name comes last and is
 * not escaped, so a name with a comma yields more than seven fields and reads back as the
 * defaults.
 */
#include "FontStyle.h"

#include <QStringList>

#include "Log.h"
#include "TextHelpers.h"
#include "WinFormat.h"

namespace {

constexpr int kLargestSize = 330;
constexpr int kSizeWhenTooLarge = 195;
constexpr qsizetype kLongestFaceName = 31;

}  // namespace

QString MakeFontStyleString(bool bold, bool italic, bool underline, bool strikeOut, int size,
                            std::uint32_t color, const QString& faceName) {
  auto flag = [](bool on) { return on ? QStringLiteral("1,") : QStringLiteral("0,"); };
  return flag(bold) + flag(italic) + flag(underline) + flag(strikeOut) +
         WinFormat(u"%d,%d,", size, color) + faceName;
}

void ParseFontStyleString(const QString& text, FontStyle& style) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 7) {
    style = FontStyle{};
    return;
  }
  // Only the exact text "1" switches a flag on; anything else, such as "01", is off.
  style.bold = parts[0] == u"1";
  style.italic = parts[1] == u"1";
  style.underline = parts[2] == u"1";
  style.strikeOut = parts[3] == u"1";
  style.size = ParseDecimalPrefix(parts[4]);
  // 330 itself is kept; 331 becomes 195.
  if (style.size > kLargestSize) {
    LogError(__FILE__, __LINE__, u"字体大小解析不对\r\n");
    style.size = kSizeWhenTooLarge;
  }
  style.color = StringToUInt(parts[5]);
  style.faceName = parts[6];
  if (style.faceName.size() > kLongestFaceName) {
    LogError(__FILE__, __LINE__, u"字体样式解析不对\r\n");
    style.faceName = QStringLiteral("宋体");
  }
}
