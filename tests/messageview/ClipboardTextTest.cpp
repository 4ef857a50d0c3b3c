// The texts of the message view's clipboard: the own XML, HTML and plain text written by copy,
// and the readers of the own XML and of HTML fragments.

#include <gtest/gtest.h>

#include <QStringList>

#include "ClipboardText.h"

namespace {

// Marks an item's place in the selection's text. It takes one QChar, so an item's number is its
// index there.
const QChar kItem = QChar::ObjectReplacementCharacter;

// Joins the pieces with nothing between them, so positions can be counted by hand: "a", item, "b",
// item puts the items at 1 and 3.
QString Selection(std::initializer_list<QString> pieces) {
  QString text;
  for (const QString& piece : pieces)
    text += piece;
  return text;
}

// The two lists run in parallel: a shortcut belongs to the picture at the same index. So 2.gif is
// written with the key /:( while 9.gif, which is not listed, gets an empty key.
const EmoticonSet kSystem{
    {QStringLiteral("/:)"), QStringLiteral("/:(")},
    {QStringLiteral("/p/skin/Emoticons/1.gif"), QStringLiteral("/p/skin/Emoticons/2.gif")}};

QString Identity(const QString& path) {
  return path;
}

}  // namespace

TEST(ClipboardTextTest, CopyWritesEachFormatForTheSameSelection) {
  struct Case {
    const char* name;
    QString text;
    std::vector<ClipboardItem> items;
    QString xmlBody;  // between the Info element and the root's end
    QString html;     // between the fragment's start and end
    QString plain;
  };
  const QString head = QStringLiteral("<VantorixQReditFormat><Info version=\"1001\"></Info>");
  const QString tail = QStringLiteral("</VantorixQReditFormat>");
  // A NotCopied item leaves nothing in the XML and HTML but still gives a space in the plain text.
  // In the last case 8 characters come before the picture, so it is at 8. The ]]> among them would
  // end the CDATA section, so the section closes after ]] and a new one carries the >. A quote in
  // a path becomes an entity in the XML and %22 in the HTML.
  const std::vector<Case> cases = {
      {"text, emoticon, text and picture",
       Selection({"a", QString(kItem), "b", QString(kItem)}),
       {{1, ClipboardItem::Emoticon, QStringLiteral("/p/skin/Emoticons/2.gif")},
        {3, ClipboardItem::Picture, QStringLiteral("/u/sendpic/p 1.png")}},
       QStringLiteral("<EditElement type=\"0\"><![CDATA[a]]></EditElement>"
                      "<EditElement type=\"1\" filepath=\"/p/skin/Emoticons/2.gif\" "
                      "key=\"/:(\"></EditElement>"
                      "<EditElement type=\"0\"><![CDATA[b]]></EditElement>"
                      "<EditElement type=\"2\" filepath=\"/u/sendpic/p 1.png\" key=\"\">"
                      "</EditElement>"),
       QStringLiteral("a<IMG src=\"file:///p/skin/Emoticons/2.gif\">b"
                      "<IMG src=\"file:///u/sendpic/p%201.png\">"),
       QStringLiteral("a b ")},
      {"voice items and history pictures are not copied",
       Selection({QString(kItem), "x y", QString(kItem)}),
       {{0, ClipboardItem::NotCopied, {}}, {4, ClipboardItem::NotCopied, {}}},
       QStringLiteral("<EditElement type=\"0\"><![CDATA[x y]]></EditElement>"),
       QStringLiteral("x&nbsp;y"),
       QStringLiteral(" x y ")},
      {"an emoticon no system emoticon shows has no key",
       Selection({QString(kItem)}),
       {{0, ClipboardItem::Emoticon, QStringLiteral("/p/skin/Emoticons/9.gif")}},
       QStringLiteral("<EditElement type=\"1\" filepath=\"/p/skin/Emoticons/9.gif\" key=\"\">"
                      "</EditElement>"),
       QStringLiteral("<IMG src=\"file:///p/skin/Emoticons/9.gif\">"),
       QStringLiteral(" ")},
      {"markup in the text stays text",
       Selection({"<b>]]>\"&", QString(kItem), "1\n2"}),
       {{8, ClipboardItem::Picture, QStringLiteral("/u/a\"b.png")}},
       QStringLiteral("<EditElement type=\"0\"><![CDATA[<b>]]]]><![CDATA[>\"&]]></EditElement>"
                      "<EditElement type=\"2\" filepath=\"/u/a&quot;b.png\" key=\"\">"
                      "</EditElement>"
                      "<EditElement type=\"0\"><![CDATA[1\n2]]></EditElement>"),
       QStringLiteral("&lt;b&gt;]]&gt;&quot;&amp;<IMG src=\"file:///u/a%22b.png\">1<br>2"),
       QStringLiteral("<b>]]>\"& 1\n2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildClipboardXml(c.text, c.items, kSystem), head + c.xmlBody + tail);
    const QString html = BuildClipboardHtml(c.text, c.items, Identity);
    // The frame is compared to the character, including the CR LF line ends and the space that
    // only the start marker has before its closing dashes.
    const QString start = QStringLiteral("<html><body>\r\n<!--StartFragment --><DIV>\r\n");
    const QString end = QStringLiteral("\r\n</DIV><!--EndFragment-->\r\n</body>\r\n</html>");
    EXPECT_EQ(html, start + c.html + end);
    EXPECT_EQ(BuildClipboardPlainText(c.text, c.items), c.plain);
  }
}

// The function given to the HTML writer decides which file each IMG names: it gets the item's
// path, and its answer goes into src in place of that path.
TEST(ClipboardTextTest, HtmlNamesThePictureCopies) {
  const QString text = Selection({QString(kItem), QString(kItem)});
  QStringList asked;
  const QString html = BuildClipboardHtml(
      text, {{0, ClipboardItem::Picture, "/a.png"}, {1, ClipboardItem::Emoticon, "/b.gif"}},
      [&asked](const QString& path) {
        // Appended before the name is built, so the count starts at 1: /a.png becomes copy1 and
        // /b.gif copy2.
        asked << path;
        return QStringLiteral("/tmp/private/copy%1").arg(asked.size());
      });
  EXPECT_EQ(asked, QStringList({"/a.png", "/b.gif"}));
  EXPECT_TRUE(
      html.contains(QStringLiteral("<IMG src=\"file:///tmp/private/copy1\">"
                                   "<IMG src=\"file:///tmp/private/copy2\">")));
}

// Feeds the writer's output straight to the reader, so the two must agree. Text split over two
// CDATA sections has to come back as one run.
TEST(ClipboardTextTest, OwnXmlReadsBackWhatCopyWrote) {
  struct Case {
    const char* name;
    QString text;
    std::vector<ClipboardItem> items;
    // Each element holds its kind, then the run's text or the emoticon's key, then the item's
    // path. A picture's second value is empty.
    std::vector<OwnFormatElement> read;
  };
  // Positions count the text before anything is dropped: U+0001, a, tab, b, line feed and U+FFFF
  // put the picture at 6, though four characters come back. The emoji is a surrogate pair, so 2 +
  // 1 + 2 puts the last picture at 5.
  const std::vector<Case> cases = {
      {"runs and items",
       Selection({"a", QString(kItem), "b", QString(kItem)}),
       {{1, ClipboardItem::Emoticon, QStringLiteral("/p/skin/Emoticons/1.gif")},
        {3, ClipboardItem::Picture, QStringLiteral("/u/pic.png")}},
       {{OwnFormatElement::Text, "a", {}},
        {OwnFormatElement::Emoticon, "/:)", "/p/skin/Emoticons/1.gif"},
        {OwnFormatElement::Text, "b", {}},
        {OwnFormatElement::Picture, {}, "/u/pic.png"}}},
      {"the end of a CDATA section and the element's end tag inside the text",
       Selection({"x]]>y\"></EditElement>z", QString(kItem)}),
       {{22, ClipboardItem::Picture, QStringLiteral("/u/p.png")}},
       {{OwnFormatElement::Text, "x]]>y\"></EditElement>z", {}},
        {OwnFormatElement::Picture, {}, "/u/p.png"}}},
      {"characters XML cannot carry are dropped",
       Selection({QString(QChar(1)) + "a\tb\n" + QChar(0xFFFF), QString(kItem)}),
       {{6, ClipboardItem::Picture, QStringLiteral("/u/p.png")}},
       {{OwnFormatElement::Text, "a\tb\n", {}}, {OwnFormatElement::Picture, {}, "/u/p.png"}}},
      {"non-Latin text and pictures",
       Selection({"你好 😀", QString(kItem)}),
       {{5, ClipboardItem::Picture, QStringLiteral("/u/图.png")}},
       {{OwnFormatElement::Text, "你好 😀", {}}, {OwnFormatElement::Picture, {}, "/u/图.png"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseClipboardXml(BuildClipboardXml(c.text, c.items, kSystem)), c.read);
  }
}

// The reader returns the elements it completed before it gave up, which may be none. An empty
// result stands for a foreign root, plain words and an external entity alike.
TEST(ClipboardTextTest, OwnXmlReaderStopsAtWhatIsNotTheFormat) {
  using E = OwnFormatElement;
  const QString head = QStringLiteral("<VantorixQReditFormat><Info version=\"1001\"></Info>");
  struct Case {
    const char* name;
    QString xml;
    std::vector<OwnFormatElement> read;
  };
  // The unfinished second run is left out whole, so no b appears. Type 7 also costs the
  // well-formed run after it, as reading does not resume.
  const std::vector<Case> cases = {
      {"another root",
       QStringLiteral("<Other><EditElement type=\"0\">a</EditElement></Other>"),
       {}},
      {"not XML", QStringLiteral("plain words"), {}},
      {"a run without its end keeps the runs before it",
       head + QStringLiteral("<EditElement type=\"0\"><![CDATA[a]]></EditElement>"
                             "<EditElement type=\"0\"><![CDATA[b"),
       {{E::Text, "a", {}}}},
      {"an unknown type ends the reading",
       head + QStringLiteral("<EditElement type=\"0\">a</EditElement>"
                             "<EditElement type=\"7\"></EditElement>"
                             "<EditElement type=\"0\">b</EditElement></VantorixQReditFormat>"),
       {{E::Text, "a", {}}}},
      {"an external entity is not loaded",
       QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>") + head +
           QStringLiteral("<EditElement type=\"0\">&x;</EditElement></VantorixQReditFormat>"),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseClipboardXml(c.xml), c.read);
  }
}

// The reader gives two views of one input, which differ: a br tag is CR LF as a part but a single
// line feed in plainText, where a picture shows as its path. Entities stay encoded in both.
TEST(ClipboardTextTest, HtmlFragmentGivesTextLineBreaksAndLocalPictures) {
  using P = HtmlPart;
  // Judges by the ending alone, so the pictures named below need not exist on disk.
  const auto isPicture = [](const QString& path) { return path.endsWith(u".png"); };
  struct Case {
    const char* name;
    QString html;
    std::vector<HtmlPart> parts;
    int pictures;
    QString plain;
  };
  // A closing p tag gives one space, and white space at both ends is trimmed. A file address is
  // percent-decoded (c%20d becomes c d), while a bare path is kept as written. A local file that
  // isPicture refuses is no part, yet its path stands in plainText; a web or data address leaves
  // nothing in either. A comment ends at its closing dashes, not at the first >.
  const std::vector<Case> cases = {
      {"text, line break, paragraph end and picture",
       QStringLiteral("  a&amp;b<br>c</p><IMG src=\"file:///u/p.png\">d  "),
       {{P::Text, "a&amp;b"},
        {P::LineBreak, "\r\n"},
        {P::Text, "c"},
        {P::Text, " "},
        {P::Picture, "/u/p.png"},
        {P::Text, "d"}},
       1,
       QStringLiteral("a&amp;b\nc /u/p.pngd")},
      {"web and data addresses are ignored",
       QStringLiteral("<img src=\"http://example.com/x.png\"><img src='https://e/y.png'>"
                      "<img src=\"data:image/png;base64,AAAA\"><img src=\"HTTP://E/Z.PNG\">t"),
       {{P::Text, "t"}},
       0,
       QStringLiteral("t")},
      {"a local file that is no picture is no part",
       QStringLiteral("<img src=\"/etc/passwd\">"),
       {},
       0,
       QStringLiteral("/etc/passwd")},
      {"quotes, spaces, escapes and self-closing tags",
       QStringLiteral("<IMG alt=x SRC = '/u/a%20b.png' /><br/><br />"
                      "<img src=\"file:///u/c%20d.png\">"),
       {{P::Picture, "/u/a%20b.png"},
        {P::LineBreak, "\r\n"},
        {P::LineBreak, "\r\n"},
        {P::Picture, "/u/c d.png"}},
       2,
       QStringLiteral("/u/a%20b.png\n\n/u/c d.png")},
      {"head, style, script, title and comments hold no text",
       QStringLiteral("<html><head><title>T</title><style>p{}</style></head><body><!-- c>d -->"
                      "<script>var a='<img src=\"/u/x.png\">';</script>x</body></html>"),
       {{P::Text, "x"}},
       0,
       QStringLiteral("x")},
      {"an unclosed tag is text",
       QStringLiteral("a<img src=\"/u/p.png\""),
       {{P::Text, "a"}, {P::Text, "<img src=\"/u/p.png\""}},
       0,
       QStringLiteral("a<img src=\"/u/p.png\"")},
      {"an img element without src", QStringLiteral("<img><imgsrc=\"/u/p.png\">"), {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HtmlFragment fragment = ParseHtmlFragment(c.html, isPicture);
    EXPECT_EQ(fragment.parts, c.parts);
    EXPECT_EQ(fragment.pictureCount, c.pictures);
    EXPECT_EQ(fragment.plainText, c.plain);
  }
}

TEST(ClipboardTextTest, HtmlFragmentStopsAfterItsStepLimit) {
  QString html;
  // Offers 4000 steps, 2000 tags and 2000 runs. With a limit above that the input would end first
  // and the expected sizes would not be reached.
  for (int i = 0; i < 2000; ++i)
    html += QStringLiteral("<b>%1").arg(i % 10);
  const HtmlFragment fragment = ParseHtmlFragment(html, [](const QString&) { return false; });
  // Each tag and each run is one step.
  EXPECT_EQ(fragment.parts.size(), std::size_t(kMaxHtmlSteps / 2));
  // Each run is a single digit, so the length of the text is also the number of runs read.
  EXPECT_EQ(fragment.plainText.size(), kMaxHtmlSteps / 2);
}

// Decoded output is not read again: the first pair ends as an encoded less-than sign, not a bare
// one.
TEST(ClipboardTextTest, EntitiesDecodeOnceEach) {
  // What cannot be decoded stays as written: an unknown name, a name without its semicolon, and
  // numbers that are no character, such as the surrogate D800, zero, or 99999999, which is above
  // Unicode's maximum of 10FFFF hex.
  const std::vector<std::pair<QString, QString>> cases = {
      {"&amp;lt;", "&lt;"},
      {"a&nbsp;b&quot;&apos;", "a b\"'"},
      {"&#20320;&#x597D;", "你好"},
      {"&#x1F600;", "😀"},
      {"&unknown; & &;", "&unknown; & &;"},
      {"&#xD800;&#0;&#99999999;", "&#xD800;&#0;&#99999999;"},
      {"&lt&gt;", "&lt>"},
  };
  for (const auto& [encoded, decoded] : cases)
    EXPECT_EQ(DecodeHtmlEntities(encoded), decoded) << encoded.toStdString();
}
