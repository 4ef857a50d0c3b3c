// History pages written from the program folder's templates and parsed back: every message's
// fields set anew, message text, names, styles and locations inert (no script, no link out of
// the page's scheme, no style that leaves its declarations), pictures and clips only from the
// user's picture folders, file results, voice, video and location messages, date lines, the
// template chosen by skin, and page files readable by the user alone.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include "AppPaths.h"
#include "HistoryFixture.h"
#include "HistoryKind.h"
#include "HistoryPage.h"
#include "MsgDB.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "StatementSupport.h"

using namespace HistoryIds;

namespace {

// One message block of a written page, as the template lays it out.
struct Block {
  // Display style of the message part: empty when the message shows, display:none; when the block
  // only carries a date line.
  QString messageStyle;
  QString headerClass;
  QString header;
  QString contentClass;
  QString fontStyle;
  QString content;
  // Empty when the message has a stored clip to play, display:none; otherwise; voiceLink is
  // written in both cases.
  QString voiceStyle;
  QString voiceLink;
  QString timelineStyle;
  QString timelineText;
  // Styles of the spans around the open and reply links, empty when the link shows and
  // display:none; when it is hidden.
  QString lookStyle;
  QString answerStyle;
  QString chatLink;
};

// Returns the first group of the first match. A failed match gives a marker text instead of an
// empty string, because many checks expect an empty style or text and would otherwise pass when
// the element is absent from the page.
QString Capture(const QString& text, const QString& pattern) {
  // The dot has to match line breaks too, since a header or content may run over several lines of
  // the template.
  const QRegularExpressionMatch match =
      QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(text);
  return match.hasMatch() ? match.captured(1) : QStringLiteral("<missing>");
}

// Cuts the page at the opening of each timeline div, with which every block begins, and reads the
// fields from each piece by pattern. A date line and a message both come back as one Block, in
// page order.
std::vector<Block> Blocks(const QString& page) {
  std::vector<Block> blocks;
  const QStringList parts = page.split(QStringLiteral("<div class=\"timeline\""));
  // Piece 0 is whatever stands before the first block, so reading starts at 1; a page without
  // blocks gives an empty vector.
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString& part = parts[i];
    Block block;
    // The split text ends just after the class attribute, so the piece starts with the blank
    // before style, and the anchor ties this match to the timeline div itself.
    block.timelineStyle = Capture(part, QStringLiteral("^ style=\"([^\"]*)\""));
    block.timelineText = Capture(part, QStringLiteral("^ style=\"[^\"]*\">(.*?)</div>"));
    block.messageStyle =
        Capture(part, QStringLiteral("<div class=\"message\" id=\"m[^\"]*\" style=\"([^\"]*)\""));
    block.headerClass =
        Capture(part, QStringLiteral("<div class=\"message\"[^>]*>\\s*<div class=\"([^\"]*)\""));
    // The header text ends at the first span, which keeps the links that follow it in the same row
    // out of the captured text.
    block.header =
        Capture(part, QStringLiteral("<div class=\"message\"[^>]*>\\s*<div [^>]*>(.*?)<span"));
    // Two spans share the class ops, so each is told apart by the link it opens with: open here,
    // reply below.
    block.lookStyle = Capture(
        part, QStringLiteral("<span class=\"ops\" style=\"([^\"]*)\"><a href=\"pqhistory://open"));
    block.answerStyle = Capture(
        part, QStringLiteral("<span class=\"ops\" style=\"([^\"]*)\"><a href=\"pqhistory://reply"));
    block.chatLink = Capture(part, QStringLiteral("href=\"(pqhistory://delete[^\"]*)\""));
    // The content div is the first one after a closing div whose style directly follows its class.
    // The message div also follows a closing div, but has an id between the two attributes and so
    // does not match.
    block.contentClass =
        Capture(part, QStringLiteral("</div>\\s*<div class=\"([^\"]*)\" style=\"[^\"]*\">"));
    block.fontStyle =
        Capture(part, QStringLiteral("</div>\\s*<div class=\"[^\"]*\" style=\"([^\"]*)\">"));
    // The content ends only at a closing div followed by the voice div, so markup inside the
    // content, such as links, pictures or hit marks, stays in the captured text.
    block.content =
        Capture(part, QStringLiteral("</div>\\s*<div class=\"[^\"]*\" "
                                     "style=\"[^\"]*\">(.*?)</div>\\s*<div class=\"voice\""));
    block.voiceStyle = Capture(part, QStringLiteral("<div class=\"voice\" style=\"([^\"]*)\""));
    block.voiceLink =
        Capture(part, QStringLiteral("<div class=\"voice\"[^>]*><a href=\"([^\"]*)\""));
    blocks.push_back(block);
  }
  return blocks;
}

// Every element of the page: no script, links only of the page's scheme, pictures only as
// file URLs into the user's picture folders or the program's skin, styles without urls.
void ExpectInert(const QString& page, const QString& userFolder) {
  // The name part also accepts an exclamation mark and a slash, so declarations and closing tags
  // are visited too, a closing div under the name /div.
  static const QRegularExpression tag(QStringLiteral("<\\s*([a-zA-Z!/]+)([^>]*)>"));
  static const QRegularExpression attribute(QStringLiteral("([a-zA-Z-]+)=\"([^\"]*)\""));
  for (const QRegularExpressionMatch& element : tag.globalMatch(page)) {
    const QString name = element.captured(1).toLower();
    EXPECT_NE(name, u"script"_qs);
    EXPECT_NE(name, u"iframe"_qs);
    for (const QRegularExpressionMatch& attr : attribute.globalMatch(element.captured(2))) {
      const QString key = attr.captured(1).toLower();
      QString value = attr.captured(2);
      // Undoes the HTML escaping to see the value as a browser would. The ampersand comes last so
      // that each value is decoded once: &amp;lt; ends as &lt; and not as a bare less-than sign.
      for (const auto& [entity, text] :
           {std::pair{u"&quot;"_qs, u"\""_qs}, std::pair{u"&#39;"_qs, u"'"_qs},
            std::pair{u"&lt;"_qs, u"<"_qs}, std::pair{u"&gt;"_qs, u">"_qs},
            std::pair{u"&amp;"_qs, u"&"_qs}})
        value.replace(entity, text);
      // Event handler attributes all begin with on, so the prefix covers onerror, onmouseover and
      // the rest.
      EXPECT_FALSE(key.startsWith(u"on")) << key.toStdString();
      if (key == u"href") {
        EXPECT_TRUE(value.startsWith(u"pqhistory://")) << value.toStdString();
      }
      if (key == u"src") {
        const QString file = QUrl(value).toLocalFile();
        EXPECT_TRUE(value.startsWith(u"file:///")) << value.toStdString();
        // Canonical paths have links and .. steps resolved, so a path that merely begins with the
        // picture folder's name but climbs out of it fails. A file that does not exist gives an
        // empty path and can then pass only as a skin file, which is compared as written.
        const QString canonical = QFileInfo(file).canonicalFilePath();
        const QString user = QFileInfo(userFolder).canonicalFilePath();
        // The slash after the folder name matters: without it a neighbouring folder whose name
        // merely starts with recvpic would pass as well.
        EXPECT_TRUE(canonical.startsWith(user + u"/recvpic/"_qs) ||
                    canonical.startsWith(user + u"/sendpic/"_qs) ||
                    file.startsWith(AppPaths::ProgramPath(u"skin/"_qs)))
            << value.toStdString();
      }
      if (key == u"style") {
        EXPECT_FALSE(value.contains(u"url(", Qt::CaseInsensitive)) << value.toStdString();
        EXPECT_FALSE(value.contains(u'<')) << value.toStdString();
      }
    }
  }
}

// Gives each test a user folder with pictures and a clip, one picture outside it, and the helpers
// Message and Write, so that a test only states the message fields it is about.
class HistoryPageTest : public HistoryFixture {
 protected:
  // The base fixture is set up first, as the user folder used below comes from it. Every path must
  // name an existing file, because canonicalFilePath gives an empty string for a missing one.
  void SetUp() override {
    HistoryFixture::SetUp();
    m_reader.LoadContactNameMap();
    const QString user = UserFolderPath();
    ASSERT_TRUE(QDir().mkpath(user + u"/recvpic"_qs));
    ASSERT_TRUE(QDir().mkpath(user + u"/sendpic"_qs));
    // The blank and the ampersand in the name make both encodings visible in a link: the blank
    // becomes %20 in the URL and the ampersand is escaped again for the attribute.
    m_picture = user + u"/recvpic/photo 1&2.png"_qs;
    m_clip = user + u"/recvpic/clip.amr"_qs;
    m_outside = m_outsideDir.filePath(u"secret.png"_qs);
    for (const QString& file : {m_picture, m_clip, m_outside, user + u"/sendpic/sent.png"_qs}) {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write("x");
    }
  }

  // Builds a single-chat message with default style and header. Ids also set the time, so a larger
  // id is a later message, id 3 falling three seconds after the base time.
  HistoryMessage Message(std::int32_t id, std::int32_t side, const QString& content) const {
    HistoryMessage message;
    message.id = id;
    message.partner = kBob;
    // Every side but the own one gets Bob as sender, notices included, so tests of notices set the
    // sender themselves.
    message.sender = side == HistorySide::kOwn ? kOwn : kBob;
    message.side = side;
    message.kind = HistoryKind::kSingle;
    message.time = kBaseTime + id;
    message.header = u"Bob(HR)   2025-12-06 05:46:40"_qs;
    message.style = u"0,0,0,0,200,0,宋体"_qs;
    message.content = content;
    return message;
  }

  // Renders the messages to one fixed file, reads it back, checks the whole page with ExpectInert
  // and returns its blocks. Every test that goes through here therefore checks inertness as well,
  // and a second call replaces the page of the first.
  std::vector<Block> Write(const std::vector<HistoryMessage>& messages, bool timeline = false) {
    const QString path = CMsgDB::PageFolder() + u"/page.html"_qs;
    // The callback looks into m_pending when it is called, so a test can change the list between
    // two writes.
    HistoryPage page(m_reader, [this](const QString& file) { return m_pending.contains(file); });
    // EXPECT is used because the function returns a value; the ASSERT macros return without one
    // and would not compile here.
    EXPECT_TRUE(timeline ? page.RenderTimelineHtml(messages, path)
                         : page.RenderHistoryHtml(messages, path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    ExpectInert(html, UserFolderPath());
    return Blocks(html);
  }

  // Constructed with the fixture object, before SetUp runs, so contact names are loaded later, in
  // SetUp.
  CMsgDB m_reader{kOwn};
  // Lies apart from the user folder and is removed with the fixture; files in it stand for
  // anything a message must not reach.
  QTemporaryDir m_outsideDir;
  QString m_picture;
  QString m_clip;
  QString m_outside;
  // Canonical paths of the pictures the page has to treat as not available.
  QStringList m_pending;
};

// What follows every face: a sans face with Chinese characters, then the generic one.
const QString kFallbackFaces = u",WenQuanYi Zen Hei,sans-serif"_qs;

TEST(HistoryStyleToCss, SizesColoursFlagsAndFaces) {
  // The fifth number sets the size: 200 gives 13px and 330 gives 22px, which agree with a
  // fifteenth rounded down, while 100 would come to 6 and is expected as 12px. The sixth is a
  // colour with red in the low byte, so 255 is #FF0000 and 65280, or 0xFF00, is #00FF00. Of the
  // four flags the first two together give italic and bold, the third underline, the fourth
  // line-through.
  const std::pair<QString, QString> cases[] = {
      {u"0,0,0,0,200,0,宋体"_qs,
       u"font-family:宋体"_qs + kFallbackFaces + u";font-size:13px;color:#000000;"_qs},
      {u"0,0,0,0,100,255,宋体"_qs,
       u"font-family:宋体"_qs + kFallbackFaces + u";font-size:12px;color:#FF0000;"_qs},
      {u"0,0,0,0,330,65280,Microsoft YaHei"_qs,
       u"font-family:Microsoft YaHei"_qs + kFallbackFaces + u";font-size:22px;color:#00FF00;"_qs},
      {u"1,1,0,0,200,0,宋体"_qs,
       u"font-family:宋体"_qs + kFallbackFaces +
           u";font-size:13px;color:#000000;font-style:italic;font-weight:bold;"_qs},
      {u"0,0,1,1,200,0,宋体"_qs,
       u"font-family:宋体"_qs + kFallbackFaces +
           u";font-size:13px;color:#000000;text-decoration:underline line-through;"_qs},
      {u"0,0,1,0,200,0,a"_qs, u"font-family:a"_qs + kFallbackFaces +
                                  u";font-size:13px;color:#000000;text-decoration:underline;"_qs},
      {u"0,0,0,1,200,0,a"_qs,
       u"font-family:a"_qs + kFallbackFaces +
           u";font-size:13px;color:#000000;text-decoration:line-through;"_qs},
      // A face that would end the declaration, or quote, gives the default face.
      {u"0,0,0,0,200,0,x;background:red"_qs,
       u"font-family:宋体"_qs + kFallbackFaces + u";font-size:13px;color:#000000;"_qs},
      {u"0,0,0,0,200,0,a\"b"_qs,
       u"font-family:宋体"_qs + kFallbackFaces + u";font-size:13px;color:#000000;"_qs},
      {u"0,0,0,0,200,0,a'}"_qs,
       u"font-family:宋体"_qs + kFallbackFaces + u";font-size:13px;color:#000000;"_qs},
  };
  for (const auto& [style, css] : cases)
    EXPECT_EQ(StyleToCss(style), css) << style.toStdString();
}

TEST_F(HistoryPageTest, MessageTextNamesAndStylesComeOutInert) {
  HistoryMessage script =
      Message(1, HistorySide::kOwn, u"<script>alert(1)</script> & \"q\" <img src=x onerror=y>"_qs);
  // The line break disappears from the header and only the three blanks after it remain, each as a
  // non-breaking space.
  script.header = u"<b onmouseover=x>Eve</b>\r\n   time"_qs;
  HistoryMessage face = Message(2, HistorySide::kOther, u"plain"_qs);
  // The face tries to close the declaration, the rule and the style element. The whole face is
  // dropped for the default one, while size and colour from the same style are kept.
  face.style = u"0,0,0,0,200,0,x;}</style><script>z</script>"_qs;
  const std::vector<Block> blocks = Write({script, face});
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(
      blocks[0].content,
      u"&lt;script&gt;alert(1)&lt;/script&gt;&nbsp;&amp;&nbsp;&quot;q&quot;&nbsp;&lt;img&nbsp;"
      u"src=x&nbsp;onerror=y&gt;"_qs);
  EXPECT_EQ(blocks[0].header,
            u"&lt;b&nbsp;onmouseover=x&gt;Eve&lt;/b&gt;&nbsp;&nbsp;&nbsp;time"_qs);
  // Own messages carry name_come and those of the partner name_back.
  EXPECT_EQ(blocks[0].headerClass, u"name_come"_qs);
  EXPECT_EQ(blocks[1].headerClass, u"name_back"_qs);
  EXPECT_EQ(blocks[1].fontStyle,
            u"font-family:宋体"_qs + kFallbackFaces + u";font-size:13px;color:#000000;"_qs);
}

// A search's hits mark the searched text in their content, letters' case aside, in text only:
// never in a tag, an emoticon's picture or a character reference.
TEST_F(HistoryPageTest, ASearchMarksItsTextInTheHits) {
  const QString mark = u"<span class=\"hit\">"_qs;
  struct Case {
    const char* name;
    QString content;
    QString search;
    QString expected;  // the content as written
  };
  // The underscore and percent sign, wildcards in an SQL LIKE, must count as plain characters
  // here. The second case finds a text whose characters are all escaped on the page, and the mark
  // encloses the escaped form. In the third the searched word exists only in the written
  // reference, not in the message, so nothing is marked.
  const Case cases[] = {
      {"every place, either case", u"a_b% xa_b%y A_B%"_qs, u"a_b%"_qs,
       mark + u"a_b%</span>&nbsp;x"_qs + mark + u"a_b%</span>y&nbsp;"_qs + mark +
           u"A_B%</span>"_qs},
      {"blanks and markup characters", u"say <b> & more"_qs, u"<b> &"_qs,
       u"say&nbsp;"_qs + mark + u"&lt;b&gt;&nbsp;&amp;</span>&nbsp;more"_qs},
      {"not inside a reference", u"a b"_qs, u"nbsp"_qs, u"a&nbsp;b"_qs},
      {"nothing found", u"plain"_qs, u"other"_qs, u"plain"_qs},
  };
  std::vector<HistoryMessage> messages;
  for (const Case& c : cases) {
    messages.push_back(
        Message(static_cast<std::int32_t>(messages.size() + 1), HistorySide::kOwn, c.content));
    messages.back().searchHit = true;
    messages.back().searchText = c.search;
  }
  // Has a search text but is not flagged as a hit, so its content must come out unmarked although
  // the text matches.
  HistoryMessage unsearched = Message(9, HistorySide::kOwn, u"a_b%"_qs);
  unsearched.searchText = u"a_b%"_qs;
  messages.push_back(unsearched);
  const std::vector<Block> blocks = Write(messages);
  ASSERT_EQ(blocks.size(), messages.size());
  // Runs over the cases, not the blocks, since the last block belongs to the unsearched message
  // and is checked separately.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(blocks[i].content.toStdString(), cases[i].expected.toStdString()) << cases[i].name;
  EXPECT_EQ(blocks.back().content, u"a_b%"_qs);
}

// The order of the messages is the point: the notice follows a voice message and search hit, and
// the plain one follows the notice, so any field left over from the message before would show in
// the next block.
TEST_F(HistoryPageTest, EveryFieldIsSetForEveryMessage) {
  HistoryMessage voice =
      Message(1, HistorySide::kOwn, u"hear [\\INSAUDIOID:"_qs + m_clip + u"]"_qs);
  voice.searchHit = true;
  HistoryMessage notice = Message(2, HistorySide::kNotice, u"system notice"_qs);
  notice.sender = 0;
  HistoryMessage plain = Message(3, HistorySide::kOther, u"plain"_qs);
  const std::vector<Block> blocks = Write({voice, notice, plain});
  ASSERT_EQ(blocks.size(), 3u);
  // The voice message: its clip, a plain style, the search hit's link shown.
  EXPECT_EQ(blocks[0].content, u"hear&nbsp;"_qs);
  // An empty style means the element shows; a missing one would have come back as the marker from
  // Capture.
  EXPECT_EQ(blocks[0].voiceStyle, QString());
  // The path is percent-encoded whole, slashes included, so it stays a single parameter value of
  // the link.
  EXPECT_EQ(blocks[0].voiceLink,
            u"pqhistory://voice?path="_qs + QString::fromLatin1(QUrl::toPercentEncoding(m_clip)));
  EXPECT_EQ(blocks[0].fontStyle, u"font-size:12px;color:#000000;"_qs);
  EXPECT_EQ(blocks[0].lookStyle, QString());
  // The notice after an own message: no class of its own, no header, no clip.
  EXPECT_EQ(blocks[1].headerClass, QString());
  EXPECT_EQ(blocks[1].header, QString());
  EXPECT_EQ(blocks[1].contentClass, u"shark"_qs);
  EXPECT_EQ(blocks[1].fontStyle, u"font-size:12px;color:#c85000;"_qs);
  EXPECT_EQ(blocks[1].voiceStyle, u"display:none;"_qs);
  // The link is set even where the clip is hidden, with an empty path, so the previous message's
  // clip does not remain in it.
  EXPECT_EQ(blocks[1].voiceLink, u"pqhistory://voice?path="_qs);
  EXPECT_EQ(blocks[1].lookStyle, u"display:none;"_qs);
  EXPECT_EQ(blocks[2].headerClass, u"name_back"_qs);
  EXPECT_EQ(blocks[2].contentClass, u"content"_qs);
  // Outside the timeline rendering each block still has its date line element, empty and hidden.
  for (const Block& block : blocks) {
    EXPECT_EQ(block.timelineStyle, u"display:none;"_qs);
    EXPECT_EQ(block.timelineText, QString());
  }
  // The link is compared as it stands in the attribute, where the ampersand between two parameters
  // is escaped.
  EXPECT_TRUE(blocks[2].chatLink.contains(u"msg=3&amp;chat=1001"_qs));
}

TEST_F(HistoryPageTest, PicturesAndClipsOnlyFromTheUsersPictureFolders) {
  // The function is called on the spot and just wraps the path in the picture codes of a message.
  const QString pic = [](const QString& path) {
    return u"[PIC]"_qs + path + u"[\\PIC]"_qs;
  }(m_picture);
  struct Case {
    QString content;
    QString picture;  // the file the img shows
  };
  const QString null = AppPaths::ProgramPath(u"skin/null.gif"_qs);
  // The fourth path starts inside recvpic but climbs out by .. steps, so it must be judged after
  // resolving them. The fifth and sixth name folders that do not exist here; their last part
  // alone, after a backslash or a slash, is looked up in the user's picture folders. Whatever is
  // not found there shows null.gif.
  const Case cases[] = {
      {pic, m_picture},
      {u"[PIC]"_qs + m_outside + u"[\\PIC]"_qs, null},
      {u"[PIC]/etc/passwd[\\PIC]"_qs, null},
      {u"[PIC]"_qs + UserFolderPath() + u"/recvpic/../../../../etc/passwd[\\PIC]"_qs, null},
      {u"[PIC]C:\\old\\folder\\photo 1&2.png[\\PIC]"_qs, m_picture},  // found by name
      {u"[PIC]/gone/sent.png[\\PIC]"_qs, UserFolderPath() + u"/sendpic/sent.png"_qs},
      {u"[PIC]/nowhere/missing.png[\\PIC]"_qs, null},
  };
  std::vector<HistoryMessage> messages;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    messages.push_back(
        Message(static_cast<std::int32_t>(i + 1), HistorySide::kOwn, cases[i].content));
  std::vector<Block> blocks = Write(messages);
  ASSERT_EQ(blocks.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Existing files are expected under their canonical path, others under the path as given. For
    // the first picture the name ends up as photo%201&amp;2.png, first encoded as a URL and then
    // escaped for the attribute.
    const QString expected =
        QUrl::fromLocalFile(QFileInfo(cases[i].picture).canonicalFilePath().isEmpty()
                                ? cases[i].picture
                                : QFileInfo(cases[i].picture).canonicalFilePath())
            .toString(QUrl::FullyEncoded);
    EXPECT_EQ(blocks[i].content, u"<img src=\""_qs + expected.toHtmlEscaped() + u"\" />"_qs)
        << cases[i].content.toStdString();
  }
  // A picture whose download is pending or given up shows the placeholder.
  m_pending << QFileInfo(m_picture).canonicalFilePath();
  blocks = Write({Message(50, HistorySide::kOwn, pic)});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_TRUE(blocks[0].content.contains(u"null.gif"_qs));
  EXPECT_FALSE(blocks[0].content.contains(u"photo"_qs));

  // Video clips: a stored clip links through the page's scheme; one outside shows the failure.
  const std::vector<Block> videos =
      Write({Message(1, HistorySide::kOwn, u"[\\INSVIDEOID:"_qs + m_clip + u"]"_qs),
             Message(2, HistorySide::kOwn, u"[\\INSVIDEOID:"_qs + m_outside + u"]"_qs),
             Message(3, HistorySide::kOwn, u"[\\INSVIDEOID:javascript:alert(1)]"_qs),
             Message(4, HistorySide::kOwn, u"[\\INSAUDIOID:"_qs + m_outside + u"]voice"_qs)});
  ASSERT_EQ(videos.size(), 4u);
  EXPECT_TRUE(videos[0].content.startsWith(u"视频消息<A href=\"pqhistory://video?path="_qs));
  EXPECT_TRUE(videos[0].content.contains(u"playvideo.png"_qs));
  // The second video lies outside the folders and the third is no file path at all; both get the
  // failure picture and no link.
  for (int i : {1, 2}) {
    EXPECT_TRUE(videos[i].content.startsWith(u"视频消息<img src="_qs));
    EXPECT_TRUE(videos[i].content.contains(u"failvideo.png"_qs));
    EXPECT_EQ(videos[i].voiceStyle, u"display:none;"_qs);
  }
  // A voice clip outside the folders is no clip: hidden, its code still cut out.
  EXPECT_EQ(videos[3].voiceStyle, u"display:none;"_qs);
  EXPECT_EQ(videos[3].content, u"voice"_qs);
}

TEST_F(HistoryPageTest, LocationsFileResultsAndLeftOutMessages) {
  // The settings file is written into this folder, so the folder has to exist first.
  ASSERT_TRUE(QDir().mkpath(AppPaths::DataPath(u"conf"_qs)));
  ASSERT_TRUE(ProfileIni::WriteString(ServerSettingsFile(), u"map"_qs, u"LocationPageHost"_qs,
                                      u"maps.example.com"_qs));
  // The row ids 7 and 8 are the numbers after the fileResultId code in the notices below, which is
  // how a notice finds its lists of members.
  Exec(u"INSERT INTO file_resultlog (rowid,member_succeed,member_failed) VALUES (7,?,?)"_qs,
       {u"1001,1004"_qs, QString()});
  Exec(u"INSERT INTO file_resultlog (rowid,member_succeed,member_failed) VALUES (8,?,?)"_qs,
       {QString(), u"1005"_qs});
  // The first two fields come out swapped in the link, 39.9,116.4 as coord=116.4,39.9. The third
  // field does not appear on the page and the fourth is the name of the place, escaped like any
  // text.
  HistoryMessage location = Message(1, HistorySide::kOther, u"39.9,116.4,x,天安门 <b>"_qs);
  location.messageType = 2;
  // One field short of the four a location needs.
  HistoryMessage three = Message(2, HistorySide::kOther, u"39.9,116.4,天安门"_qs);
  three.messageType = 2;
  HistoryMessage script = Message(3, HistorySide::kOther, u"javascript:alert(1),116.4,x,y"_qs);
  script.messageType = 2;
  // Text before the code, here the file name, is kept in front of the result; the next notice has
  // none and starts with the result itself.
  HistoryMessage delivered = Message(4, HistorySide::kNotice, u"file.txt[fileResultId]7"_qs);
  delivered.sender = -2;
  HistoryMessage failed = Message(5, HistorySide::kNotice, u"[fileResultId]8"_qs);
  failed.sender = -2;
  // Five messages go in and three blocks come out, so the indexes shift: block 1 is the message
  // with id 4 and block 2 the one with id 5.
  const std::vector<Block> blocks = Write({location, three, script, delivered, failed});
  ASSERT_EQ(blocks.size(), 3u);  // the location with three fields and the script one left out
  // The map address is percent-encoded inside the page's own link, so its question mark, equals
  // sign and comma do not mix with the outer parameters, while the link text shows it readable.
  EXPECT_EQ(blocks[0].content,
            u"我在这里(天安门&nbsp;&lt;b&gt;)，点击查看：<A "
            u"href=\"pqhistory://map?url=https%3A%2F%2Fmaps."
            u"example.com%2Fgeocoder%3Fcoord%3D116.4%2C39.9\">https://maps.example.com/geocoder?"
            u"coord=116.4,39.9</A>"_qs);
  EXPECT_EQ(blocks[0].answerStyle, u"display:none;"_qs);
  // Two ids in the success list give the count 2 and two names; the empty failure list gives 0 and
  // no names.
  EXPECT_EQ(blocks[1].content, u"file.txt发送成功(2)：Bob(HR)、Carol_%；发送失败(0)；<br>"_qs);
  EXPECT_EQ(blocks[1].answerStyle, u"display:none;"_qs);
  EXPECT_EQ(blocks[2].content, u"发送成功(0)；发送失败(1)：Dave；<br>"_qs);

  // Without a map host the place is shown without a link.
  ASSERT_TRUE(
      ProfileIni::WriteString(ServerSettingsFile(), u"map"_qs, u"LocationPageHost"_qs, QString()));
  // Write creates a new HistoryPage each time, and the emptied setting has to take effect in it.
  EXPECT_EQ(Write({location})[0].content, u"我在这里(天安门&nbsp;&lt;b&gt;)"_qs);
}

TEST_F(HistoryPageTest, DateLinesStartEveryNewDay) {
  // One minute before midnight, so the offsets 0 and 30 stay on the 4th, while 90 gives 00:00:30
  // and 200 gives 00:02:20 on the 5th.
  const QDateTime evening(QDate(2025, 3, 4), QTime(23, 59, 0));
  std::vector<HistoryMessage> messages;
  for (const std::int64_t offset : {0, 30, 90, 200}) {
    HistoryMessage message =
        Message(static_cast<std::int32_t>(offset + 1), HistorySide::kOther, u"verify"_qs);
    message.kind = HistoryKind::kVerification;
    message.time = evening.toSecsSinceEpoch() + offset;
    messages.push_back(message);
  }
  // Four messages and two date lines make six blocks, as a date line takes a block of its own.
  const std::vector<Block> blocks = Write(messages, true);
  // A line, two messages of the 4th, a line, two of the 5th.
  ASSERT_EQ(blocks.size(), 6u);
  const QString texts[] = {u"2025-03-04"_qs, QString(), QString(),
                           u"2025-03-05"_qs, QString(), QString()};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // Only date line blocks have an expected text, so an empty one marks a message block.
    const bool line = !texts[i].isEmpty();
    EXPECT_EQ(blocks[i].timelineText, texts[i]) << i;
    EXPECT_EQ(blocks[i].timelineStyle, line ? u"height:15px;"_qs : u"display:none;"_qs) << i;
    // In a date line block the message part is hidden, in a message block the date line is;
    // exactly one of them shows.
    EXPECT_EQ(blocks[i].messageStyle, line ? u"display:none;"_qs : QString()) << i;
    // Verification messages cannot be answered and carry no conversation id.
    if (!line) {
      EXPECT_EQ(blocks[i].answerStyle, u"display:none;"_qs);
      EXPECT_TRUE(blocks[i].chatLink.contains(u"chat=&amp;"_qs))
          << blocks[i].chatLink.toStdString();
    }
  }
}

TEST_F(HistoryPageTest, TemplateBySkinAndPrivatePageFiles) {
  // The page folder and its files are the user's alone.
  EXPECT_EQ(QFile::permissions(CMsgDB::PageFolder()) & 0x0077, 0);
  Write({Message(1, HistorySide::kOwn, u"x"_qs)});
  const QString path = CMsgDB::PageFolder() + u"/page.html"_qs;
  EXPECT_EQ(QFile::permissions(path) &
                (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
  // The next page takes the file's place whole, leaving nothing beside it.
  const std::vector<Block> next = Write({Message(2, HistorySide::kOwn, u"second"_qs)});
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].content, u"second"_qs);
  // The listing must hold the page alone, so a temporary file left by the writing would show here.
  EXPECT_EQ(QDir(CMsgDB::PageFolder()).entryList(QDir::Files), QStringList{u"page.html"_qs});
  EXPECT_EQ(QFile::permissions(path) &
                (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());

  // A program folder of its own: the skin chooses the template, a missing one writes nothing.
  QTemporaryDir program;
  // The program folder is set through a static function and so outlives this test object; it is
  // kept to copy the real templates from and to be put back at the end.
  const QString built = AppPaths::ProgramFolder();
  ASSERT_TRUE(QDir().mkpath(program.filePath(u"skin"_qs)));
  ASSERT_TRUE(QDir().mkpath(program.filePath(u"kivtpl"_qs)));
  const std::pair<const char*, const char*> skins[] = {{"default", "temp.html"},
                                                       {"green", "temp_green.html"}};
  AppPaths::SetProgramFolder(program.path());
  // One page object serves both skins, so the template has to be chosen anew at each rendering.
  HistoryPage page(m_reader, {});
  for (const auto& [skin, name] : skins) {
    ASSERT_TRUE(ProfileIni::WriteString(program.filePath(u"skin/skin.ini"_qs), u"SKINSET"_qs,
                                        u"vantorixq"_qs, QLatin1String(skin)));
    // The path follows from the skin setting alone: the template is not in the folder yet at this
    // point.
    EXPECT_EQ(HistoryPage::TemplatePath(), program.filePath(u"kivtpl/"_qs + QLatin1String(name)));
    // Removes the page written before, so that the check after the failed rendering shows that
    // nothing was written.
    QFile::remove(path);
    EXPECT_FALSE(page.RenderHistoryHtml({Message(1, HistorySide::kOwn, u"x"_qs)}, path));
    EXPECT_FALSE(QFile::exists(path));
    // With the template in place the same call must succeed, which shows that its absence alone
    // caused the failure.
    ASSERT_TRUE(QFile::copy(built + u"/kivtpl/"_qs + QLatin1String(name),
                            program.filePath(u"kivtpl/"_qs + QLatin1String(name))));
    EXPECT_TRUE(page.RenderHistoryHtml({Message(1, HistorySide::kOwn, u"x"_qs)}, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each template names its skin in a meta element, so the written page itself proves which
    // template was used.
    EXPECT_TRUE(file.readAll().contains(QByteArray("<meta name=\"skin\" content=\"") + skin));
  }
  AppPaths::SetProgramFolder(built);
}

}  // namespace
