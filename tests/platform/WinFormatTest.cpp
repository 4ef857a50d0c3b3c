/*
 * Pins down how WinFormat turns printf-style formats and typed arguments into text. The first four
 * tests hand ExpectAll a table of expected and actual strings, so all calls of a table have run
 * before the first comparison. The conversion in the format, not the argument's own type, decides
 * an integer's width and sign. The last test changes process-wide state, the C locale, and puts it
 * back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "WinFormat.h"

namespace {

struct Case {
  QString expected;
  QString actual;
};

void ExpectAll(std::initializer_list<Case> cases) {
  int row = 0;
  for (const Case& c : cases) {
    // A mismatch does not stop the loop, and rows count from zero: "row 2" is the third entry.
    EXPECT_EQ(c.actual, c.expected) << "row " << row;
    ++row;
  }
}

}  // namespace

TEST(WinFormat, IntegersTakeTheirWidthFromTheFormat) {
  const std::uint32_t big = 3000000000u;
  const std::int64_t huge = 1234567890123456789LL;
  // %ld reads 32 bits even where long has 64, so 3000000000 becomes 3000000000 - 4294967296 =
  // -1294967296. For the value 0, %.0d prints nothing and %#x adds no prefix.
  ExpectAll({
      {"-1", WinFormat(u"%d", 0xFFFFFFFFu)},
      {"-1", WinFormat(u"%i", std::uint64_t{0x1FFFFFFFFull})},
      {"4294967295", WinFormat(u"%u", -1)},
      {"-1294967296", WinFormat(u"%ld", big)},
      {"3000000000", WinFormat(u"%lu", big)},
      {"3000000000", WinFormat(u"%u", big)},
      {"1234567890123456789", WinFormat(u"%lld", huge)},
      {"-1234567890123456789", WinFormat(u"%I64d", -huge)},
      {"18446744073709551615", WinFormat(u"%I64u", -1)},
      {"18446744073709551615", WinFormat(u"%llu", -1)},
      {"2112454933", WinFormat(u"%I32d", huge)},  // the low 32 bits, 0x7DE98115
      {"-9223372036854775808", WinFormat(u"%lld", std::numeric_limits<std::int64_t>::min())},
      {"-2147483648", WinFormat(u"%d", std::numeric_limits<std::int32_t>::min())},
      {"-1", WinFormat(u"%hd", 0xFFFF)},
      {"65535", WinFormat(u"%hu", -1)},
      {"ff", WinFormat(u"%x", 255)},
      {"FF", WinFormat(u"%X", 255)},
      {"ffffffff", WinFormat(u"%x", -1)},
      {"ffffffffffffffff", WinFormat(u"%llx", -1)},
      {"17", WinFormat(u"%o", 15)},
      {"0x1f 0X1F 017 0", WinFormat(u"%#x %#X %#o %#x", 31, 31, 15, 0)},
      {"2026-03-05", WinFormat(u"%04d-%02d-%02d", 2026, 3, 5)},
      {"   42|42   |00042|+42| 42", WinFormat(u"%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42)},
      {"-0042|  -42", WinFormat(u"%05d|%5d", -42, -42)},
      {"  007|007|", WinFormat(u"%5.3d|%.3d|%.0d", 7, 7, 0)},
      {"123_456_789", WinFormat(u"%d_%d_%d", 123, 456, 789)},
      {"1", WinFormat(u"%d", true)},
  });
}

TEST(WinFormat, Text) {
  const QString cjk = QStringLiteral("张三的消息");
  // %s takes narrow, UTF-16 and Qt strings alike, and a null pointer prints as empty text.
  // Precision cuts by character, so %.2s keeps two Chinese characters, not two bytes.
  ExpectAll({
      {"ab   |", WinFormat(u"%-5s|", "ab")},
      {"   ab|", WinFormat(u"%5s|", QStringLiteral("ab"))},
      {"abc", WinFormat(u"%.3s", "abcdef")},
      {"你好 张三的消息!", WinFormat(u"%s %S!", u"你好", cjk)},
      {"[张三]", WinFormat(u"[%.2s]", QStringView(cjk))},
      {"A", WinFormat(u"%c", 'A')},
      {"中", WinFormat(u"%c", u'中')},
      {"  x", WinFormat(u"%3c", 'x')},
      {"100%", WinFormat(u"100%%")},
      {"50% done", WinFormat(u"%d%% done", 50)},
      {"", WinFormat(u"%s", static_cast<const char*>(nullptr))},
  });
}

TEST(WinFormat, Reals) {
  // %g keeps six significant digits, so 123456.7 rounds to 123457. The width in %06.1f counts the
  // sign: -003.1 is six characters.
  ExpectAll({
      {" 3.14", WinFormat(u"%5.2f", 3.14159)},
      {"3.141590", WinFormat(u"%f", 3.14159)},
      {"-0.50", WinFormat(u"%.2f", -0.5)},
      {"+2.0", WinFormat(u"%+.1f", 2.0)},
      {"-003.1", WinFormat(u"%06.1f", -3.14159)},
      {"3     |", WinFormat(u"%-6.0f|", 3.14159)},
      {"1.500000e+10", WinFormat(u"%e", 1.5e10)},
      {"1.5E-07", WinFormat(u"%.1E", 1.5e-7)},
      {"0.0001 1e+20 123457", WinFormat(u"%g %g %g", 0.0001, 1e20, 123456.7)},
      {"2.00", WinFormat(u"%.2f", 2)},  // an integer passed to %f
      {"inf -inf", WinFormat(u"%f %f", std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity())},
  });
}

TEST(WinFormat, ArgumentsThatDoNotMatch) {
  // A conversion that runs out of arguments leaves the text around it, hence the trailing space in
  // "1 2 ". Surplus arguments are ignored.
  ExpectAll({
      {"a= b=", WinFormat(u"a=%d b=%s")},
      {"1 2 ", WinFormat(u"%d %d %d", 1, 2)},
      {"1", WinFormat(u"%d", 1, 2, 3)},
      {"[]", WinFormat(u"[%d]", "text")},
      {"[]", WinFormat(u"[%s]", 5)},
      // Not a conversion: printed as written, taking no argument.
      {"%y 7", WinFormat(u"%y %d", 7)},
      {"%*d 7", WinFormat(u"%*d %d", 7)},
      {"end %", WinFormat(u"end %")},
  });
}

TEST(WinFormat, DecimalPointIgnoresTheLocale) {
  // Copied into a string because later setlocale calls may overwrite the buffer it returns.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* german = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    // A failed setlocale leaves the locale as it was, so the skip below has nothing to restore.
    if ((german = std::setlocale(LC_ALL, name)) != nullptr) break;
  }
  if (german == nullptr) GTEST_SKIP() << "no German locale installed";
  const QString printed = WinFormat(u"%5.2f|%g|%e", 3.14159, 0.5, 1.0);
  // Restored as soon as the text is made, since later tests in this process would inherit the
  // German locale.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(printed, " 3.14|0.5|1.000000e+00");
}
