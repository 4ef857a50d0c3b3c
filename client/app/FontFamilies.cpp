/*
 * Reads the font database's family names, sorts them in descending order and replaces the shared
 * list with the result.
 */
#include "FontFamilies.h"

#include <QFontDatabase>

#include <algorithm>

QStringList g_fontFamilies;

bool CompareFontNamesDescending(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseSensitive) > 0;
}

void CollectFontFamilies() {
  QStringList families = QFontDatabase::families();
  std::sort(families.begin(), families.end(), CompareFontNamesDescending);
  g_fontFamilies = families;
}
