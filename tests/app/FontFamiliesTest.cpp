#include <QFontDatabase>

#include <gtest/gtest.h>

#include <algorithm>

#include "FontFamilies.h"

namespace {

TEST(FontFamiliesTest, NamesCompareDescendingByCodeUnits) {
  struct Case {
    const char* first;   // sorts first
    const char* second;  // sorts after it
  };
  const Case cases[] = {
      {"宋体", "Arial"},         // U+5B8B above every Latin letter
      {"arial", "Arial"},        // lower case letters have the higher code units
      {"Arial Black", "Arial"},  // a longer name after the same prefix is greater
      {"微软雅黑", "宋体"},      // U+5FAE above U+5B8B
  };
  for (const Case& c : cases) {
    const QString first = QString::fromUtf8(c.first);
    const QString second = QString::fromUtf8(c.second);
    EXPECT_TRUE(CompareFontNamesDescending(first, second)) << c.first << " before " << c.second;
    EXPECT_FALSE(CompareFontNamesDescending(second, first)) << c.second << " after " << c.first;
  }
  EXPECT_FALSE(CompareFontNamesDescending(QStringLiteral("Tahoma"), QStringLiteral("Tahoma")));
}

TEST(FontFamiliesTest, CollectsEveryFamilySorted) {
  g_fontFamilies = {QStringLiteral("stale entry")};
  CollectFontFamilies();
  const QStringList known = QFontDatabase::families();
  ASSERT_FALSE(known.isEmpty());
  EXPECT_EQ(g_fontFamilies.size(), known.size());
  for (const QString& family : known)
    EXPECT_TRUE(g_fontFamilies.contains(family)) << family.toStdString();
  EXPECT_TRUE(
      std::is_sorted(g_fontFamilies.begin(), g_fontFamilies.end(), CompareFontNamesDescending));
}

}  // namespace
