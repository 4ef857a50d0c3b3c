/*
 * Renders feed pages and list fragments from database rows and compares them with golden files or
 * looks for telling pieces of HTML. A detail page takes the whole path: rows are saved, read into
 * a record, written to a page file and read back, whereas list items and notices are rendered
 * straight from structures. Time zone, clock and people are fixed and folder names are replaced,
 * so that the output is the same on each machine. The picture slots are global and are emptied
 * before each test.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "AppPaths.h"
#include "FeedDetailPage.h"
#include "FeedFragments.h"
#include "FeedLinks.h"
#include "FeedPageState.h"
#include "FeedStore.h"
#include "FeedSummaries.h"
#include "FeedTestPeople.h"
#include "SignedInAccount.h"
#include "StatementSupport.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::int32_t kOwnId = 1001;
constexpr std::int32_t kColleague = 2002;
constexpr std::int32_t kPostTime = 1'781'870'400;  // 2026-06-19 12:00 UTC

// With the defaults this is a live post of its own. A source sid makes it a forward, and state 1
// marks it as deleted.
FeedItem Item(std::int32_t sid, std::int32_t contact, const QString& content,
              std::int32_t sourceSid = 0, std::int32_t sourceContact = 0, std::int32_t state = 0) {
  FeedItem item;
  item.sid = sid;
  item.contactid = contact;
  item.content = content;
  item.source_sid = sourceSid;
  item.source_contactid = sourceContact;
  item.state = state;
  item.issue_time = kPostTime;
  return item;
}

// Type 1 makes the row a like, and a reply id other than 0 makes it an answer to that contact. The
// time is one minute after the post.
FeedComment Comment(std::int32_t sid, std::int32_t item, std::int32_t contact,
                    const QString& content, std::int32_t type = 0, std::int32_t replyId = 0) {
  FeedComment comment;
  comment.sid = sid;
  comment.dongtai_sid = item;
  comment.contactid = contact;
  comment.type = type;
  comment.content = content;
  comment.reply_id = replyId;
  comment.comment_time = kPostTime + 60;
  return comment;
}

class FeedPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept so that TearDown can put it back; the environment belongs to the whole process and not
    // to this test.
    m_zone = qEnvironmentVariable("TZ");
    qputenv("TZ", "UTC");
    // The C library reads TZ again only when told to, so setting the variable alone may leave the
    // old zone in use.
    tzset();
    ASSERT_TRUE(m_account.Ready());
    m_people.Add(kOwnId, u"Me"_s);
    m_people.Add(kColleague, u"Colleague"_s, 3);
    m_context.ownId = kOwnId;
    // Two hours after the post, so any text that depends on its age stays the same from run to
    // run.
    m_context.now = [] { return std::int64_t{kPostTime} + 7200; };
    m_context.people = {{kColleague, u"Colleague"_s}, {3003, u"O'Brien"_s}};
    // Nothing is downloaded; the owner and file of each request are noted for the tests to check.
    m_context.queueDownload = [this](std::uint32_t owner, std::uint32_t fileId) {
      m_downloads.emplace_back(owner, fileId);
    };
    FeedPages().pictureSlots.clear();
  }
  void TearDown() override {
    qputenv("TZ", m_zone.toUtf8());
    tzset();
  }

  // The page with the program and user folders named by placeholders.
  static QString ReadPage(const QString& path) {
    QFile file(path);
    // A page that cannot be opened gives an empty text, which the comparison or contains check in
    // the test then reports.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString page = QString::fromUtf8(file.readAll());
    page.replace(LocalFileUrl(UserFolderPath()), u"@USER@"_s);
    page.replace(LocalFileUrl(AppPaths::ProgramFolder()), u"@PROGRAM@"_s);
    return page;
  }
  // Compares with the golden file (tests/feed/golden). A failure prints the page between
  // marker lines, from which the golden file is made after the page was checked by eye.
  static void ExpectGolden(const QString& page, const QString& name) {
    const QString path = QStringLiteral(PQ_FEED_GOLDEN_DIR "/") + name;
    QFile golden(path);
    // A missing golden file does not stop the function. The expected text is then empty, so the
    // page differs and is printed, which is how the first golden file for a new test is obtained.
    const bool found = golden.open(QIODevice::ReadOnly);
    EXPECT_TRUE(found) << path.toStdString();
    const QString expected = QString::fromUtf8(golden.readAll());
    EXPECT_EQ(page, expected) << name.toStdString();
    if (page != expected)
      std::printf("----- %s\n%s----- end\n", qPrintable(name), page.toUtf8().constData());
  }
  QString RenderDetail(std::int32_t sid) {
    FeedPageRecord record;
    // Reads the item with its pictures and comments into the record; the rendering below works on
    // that record and the context.
    RenderFeedItemDetail(sid, kOwnId, record);
    const QString path = FeedDetailPagePath();
    EXPECT_TRUE(RenderFeedPage(record, path, 3, false, m_context));
    return ReadPage(path);
  }

  QString m_zone;
  SignedInAccount m_account;
  FeedTestPeople m_people;
  FeedPageContext m_context;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_downloads;
};

TEST_F(FeedPagesTest, DetailPageOfAnOwnItemWithSixPicturesAndComments) {
  SaveFeed({Item(10, kOwnId, u"six pictures for @ all"_s)});
  std::vector<FeedAttachment> pictures;
  for (std::uint32_t i = 1; i <= 6; ++i)
    pictures.push_back({0, 10, 500 + i, 100, 64, 48});
  SaveFeedAttachments(pictures);
  // One row of each kind: a plain comment, an own reply to the colleague and a like, which has no
  // text.
  SaveFeedComments({Comment(30, 10, kColleague, u"nice"_s),
                    Comment(31, 10, kOwnId, u"thanks"_s, 0, kColleague),
                    Comment(32, 10, kColleague, {}, 1)});
  // The first picture has arrived, the second is empty, the others are still missing.
  ASSERT_TRUE(QDir().mkpath(UserFolderPath() + u"/recvpic"_s));
  QFile arrived(ReceivedPicturePath(kOwnId, 501));
  ASSERT_TRUE(arrived.open(QIODevice::WriteOnly));
  arrived.write("GIF89a");
  // Closed before rendering, so that the bytes are on disk and the file does not look empty.
  arrived.close();
  QFile empty(ReceivedPicturePath(kOwnId, 502));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  ExpectGolden(RenderDetail(10), u"detail_own_six_pictures.html"_s);
}

TEST_F(FeedPagesTest, DetailPageOfAForwardWhoseSourceIsDeleted) {
  // The source row is still there with state 1, so the page has to look at the state and not
  // merely at whether a row was found.
  SaveFeed({Item(20, kColleague, u"gone"_s, 0, 0, 1),
            Item(21, kColleague, u"look at this"_s, 20, kColleague)});
  ExpectGolden(RenderDetail(21), u"detail_forward_deleted_source.html"_s);
}

TEST_F(FeedPagesTest, StoredMarkupRendersInertEverywhere) {
  const QString script = u"<script>alert(1)</script>"_s;
  const QString image = u"<img src=x onerror=alert(2)>"_s;
  // The markup goes into the person's name and one more field of that person, in addition to the
  // item and the comment below.
  m_people.Add(kColleague, script, 3, image);
  SaveFeed({Item(40, kColleague, script + image)});
  SaveFeedComments({Comment(41, 40, kColleague, image)});
  const QString page = RenderDetail(40);
  EXPECT_FALSE(page.contains(u"<script>alert"_s));
  EXPECT_FALSE(page.contains(u"<img src=x"_s));
  // The escaped forms are looked for as well, because a page that lost the texts altogether would
  // pass the two checks above.
  EXPECT_TRUE(page.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"_s));
  // Blanks in stored text become &nbsp;, which is why the escaped tag contains them.
  EXPECT_TRUE(page.contains(u"&lt;img&nbsp;src=x&nbsp;onerror=alert(2)&gt;"_s));

  FeedListState entry;
  entry.sid = 40;
  entry.contactid = kColleague;
  entry.displayName = script;
  // The entry's content is handed over as finished HTML, whereas displayName goes in raw and has
  // to be escaped by the rendering.
  entry.content = FeedTextHtml(script + image, {}, MentionLinks::Inert);
  const QString fragments =
      RenderFeedItem(entry, {}, FeedListKind::Home, m_context) + RenderFriendFeedHeader(kColleague);
  EXPECT_FALSE(fragments.contains(u"<script>alert"_s));
  EXPECT_FALSE(fragments.contains(u"<img src=x"_s));
  EXPECT_TRUE(fragments.contains(u"&lt;img&nbsp;src=x&nbsp;onerror=alert(2)&gt;"_s));
}

TEST_F(FeedPagesTest, AMissingTemplateIsAFailureAndWritesNoPage) {
  // The page templates are looked up under the program folder, so a folder that does not exist
  // makes them missing.
  AppPaths::SetProgramFolder(QDir::tempPath() + u"/no-program-here"_s);
  FeedPageRecord record;
  const QString path = FeedDetailPagePath();
  EXPECT_FALSE(RenderFeedPage(record, path, 3, false, m_context));
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FeedPagesTest, CommentReplyAndDeleteLinksFollowWhoseItemAndCommentTheyAre) {
  // A reply is offered on a comment by somebody else. A delete is offered on an own comment, and
  // on any comment under an own item; it is missing in the last case alone, where both belong to
  // the colleague.
  struct Case {
    std::int32_t poster, commenter;
    bool reply, remove;
  } cases[] = {
      {kOwnId, kOwnId, false, true},
      {kOwnId, kColleague, true, true},
      {kColleague, kOwnId, false, true},
      {kColleague, kColleague, true, false},
  };
  std::int32_t sid = 50;
  for (const Case& c : cases) {
    SaveFeed({Item(sid, c.poster, u"item"_s)});
    SaveFeedComments({Comment(sid + 1, sid, c.commenter, u"comment"_s)});
    const QString page = RenderDetail(sid);
    const std::string what = std::to_string(c.poster) + " " + std::to_string(c.commenter);
    EXPECT_EQ(page.contains(u"id=\"rep_discuss\""_s), c.reply) << what;
    // The link is inside an HTML attribute, so its separators appear as &amp;. The comment's sid
    // in it ties the match to this comment.
    EXPECT_EQ(page.contains(u"subtype=2&amp;msgtype=1&amp;commentid=%1\">删除"_s.arg(sid + 1)),
              c.remove)
        << what;
    EXPECT_EQ(page.contains(u"disabled=\"true\""_s), c.poster == kOwnId) << what;
    // Each case takes the next block of ten, so that neither the item nor its comment at sid + 1
    // meets rows of an earlier case.
    sid += 10;
  }
}

TEST_F(FeedPagesTest, ForwardAndLikeAnchorsFollowWhoseItemItIsAndTheOwnLike) {
  // The forward id is there for somebody else's item, liked or not, and the delete block for an
  // own one. The unlike link replaces the like link once the user has liked the item.
  struct Case {
    std::int32_t poster;
    bool liked;
    bool forwardId, forwardDisabled, delzan, deleteBlock;
  } cases[] = {
      {kColleague, false, true, false, false, false},
      {kColleague, true, true, false, true, false},
      {kOwnId, false, false, true, false, true},
      {kOwnId, true, false, false, true, true},
  };
  std::int32_t sid = 90;
  for (const Case& c : cases) {
    // likeCount does not say who liked the item. The own like is a stored comment of type 1, so it
    // has to be in the database before rendering.
    if (c.liked) SaveFeedComments({Comment(sid + 1, sid, kOwnId, {}, 1)});
    FeedListState entry;
    entry.sid = sid;
    entry.contactid = c.poster;
    entry.likeCount = c.liked ? 1 : 0;
    const QString item = RenderFeedItem(entry, {}, FeedListKind::Home, m_context);
    const std::string what = std::to_string(c.poster) + (c.liked ? " liked" : "");
    EXPECT_EQ(item.contains(u"ID=\"forward\""_s), c.forwardId) << what;
    EXPECT_EQ(item.contains(u"title=\"转发\" disabled='true'"_s), c.forwardDisabled) << what;
    EXPECT_EQ(item.contains(u"ID=\"delzan\""_s), c.delzan) << what;
    EXPECT_EQ(item.contains(u"ID=\"addgood\""_s), !c.delzan) << what;
    EXPECT_EQ(item.contains(u"ID=\"delete\""_s), c.deleteBlock) << what;
    // The personal page uses its own delete id, which is how a click can tell the two windows
    // apart, and it has no avatar links.
    const QString personal = RenderFeedItem(entry, {}, FeedListKind::Personal, m_context);
    EXPECT_EQ(personal.contains(u"ID=\"delete2\""_s), c.deleteBlock) << what;
    EXPECT_FALSE(personal.contains(u"syavatar_"_s)) << what;
    sid += 10;
  }
}

TEST_F(FeedPagesTest, PictureGridsAndMissingPicturesWaitInSlots) {
  std::vector<FeedListPicture> pictures;
  // The class depends on the number of pictures: 1 gives tup_01, 2 and 4 give tup_02, and 3, 5 and
  // 6 give tup_03.
  const char* expected[] = {"tup_01", "tup_02", "tup_03", "tup_02", "tup_03", "tup_03"};
  for (int n = 1; n <= 6; ++n) {
    // The list grows by one picture per round, so round n renders a grid of n pictures.
    pictures.push_back(
        {static_cast<std::uint32_t>(n), 0, 0, 0, ReceivedPicturePath(kColleague, n)});
    EXPECT_TRUE(RenderPictureGrid(pictures, m_context)
                    .startsWith(u"<div class=\"%1\">"_s.arg(QLatin1String(expected[n - 1]))))
        << n;
  }
  EXPECT_TRUE(RenderPictureGrid({}, m_context).isEmpty());

  // The grids above were rendered with the same context, so slots and downloads are emptied to let
  // the counts below start from nothing.
  FeedPages().pictureSlots.clear();
  m_downloads.clear();
  const FeedListPicture missing{7, 0, 0, 0, ReceivedPicturePath(kColleague, 7)};
  const QString name = u"%1_7"_s.arg(kColleague);
  EXPECT_TRUE(RenderFeedPictures(missing, m_context).contains(u"ID=\"%1_0\""_s.arg(name)));
  // The same picture shown a second time gets the next slot number, which keeps the ids on the
  // page unique.
  EXPECT_TRUE(RenderFeedPictures(missing, m_context).contains(u"ID=\"%1_1\""_s.arg(name)));
  // Each rendering asks for the download again; requests for the same file are not merged here.
  EXPECT_EQ(m_downloads.size(), 2u);
  EXPECT_EQ(m_downloads.front(), std::make_pair(std::uint32_t(kColleague), std::uint32_t(7)));
  // Taking the slots by picture name returns both places, so one arrived file can fill all of
  // them.
  EXPECT_EQ(FeedPages().TakePictureSlots(name), (QStringList{name + u"_0"_s, name + u"_1"_s}));
  EXPECT_TRUE(FeedPages().TakePictureSlots(name).isEmpty());  // filled slots are dropped
}

TEST_F(FeedPagesTest, AForwardWithoutItsSourceAndNoticesShowTheirTexts) {
  FeedListState entry;
  entry.sid = 5;
  entry.contactid = kColleague;
  // Marked as a forward but given no source data, which is shown as a source deleted by its
  // author.
  entry.forward = true;
  EXPECT_TRUE(RenderFeedItem(entry, {}, FeedListKind::Home, m_context)
                  .contains(u"<p>该动态已被原作者删除</p>\r\n"_s));

  FeedNotice like;
  like.type = 3;
  like.fromid = kColleague;
  // A summary of blanks counts as none: the notice ends after its fixed text.
  like.summary = u"  "_s;
  const QString likeNotice = RenderFeedMessageItem(like, 1, m_context);
  EXPECT_TRUE(likeNotice.contains(u"<div class=\"tongzhi\">赞了我的动态</div>"_s));
  EXPECT_FALSE(likeNotice.contains(u"ID=\"answer\""_s));

  FeedNotice reply;
  reply.type = 5;
  reply.dongtai_sid = 8;
  reply.comment_sid = 9;
  // In a reply notice, summary is the own comment that was answered and extra is the answer, which
  // is shown as the main text.
  reply.summary = u"my comment"_s;
  reply.extra = u"the answer"_s;
  const QString replyNotice = RenderFeedMessageItem(reply, 2, m_context);
  // The value joins item 8 and comment 9, the form in which a click on an answer names item and
  // discussion. The 2 in the id is the second argument of the call.
  EXPECT_TRUE(replyNotice.contains(u"ID=\"releate_2\" SID_VALUE=\"8_9\""_s));
  EXPECT_TRUE(replyNotice.contains(u"<div class=\"neirong\">the answer</div>"_s));
  EXPECT_TRUE(replyNotice.contains(u"回复我的评论：my comment"_s));
  EXPECT_TRUE(replyNotice.contains(u"ID=\"answer\""_s));
}

}  // namespace

namespace {

TEST_F(FeedPagesTest, NoticeSummariesReadTheStoredTexts) {
  SaveFeed({Item(60, kOwnId, u"with <pictures>"_s), Item(61, kOwnId, u"deleted"_s, 0, 0, 1)});
  // A single picture is enough for the item's summary to end in the picture word.
  SaveFeedAttachments({{0, 60, 1, 1, 1, 1}});
  FeedComment answered = Comment(70, 60, kOwnId, u"my comment"_s);
  FeedComment answer = Comment(71, 60, kColleague, u"@ the answer"_s, 0, kOwnId);
  // Links comment 71 to 70; through this the reply summary finds the text that was answered.
  answer.reply_comment_id = 70;
  SaveFeedComments({answered, answer, Comment(72, 60, kColleague, {}, 1)});

  // Filled beforehand, so the test can tell an output that was written from one left alone.
  QString text = u"unchanged"_s;
  EXPECT_TRUE(GetFeedSummary(60, text));
  EXPECT_EQ(text, u"with&nbsp;&lt;pictures&gt;[图片]"_s);
  text = u"unchanged"_s;
  EXPECT_FALSE(GetFeedSummary(61, text));  // not live
  EXPECT_EQ(text, u"unchanged"_s);

  QString replyText, answeredText;
  GetReplySummary(71, replyText, answeredText);
  EXPECT_EQ(replyText, u"@&nbsp;the&nbsp;answer"_s);
  EXPECT_EQ(answeredText, u"my&nbsp;comment"_s);
  QString like = u"x"_s;
  // Like 72 exists but has no text, so the output is emptied. The unknown comment 999 below leaves
  // its output as it was.
  GetCommentSummary(72, like);
  EXPECT_TRUE(like.isEmpty());
  QString missing = u"kept"_s;
  GetCommentSummary(999, missing);
  EXPECT_EQ(missing, u"kept"_s);
}

}  // namespace

namespace {

TEST_F(FeedPagesTest, EmoticonsWithAPictureBecomePicturesAfterTheTextWasEscaped) {
  const QString picture = UserFolderPath() + u"/smile.gif"_s;
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("GIF89a");
  file.close();
  // Codes and files belong together by index. The second code's file does not exist, so "/:)"
  // stays as text.
  m_context.emoticonCodes = {u"<3"_s, u"/:)"_s, u"/::D"_s, u"a &b"_s};
  m_context.emoticonFiles = {picture, UserFolderPath() + u"/missing.gif"_s, picture, picture};
  // The text is escaped before the codes are searched, so "<3" already reads "&lt;3" and "a &b"
  // has a &nbsp; and an &amp; in it. The codes have to be matched in that form, or these two would
  // never be found.
  EXPECT_EQ(ReplaceEmoticons(HtmlText(u"a<3 b/:) c/::D d a &b"_s), m_context),
            u"a%1&nbsp;b/:)&nbsp;c%1&nbsp;d&nbsp;%1"_s.arg(
                u"<img src=\"%1\">"_s.arg(LocalFileUrl(picture))));
}

}  // namespace
