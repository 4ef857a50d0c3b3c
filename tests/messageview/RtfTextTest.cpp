// The RTF reader and writer of the plain rich edit: what the reader takes, what it skips, its
// bounds, and the writer's ASCII output that reads back as the same runs.

#include <gtest/gtest.h>

#include "RtfText.h"

namespace {

// Drops the formats, so the tests of the bounds compare only which characters survive, whatever
// runs they were split into.
QString TextOf(const std::vector<RtfRun>& runs) {
  QString text;
  for (const RtfRun& run : runs)
    text += run.text;
  return text;
}

// The arguments are passed on by position. Size 0 and a default, invalid colour stand for values
// the text did not give, so Format({}, 0, {}, true) is bold alone, over no stated face.
RtfCharFormat Format(const QString& face, int halfPoints = 0, QColor colour = {}, bool bold = false,
                     bool italic = false, bool underline = false, bool strike = false) {
  return {face, halfPoints, colour, bold, italic, underline, strike};
}

}  // namespace

TEST(RtfTextTest, TheReaderTakesTextAndFormats) {
  const QString song = QStringLiteral("宋体");
  struct Case {
    const char* name;
    QString rtf;
    std::vector<RtfRun> runs;
  };
  const std::vector<Case> cases = {
      {"paragraphs",
       QStringLiteral("{\\rtf1\\ansi hello\\par world\\par\r\n}"),
       {{"hello\nworld\n", {}}}},
      {"font and colour tables, sizes and effects",
       QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
                      "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss Arial;}}{\\colortbl ;\\red255\\green0"
                      "\\blue0;\\red0\\green0\\blue255;}\\pard\\f1\\fs24\\cf1\\b B\\b0\\i I\\i0"
                      "\\ul U\\ulnone\\strike S\\strike0\\cf2\\f0\\fs18 \\'c4\\'e3\\'ba\\'c3}"),
       {{"B", Format("Arial", 24, QColor(255, 0, 0), true)},
        {"I", Format("Arial", 24, QColor(255, 0, 0), false, true)},
        {"U", Format("Arial", 24, QColor(255, 0, 0), false, false, true)},
        {"S", Format("Arial", 24, QColor(255, 0, 0), false, false, false, true)},
        {"你好", Format(song, 18, QColor(0, 0, 255))}}},
      {"a group's format ends with the group",
       QStringLiteral("{\\rtf1 a{\\b b}c\\plain d}"),
       {{"a", {}}, {"b", Format({}, 0, {}, true)}, {"cd", {}}}},
      {"unicode characters with their stand-ins",
       QStringLiteral("{\\rtf1 a\\u20320?\\u22909?b\\uc0\\u-10179\\u-8704 c}"),
       {{"a你好b😀c", {}}}},
      {"two stand-in characters, one of them a byte",
       QStringLiteral("{\\rtf1\\uc2\\u20320\\'3f?X\\u22909 ??Y}"),
       {{"你X好Y", {}}}},
      {"code page of a font's character set",
       QStringLiteral("{\\rtf1{\\fonttbl{\\f0\\fcharset136 MingLiU;}}\\f0 \\'a7\\'41}"),
       {{"你", Format("MingLiU")}}},
      {"the document's code page",
       QStringLiteral("{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3}"),
       {{"你", {}}}},
      {"symbols",
       QStringLiteral("{\\rtf1 \\\\\\{\\}\\tab x\\line y\\~z\\-}"),
       {{QStringLiteral("\\{}\tx\u2028y\u00A0z"), {}}}},
      {"destinations without text are skipped",
       QStringLiteral("{\\rtf1{\\*\\generator Riched20;}{\\info{\\title T}}{\\stylesheet{\\s0 N;}}"
                      "a{\\pict\\pngblip 89504e47}b{\\object{\\*\\objdata 0102}}c"
                      "{\\field{\\*\\fldinst INCLUDEPICTURE \"http://127.0.0.1:9/x.png\"}"
                      "{\\fldrslt shown}}d{\\*\\unknown e}}"),
       {{"abcshownd", {}}}},
      {"text without any group", QStringLiteral("plain words"), {{"plain words", {}}}},
      {"an empty text", QString(), {}},
      {"an unfinished byte is text", QStringLiteral("{\\rtf1 a\\'4"), {{"a4", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole runs are compared, so neighbours of equal format must come back merged: "c" after the
    // group and "d" after \plain are one run.
    EXPECT_EQ(ReadRtf(c.rtf), c.runs);
  }
}

TEST(RtfTextTest, TheReaderIsBounded) {
  // Nesting deeper than the bound ends the reading; what came before stays.
  const QString deep = QStringLiteral("{\\rtf1 a") + QString(kMaxRtfDepth + 10, u'{') +
                       QStringLiteral("b") + QString(kMaxRtfDepth + 10, u'}');
  // The b stands 11 groups past the bound, so it is lost and only the a remains.
  EXPECT_EQ(TextOf(ReadRtf(deep)), QStringLiteral("a"));
  // One group fewer than the bound is still read in full, even without an \rtf1 header.
  const QString nested =
      QString(kMaxRtfDepth - 1, u'{') + QStringLiteral("x") + QString(kMaxRtfDepth - 1, u'}');
  EXPECT_EQ(TextOf(ReadRtf(nested)), QStringLiteral("x"));
  // Huge numbers are clamped, not overflowed.
  EXPECT_EQ(TextOf(ReadRtf(QStringLiteral("{\\rtf1\\fs99999999999999\\cf-99999999999 a}"))),
            QStringLiteral("a"));
}

TEST(RtfTextTest, TheWriterEmitsAsciiThatReadsBack) {
  // Between them the runs hold what the writer must escape: characters beyond ASCII, a surrogate
  // pair, a tab, braces, a backslash, a paragraph end and a line separator.
  const std::vector<RtfRun> runs = {
      {QStringLiteral("你好 😀\t{x}\\y\n"),
       Format(QStringLiteral("宋体"), 24, QColor(255, 0, 0), true)},
      {QStringLiteral("second\u2028line"),
       Format(QStringLiteral("Arial"), 18, {}, false, true, true, true)},
      {QStringLiteral("é"), Format(QStringLiteral("微软雅黑"), 20, QColor(0, 128, 0))},
  };
  const QString rtf = WriteRtf(runs);
  for (const QChar c : rtf)
    ASSERT_LT(c.unicode(), 0x80) << rtf.toStdString();
  // The first run's face becomes font 0, its name written as the GBK bytes of its two characters.
  EXPECT_TRUE(
      rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl"
                                    "{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}")));
  EXPECT_TRUE(rtf.contains(QStringLiteral("\\u20320?\\u22909?")));
  EXPECT_EQ(ReadRtf(rtf), runs);
  // Nothing at all is one empty paragraph of the default font.
  EXPECT_TRUE(ReadRtf(WriteRtf({})).empty());
}
