// The log text of an answer's result code comes from its table: a listed code gives its text
// (none for a code listed without one), any other code the fallback.

#include <gtest/gtest.h>

#include <QString>

#include "ResultTexts.h"

namespace {

constexpr ResultText kTable[] = {{0, nullptr}, {2, u"two"}, {3, u"three"}};

TEST(ResultTextsTest, ACodeGivesItsTextOrTheFallback) {
  struct Case {
    std::uint32_t code;
    const char16_t* fallback;
    const char16_t* expected;
  };
  const Case cases[] = {
      {2, nullptr, u"two"},    {3, u"other", u"three"}, {0, u"other", nullptr},
      {1, u"other", u"other"}, {7, nullptr, nullptr},   {0xFFFFFFFF, u"other", u"other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const char16_t* text = FindResultText(kTable, c.code, c.fallback);
    if (!c.expected) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(QString::fromUtf16(text), QString::fromUtf16(c.expected));
    }
  }
}

}  // namespace
