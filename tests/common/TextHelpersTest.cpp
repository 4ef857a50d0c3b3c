/*
 * Pins down the exact results of free text functions: number parsing, encoding conversion,
 * escaping, file names, searching, formatting and line wrapping. Most tests run a table of inputs
 * and expected outputs through one function. Several functions change or append to a string or
 * list passed by the caller, so those tests start from known content to show whether it is kept.
 * The tests share no state.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include <cstring>

#include "TextHelpers.h"

namespace {

// Digits are collected across other characters, so "12a3" gives 123 and the minus of "-5" is lost.
// The value wraps at 32 bits, which turns 4294967296 into 0. The full-width digit one is not taken
// as a digit.
TEST(TextHelpers, StringToUIntSkipsNonDigitsAndWraps) {
  struct Case {
    const char16_t* text;
    std::uint32_t value;
  };
  const Case cases[] = {{u"12a3", 123},    {u"-5", 5},         {u"", 0},
                        {u"26367", 26367}, {u"4294967296", 0}, {u"4294967295", 4294967295u},
                        {u"１2", 2}};
  for (const Case& c : cases)
    EXPECT_EQ(StringToUInt(c.text), c.value) << QString::fromUtf16(c.text).toStdString();
}

// Unlike StringToUInt, this accepts leading spaces and a sign, stops at the first other character
// and clamps to the 32-bit range instead of wrapping.
TEST(TextHelpers, ParseDecimalPrefixLikeTheCLibrary) {
  struct Case {
    const char16_t* text;
    std::int32_t value;
  };
  const Case cases[] = {{u"42", 42},
                        {u"  -7x", -7},
                        {u"+3", 3},
                        {u"abc", 0},
                        {u"", 0},
                        {u"2147483647", 2147483647},
                        {u"99999999999", 2147483647},
                        {u"-99999999999", -2147483647 - 1},
                        {u"1.5", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(ParseDecimalPrefix(c.text), c.value);
}

TEST(TextHelpers, AnsiConversions) {
  char buffer[8];
  // The size includes the terminator. In 8 bytes, two three-byte characters and the terminator
  // fit; the third character does not, and the result is false although the buffer holds usable
  // text.
  EXPECT_TRUE(WideToAnsiBuffer(buffer, QStringLiteral("abc"), sizeof(buffer)));
  EXPECT_STREQ(buffer, "abc");
  // "中文字" is 9 bytes: only whole characters that fit are copied.
  EXPECT_FALSE(WideToAnsiBuffer(buffer, QStringLiteral("中文字"), sizeof(buffer)));
  EXPECT_STREQ(buffer, "中文");

  EXPECT_EQ(Utf8ToAnsi(nullptr, buffer, 8), 0);
  // With no buffer the result is the size needed: 3 + 1 bytes plus the terminator is 5. A buffer
  // of 4 is therefore refused with 0, and one of 5 is just enough.
  EXPECT_EQ(Utf8ToAnsi("中a", nullptr, 0), 5);
  EXPECT_EQ(Utf8ToAnsi("中a", buffer, 4), 0);
  EXPECT_EQ(Utf8ToAnsi("中a", buffer, 5), 5);
  EXPECT_STREQ(buffer, "中a");

  QString text = QStringLiteral("keep");
  // Empty input leaves the target as it was. Otherwise the result counts characters, not bytes: 3
  // for a text of 7 bytes.
  EXPECT_EQ(Utf8ToCString("", text), 0);
  EXPECT_EQ(text, QStringLiteral("keep"));
  EXPECT_EQ(Utf8ToCString("中文x", text), 3);
  EXPECT_EQ(text, QStringLiteral("中文x"));
}

// With the flag true only digits pass; with false a decimal point is allowed as well. An empty
// text passes.
TEST(TextHelpers, DigitTests) {
  EXPECT_FALSE(IsDigitString(u"1.5", true));
  EXPECT_TRUE(IsDigitString(u"1.5", false));
  EXPECT_TRUE(IsDigitString(u"", true));
  EXPECT_FALSE(IsDigitString(u"12a", false));
  QString out = QStringLiteral(">");
  // Appends to the output instead of replacing it, so the second call adds "34" to ">1.2".
  KeepDigits(u"a1.b2", false, out);
  EXPECT_EQ(out, QStringLiteral(">1.2"));
  KeepDigits(u"3.4", true, out);
  EXPECT_EQ(out, QStringLiteral(">1.234"));
}

// The mode picks the direction and the format. Mode 0 makes HTML and turns a line break pair into
// one tag, while mode 2 makes one tag for each of its two characters. Mode 4 puts a backslash
// before quotes and backslashes.
TEST(TextHelpers, EscapeTextModes) {
  struct Case {
    int mode;
    const char16_t* in;
    const char16_t* out;
  };
  // Mode 5 decodes a fixed set of upper-case percent codes and leaves "%2f" alone. It handles %25
  // before %20, so "%2520" first becomes "%20" and then a space. Mode 1 escapes braces and
  // backslashes but still turns {br} into a paragraph mark; mode 7 shows that replacement by
  // itself.
  const Case cases[] = {
      {0, u"a<b> c\r\nd", u"a&lt;b&gt;&nbsp;c<br>d"},
      {0, u"\"&\"\n", u"&quot;&amp;&quot;<br>"},
      {2, u"x\r\ny", u"x<br><br>y"},
      {4, u"it's a\\b", u"it\\'s a\\\\b"},
      {5, u"%2520", u" "},
      {5, u"a%2Fb%23c%26d%3De%0Df", u"a/b#c&d=e\r\nf"},
      {5, u"%2f", u"%2f"},
      {1, u"{x}\\{br}", u"\\{x\\}\\\\\r\n\\par "},
      {7, u"{br}", u"\r\n\\par "},
  };
  for (const Case& c : cases) {
    QString text = QString::fromUtf16(c.in);
    // EscapeText both rewrites its argument and returns the result, so the two must agree.
    const QString copy = EscapeText(c.mode, text);
    EXPECT_EQ(text, QString::fromUtf16(c.out)) << c.mode << " " << text.toStdString();
    EXPECT_EQ(copy, text);
  }
}

// Each ampersand is doubled, including those already in a pair, so applying the function twice
// would double them again.
TEST(TextHelpers, EscapeAmpersands) {
  for (auto [in, out] : {std::pair{u"R&D", u"R&&D"}, {u"&&", u"&&&&"}, {u"none", u"none"}}) {
    QString text = QString::fromUtf16(in);
    EscapeAmpersands(text);
    EXPECT_EQ(text, QString::fromUtf16(out));
  }
}

// Removed symbols are replaced by one space per UTF-16 unit, so the length stays the same: a
// surrogate pair leaves two spaces. A digit followed by the keycap mark is blanked together with
// it. Being a surrogate pair is not enough for removal, as the CJK character shows.
TEST(TextHelpers, StripEmoji) {
  struct Case {
    QString in;
    QString out;
  };
  const Case cases[] = {
      {QStringLiteral("你好，世界"), QStringLiteral("你好，世界")},
      {QStringLiteral("1\u20E3!"), QStringLiteral("  !")},
      {QString::fromUcs4(U"a\U0001F600b"), QStringLiteral("a  b")},
      {QString::fromUcs4(U"\U0001F914"), QStringLiteral("  ")},  // supplemental symbols
      {QString::fromUcs4(U"x\U00020000"), QString::fromUcs4(U"x\U00020000")},  // CJK ext. B
      {QStringLiteral("a\u00A9b"), QStringLiteral("a b")},
      {QStringLiteral("\u2600\u2B50\u303D"), QStringLiteral("   ")},
      // A lone high surrogate is copied and does not swallow the character after it.
      {QString(QChar(0xD83D)) + QStringLiteral("\uBC00"),
       QString(QChar(0xD83D)) + QStringLiteral("\uBC00")},
      {QString(QChar(0xD83D)), QString(QChar(0xD83D))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StripEmoji(c.in), c.out) << c.in.toStdString();
}

TEST(TextHelpers, MakeValidFileName) {
  QString name = QStringLiteral("a:b\tc?.txt");
  MakeValidFileName(name);
  EXPECT_EQ(name, QStringLiteral("a_b c_.txt"));
  // The seven reserved characters become one underscore each, while the line break before them
  // adds none. A tab, as above, becomes a space.
  name = QStringLiteral("x\r\n\\\"/|<>*y");
  MakeValidFileName(name);
  EXPECT_EQ(name, QStringLiteral("x_______y"));
}

// A name is either returned unchanged or refused, never repaired. Dots are fine inside a name but
// not as the whole name, and both kinds of slash are refused on every platform, as is an embedded
// null character.
TEST(TextHelpers, ConfineFileName) {
  struct Case {
    QString name;
    bool accepted;
  };
  const Case cases[] = {
      {QStringLiteral("photo.jpg"), true},
      {QStringLiteral("报告 2024.docx"), true},
      {QStringLiteral("..hidden"), true},
      {QStringLiteral("a..b"), true},
      {QString(), false},
      {QStringLiteral("."), false},
      {QStringLiteral(".."), false},
      {QStringLiteral("../etc/passwd"), false},
      {QStringLiteral("/etc/passwd"), false},
      {QStringLiteral("dir/file"), false},
      {QStringLiteral("..\\..\\x.exe"), false},
      {QStringLiteral("C:\\x"), false},
      {QStringLiteral("file\\"), false},
      {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
  };
  for (const Case& c : cases) {
    const std::optional<QString> confined = ConfineFileName(c.name);
    EXPECT_EQ(confined.has_value(), c.accepted) << c.name.toStdString();
    if (confined) {
      EXPECT_EQ(*confined, c.name);
    }
  }
}

// UrlEncodeUtf8 writes upper-case hex, keeps hyphen, underscore and dot, and turns tabs and line
// feeds into %20. UrlEncode writes lower-case hex and encodes those three marks too, so the two
// are not interchangeable where texts are compared.
TEST(TextHelpers, PercentEncoding) {
  EXPECT_EQ(UrlEncodeUtf8(QStringLiteral("a b+中")), QStringLiteral("a%20b%2B%E4%B8%AD"));
  EXPECT_EQ(UrlEncodeUtf8(QStringLiteral("A-z_0.~\t\n/=")),
            QStringLiteral("A-z_0.%7E%20%20%2F%3D"));
  EXPECT_EQ(UrlEncode(QStringLiteral("a b+")), QStringLiteral("a%20b%2b"));
  EXPECT_EQ(UrlEncode(QStringLiteral("x-_.中")), QStringLiteral("x%2d%5f%2e%e4%b8%ad"));
  EXPECT_EQ(UrlEncodeBytes(std::string_view("\xff=", 2)), "%FF%3D");
}

TEST(TextHelpers, Searches) {
  // The closing bracket of the first item comes before the opening marker searched for, so the end
  // marker must be looked up after the start marker.
  const QString text = QStringLiteral("hi [/:smile] there [\\INSAUDIOID:clip.amr] end");
  EXPECT_EQ(ExtractBetween(text, QStringLiteral("[\\INSAUDIOID:"), QStringLiteral("]")),
            QStringLiteral("clip.amr"));
  EXPECT_EQ(ExtractBetween(text, QStringLiteral("<"), QStringLiteral("]")), QString());
  // The start marker is found here but nothing closes it, which gives an empty result just like a
  // missing start.
  EXPECT_EQ(ExtractBetween(text, QStringLiteral("end"), QStringLiteral("]")), QString());
  EXPECT_EQ(LeftOfMarker(text, QStringLiteral(" there")), QStringLiteral("hi [/:smile]"));
  // Without the marker the whole text comes back, not an empty one.
  EXPECT_EQ(LeftOfMarker(text, QStringLiteral("@")), text);
}

TEST(TextHelpers, Formatters) {
  struct Rgb {
    const char16_t* text;
    std::uint32_t color;
  };
  // Red sits in the lowest byte: 209, 229, 255 are D1, E5, FF and give 0xFFE5D1. The last part
  // counts as blue, so "1,2" fills red and blue and leaves green at 0. The value 256 does not fit
  // a byte and ends up as 0.
  const Rgb cases[] = {{u"209,229,255", 0xFFE5D1}, {u"1,2", 0x020001}, {u"7", 0x070000},
                       {u"1,2,3,4", 0x000201},     {u"256,0,0", 0},    {u"", 0}};
  for (const Rgb& c : cases)
    EXPECT_EQ(ParseRgbText(c.text), c.color) << QString::fromUtf16(c.text).toStdString();

  // The text has red first, so the byte order is the reverse of the number's.
  EXPECT_EQ(FormatColorHex(0xFFE5D1), QStringLiteral("D1E5FF"));
  EXPECT_EQ(FormatColorHex(0x000001), QStringLiteral("010000"));
  EXPECT_EQ(FormatIPv4(0xC0A80102), QStringLiteral("192.168.1.2"));
  EXPECT_EQ(FormatHostIPv4(0xC0A80102), QStringLiteral("192.168.1.2"));
  const std::pair<std::uint16_t, const char*> devices[] = {
      {0, "PC"}, {1, "PC"}, {3, "iPhone"}, {4, "Android"}, {7, "Windows Phone"}, {8, ""}};
  for (auto [code, name] : devices)
    EXPECT_EQ(GetDeviceTypeName(code), QString::fromLatin1(name));
}

TEST(TextHelpers, WrapTextByWidth) {
  QFont font;
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  // Measured from the font in use, so the limits below hold whatever font the machine provides.
  const int w = metrics.horizontalAdvance(QStringLiteral("W"));
  ASSERT_GT(w, 0);
  QStringList lines{QStringLiteral("kept")};
  // A line exactly as wide as the limit still fits, so five letters split into 2, 2 and 1. New
  // lines go after those already in the list.
  WrapTextByWidth(QStringLiteral("WWWWW"), lines, 2 * w, metrics);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("kept"), QStringLiteral("WW"), QStringLiteral("WW"),
                                QStringLiteral("W")}));
  // A character wider than the limit: the empty current line is appended first.
  lines.clear();
  WrapTextByWidth(QStringLiteral("W"), lines, w - 1, metrics);
  EXPECT_EQ(lines, (QStringList{QString(), QStringLiteral("W")}));
  lines.clear();
  WrapTextByWidth(QString(), lines, 100, metrics);
  EXPECT_TRUE(lines.isEmpty());
}

}  // namespace
