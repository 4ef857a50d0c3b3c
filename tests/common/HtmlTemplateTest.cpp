/*
 * Checks a template engine that fills named fields and repeats sections fenced by a pair of marker
 * comments. LoadText writes a template to disk and loads it; a test then sets fields, enters a
 * section, appends one copy for each set of values, leaves it and renders the page. Fields are set
 * in the current section and an append fixes their values, so the order of these calls decides the
 * output.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <tuple>

#include "HtmlTemplate.h"

namespace {

class HtmlTemplateTest : public ::testing::Test {
 protected:
  // Returns the code from Load, 0 for success. Truncate removes the text of an earlier call, and
  // the file is closed first so that its buffered text is on disk when Load reads it.
  int LoadText(const QByteArray& text) {
    const QString path = m_dir.filePath(QStringLiteral("page.html"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    return m_page.Load(path);
  }

  QTemporaryDir m_dir;
  HtmlTemplate m_page;
};

TEST_F(HtmlTemplateTest, TextWithoutMarkersRendersAsItself) {
  ASSERT_EQ(LoadText("<html><!-- plain --></html>"), 0);
  EXPECT_EQ(m_page.Render(), QByteArray("<html><!-- plain --></html>"));
  // An ordinary HTML comment is plain text, so the length is 6 + 14 + 7 = 27 bytes.
  EXPECT_EQ(m_page.OutputLength(), 27);
}

TEST_F(HtmlTemplateTest, FieldUsedTwiceSharesItsValueAndSubSectionHasItsOwn) {
  ASSERT_EQ(LoadText("@@t@@|@@t@@|<!-- @@s@@ -->[@@t@@]<!-- @@s@@ -->"), 0);
  // One call fills both places in the root. The section's field has the same name but its own
  // value, so setting "inner" later leaves the root alone.
  m_page.SetField("t", "root");
  ASSERT_TRUE(m_page.EnterSection("s"));
  m_page.SetField("t", "inner");
  m_page.AppendSection();
  m_page.LeaveSection();
  EXPECT_EQ(m_page.Render(), QByteArray("root|root|[inner]"));
}

TEST_F(HtmlTemplateTest, SectionCopiesInOrderAndUnusedSectionVanishes) {
  ASSERT_EQ(LoadText("<ul><!-- @@item@@ --><li>@@v@@</li><!-- @@item@@ --></ul>"
                     "<!-- @@never@@ -->x<!-- @@never@@ -->end"),
            0);
  ASSERT_TRUE(m_page.EnterSection("item"));
  // Each append fixes the value set just before it; the next SetField affects only the copy that
  // follows.
  for (const char* value : {"a", "b", "c"}) {
    m_page.SetField("v", value);
    m_page.AppendSection();
  }
  m_page.LeaveSection();
  EXPECT_EQ(m_page.Render(), QByteArray("<ul><li>a</li><li>b</li><li>c</li></ul>end"));
}

TEST_F(HtmlTemplateTest, NestedSectionsRenderInsideEachOuterCopy) {
  ASSERT_EQ(LoadText("<t>@@title@@<!-- @@row@@ --><tr>@@name@@<!-- @@cell@@ --><td>@@v@@</td>"
                     "<!-- @@cell@@ --></tr><!-- @@row@@ --></t>"),
            0);
  m_page.SetField("title", "T");
  ASSERT_TRUE(m_page.EnterSection("row"));
  for (const auto& [name, first, second] : {std::tuple{"A", "1", "2"}, std::tuple{"B", "3", "4"}}) {
    m_page.SetField("name", name);
    // The cells must be appended before the row that encloses them. Appending the row takes in the
    // cells gathered so far, and the next row starts without them, so row B doesn't repeat 1 and
    // 2.
    ASSERT_TRUE(m_page.EnterSection("cell"));
    m_page.SetField("v", first);
    m_page.AppendSection();
    m_page.SetField("v", second);
    m_page.AppendSection();
    m_page.LeaveSection();
    m_page.AppendSection();
  }
  m_page.LeaveSection();
  EXPECT_EQ(m_page.Render(),
            QByteArray("<t>T<tr>A<td>1</td><td>2</td></tr><tr>B<td>3</td><td>4</td></tr></t>"));
}

TEST_F(HtmlTemplateTest, ValueLengthFollowsTheLastValue) {
  ASSERT_EQ(LoadText("[@@f@@]"), 0);
  m_page.SetField("f", QByteArray(40, 'x'));
  // 40 bytes of value and the two brackets.
  EXPECT_EQ(m_page.OutputLength(), 42);
  m_page.SetFieldUtf8(QStringLiteral("中a"), "f");
  EXPECT_EQ(m_page.Render(), QByteArray("[中a]"));
  // An unknown name changes nothing. The length is 6 because the value takes 3 + 1 bytes in UTF-8
  // between the two brackets.
  m_page.SetField("unknown", "ignored");
  EXPECT_EQ(m_page.OutputLength(), 6);
}

TEST_F(HtmlTemplateTest, SetFieldAllReachesEverySection) {
  ASSERT_EQ(LoadText("@@p@@<!-- @@s@@ -->@@p@@<!-- @@s@@ -->"), 0);
  // Called before the section is entered; the value given here must still hold when the section is
  // appended.
  HtmlTemplate::SetFieldAll(&m_page, "p", "v");
  ASSERT_TRUE(m_page.EnterSection("s"));
  m_page.AppendSection();
  m_page.LeaveSection();
  EXPECT_EQ(m_page.Render(), QByteArray("vv"));
}

TEST_F(HtmlTemplateTest, MarkerAtTheVeryStartIsAField) {
  // Without a comment opening before it, the marker can't start a section, so the comment's
  // closing arrow stays as text.
  ASSERT_EQ(LoadText("@@a@@ -->x"), 0);
  m_page.SetField("a", "1");
  EXPECT_EQ(m_page.Render(), QByteArray("1 -->x"));
}

TEST_F(HtmlTemplateTest, MalformedTemplatesAreRefusedAndLeaveItEmpty) {
  // The refused forms are a marker without its end, two sections of the same name, a section that
  // never closes, an odd number of marks, and a broken marker inside a section.
  for (const char* text :
       {"a @@b", "<!-- @@s@@ -->x<!-- @@s@@ --><!-- @@s@@ -->y<!-- @@s@@ -->",
        "<!-- @@s@@ -->never closed", "x@@y@@z@@", "<!-- @@s@@ -->@@broken<!-- @@s@@ -->"}) {
    EXPECT_EQ(LoadText(text), -3) << text;
    EXPECT_EQ(m_page.Render(), QByteArray()) << text;
  }
}

TEST_F(HtmlTemplateTest, MissingFileIsReported) {
  EXPECT_EQ(m_page.Load(m_dir.filePath(QStringLiteral("missing.html"))), -7);
}

TEST_F(HtmlTemplateTest, WritesThePageToAFile) {
  ASSERT_EQ(LoadText("<b>@@x@@</b>"), 0);
  m_page.SetField("x", "y");
  const QString path = m_dir.filePath(QStringLiteral("out.html"));
  std::FILE* file = std::fopen(path.toUtf8().constData(), "wb");
  ASSERT_NE(file, nullptr);
  // The result is the number of bytes written: 3 + 1 + 4.
  EXPECT_EQ(m_page.WriteToFile(file), 8);
  // Closed before the file is read back, since the stream may still hold the bytes in its buffer.
  std::fclose(file);
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("<b>y</b>"));
}

}  // namespace
