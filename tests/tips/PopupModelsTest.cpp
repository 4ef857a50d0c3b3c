// What the tray-corner pop-ups decide without a window: a notice's lines wrapped by the widths
// of its characters and where they start, the corner of the work area, the page of a system or
// OA message and the texts logged from it, the two logs written with every text bound, the
// read report of a bubble, the new-mail queue's ten seconds per event, and the message box's
// notice of a refused offer.

#include <gtest/gtest.h>

#include "BubblePage.h"
#include "BubbleTipDlg.h"
#include "NewMailQueue.h"
#include "NoticeLines.h"
#include "OfferNoticeRemoval.h"
#include "PopupCorner.h"
#include "StatementFixture.h"

namespace {

// Every character is 10 pixels wide, a capital W 25.
int TestWidth(const QString& character) {
  return character == u"W" ? 25 : 10;
}

TEST(NoticeLines, ParagraphsWrapWhereTheNextCharacterWouldNotFit) {
  struct Case {
    const char* what;
    QString text;
    int width;
    QStringList lines;
  };
  const Case cases[] = {
      {"fits exactly", "abcde", 50, {"abcde"}},
      {"one over", "abcdef", 50, {"abcde", "f"}},
      {"a wide character starts the next line", "abcdW", 60, {"abcd", "W"}},
      {"line feeds cut paragraphs, empty ones dropped", "ab\n\ncd\n", 50, {"ab", "cd"}},
      {"a carriage return stays in its piece", "ab\r\ncd", 50, {"ab\r", "cd"}},
      {"a character wider than the width still takes a line", "WW", 20, {"W", "W"}},
      {"nothing", "", 50, {}},
      {"a surrogate pair is one character",
       QString::fromUtf8("ab\U0001F600c"),
       30,
       {QString::fromUtf8("ab\U0001F600"), "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList lines;
    WrapTextToWidth(c.text, lines, c.width, TestWidth);
    EXPECT_EQ(lines, c.lines);
  }
  // Lines are appended to what the list held.
  QStringList lines{"kept"};
  WrapTextToWidth("xy", lines, 50, TestWidth);
  EXPECT_EQ(lines, QStringList({"kept", "xy"}));
}

TEST(NoticeLines, SeveralLinesStartHigherTheMoreThereAre) {
  EXPECT_EQ(NoticeLinesTop(2), 62);
  EXPECT_EQ(NoticeLinesTop(3), 58);
  EXPECT_EQ(NoticeLinesTop(4), 52);
  EXPECT_EQ(NoticeLinesTop(9), 52);
}

TEST(PopupCorner, APopupEndsAtTheWorkAreasRightEdgeAndAGapAboveItsBottom) {
  // A work area that leaves a 40-pixel panel at the top and a dock at the left.
  const QRect area(64, 40, 1856, 1040);
  EXPECT_EQ(CornerPlace(area, {340, 200}, 0), QRect(1580, 880, 340, 200));
  EXPECT_EQ(CornerPlace(area, {310, 130}, 3), QRect(1610, 947, 310, 130));
  EXPECT_EQ(CornerPlace(area, {270, 138}, 2), QRect(1650, 940, 270, 138));
}

TEST(BubblePage, TheSendersTextsAreEscapedAndTheContentKept) {
  BubblePageContent content;
  content.oa = true;
  content.subject = "<b>a & b</b>";
  content.senderName = "Li \"Lei\"";
  content.oaName = "OA<1>";
  content.time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toSecsSinceEpoch();
  content.content = "<p>正文</p>";
  const QString page = BuildBubblePage(content, "/skins/blue/");
  EXPECT_TRUE(page.startsWith("<STYLE type=text/css> <!--@import url(/skins/blue/scrollbar.css);"));
  EXPECT_TRUE(page.contains("<div><b>Li&nbsp;&quot;Lei&quot;(OA&lt;1&gt;)</b></div>"))
      << page.toStdString();
  EXPECT_TRUE(page.contains("<div>主题：<b>&lt;b&gt;a&nbsp;&amp;&nbsp;b&lt;/b&gt;</b></div>"));
  EXPECT_TRUE(page.contains("<div style=\"height:26px;\">时间：2026-03-04 05:06:07</div>"));
  EXPECT_TRUE(page.endsWith("<p>正文</p>"));
  // A system message has no sender line; rebuilt after a skin change its time is bold.
  content.oa = false;
  const QString rebuilt = BuildBubblePage(content, "/s/", true);
  EXPECT_FALSE(rebuilt.contains("(OA"));
  EXPECT_TRUE(rebuilt.contains("时间：<b>2026-03-04 05:06:07</b></div>"));
}

TEST(BubblePage, TheLoggedTextsComeFromThePagesText) {
  struct Case {
    const char* what;
    QString text;
    QString subject;
    QString plain;
  };
  const QString time = "2026-03-04 05:06:07";
  const Case cases[] = {
      {"both marks", "主题：停机通知\n时间：2026-03-04 05:06:07\n今晚停机", "停机通知", "今晚停机"},
      {"no subject mark: from the start", "停机\n时间：2026-03-04 05:06:07\n正文", "停机", "正文"},
      {"no time: the whole text", "主题：停机\n正文", "停机\n正文", "主题：停机\n正文"},
      {"an empty subject takes the stored one", "主题：\n时间：2026-03-04 05:06:07\nx", "stored",
       "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BubbleLogTexts texts = LogTextsOfPage(c.text, time, "stored");
    EXPECT_EQ(texts.subject, c.subject);
    EXPECT_EQ(texts.plainText, c.plain);
  }
  // The text read from a built page.
  BubblePageContent content;
  content.subject = "停机通知";
  content.time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toSecsSinceEpoch();
  content.content = "<p>今晚<b>停机</b></p>";
  const BubbleLogTexts texts =
      LogTextsOfPage(PageText(BuildBubblePage(content, "/s/")), BubbleTimeText(content.time), {});
  EXPECT_EQ(texts.subject, "停机通知");
  EXPECT_EQ(texts.plainText, "今晚停机");
}

using NoticeLogTest = StatementFixture;

TEST_F(NoticeLogTest, SystemAndOaMessagesAreLoggedWithEveryTextAsItCame) {
  const QString quoted = "it's O'Brien's '); DROP TABLE systemlog; --";
  ASSERT_TRUE(
      CBubbleTipDlg::SaveSystemMessage(quoted, "plain 'text'", "<p>'html'</p>", 1700000000));
  EXPECT_EQ(QueryInt("SELECT count(*) FROM systemlog"), 1);
  EXPECT_EQ(QueryText("SELECT subject FROM systemlog"), quoted);
  EXPECT_EQ(QueryText("SELECT style FROM systemlog"), "plain 'text'");
  EXPECT_EQ(QueryText("SELECT content FROM systemlog"), "<p>'html'</p>");
  EXPECT_EQ(QueryInt("SELECT sender FROM systemlog"), 0);
  EXPECT_EQ(QueryInt("SELECT logtime FROM systemlog"), 1700000000);

  ASSERT_TRUE(CBubbleTipDlg::SaveOaMessage("O'A", "a'b@x.cn", "Li'Lei", quoted, "<i>'</i>", {},
                                           0x1'2345'6789));
  EXPECT_EQ(QueryInt("SELECT sender FROM oa_message"), -1);
  EXPECT_EQ(QueryText("SELECT oa_name||'|'||sender_mail||'|'||sender_name FROM oa_message"),
            "O'A|a'b@x.cn|Li'Lei");
  EXPECT_EQ(QueryText("SELECT subject FROM oa_message"), quoted);
  EXPECT_EQ(QueryText("SELECT content FROM oa_message"), "<i>'</i>");
  EXPECT_EQ(QueryText("SELECT link FROM oa_message"), "");
  // The time as its low 32 bits.
  EXPECT_EQ(QueryInt("SELECT logtime FROM oa_message"), 0x2345'6789);
}

TEST(NewMailQueue, EachEventHoldsTheTipForAHundredTicks) {
  NewMailQueue queue;
  EXPECT_EQ(queue.Tick(true), NewMailQueue::Step::None);
  queue.Queue(8, "first");
  queue.Queue(9, "second");
  EXPECT_EQ(queue.Tick(true), NewMailQueue::Step::Show);
  EXPECT_EQ(queue.Current().text, "first");
  EXPECT_EQ(queue.Tick(true), NewMailQueue::Step::Repaint);
  for (int tick = 2; tick < 100; ++tick)
    ASSERT_EQ(queue.Tick(true), NewMailQueue::Step::None) << tick;
  EXPECT_EQ(queue.Tick(true), NewMailQueue::Step::Hide);
  EXPECT_FALSE(queue.Showing());
  // The next event the tick after; switched off it is taken without being shown.
  EXPECT_EQ(queue.Tick(false), NewMailQueue::Step::Take);
  EXPECT_EQ(queue.Current().kind, 9);
  EXPECT_EQ(queue.Waiting(), 0u);
}

// The message box of one conversation with a file offer, a folder offer, a message and the
// voice invitation line, and another conversation's single offer.
struct BoxFixture {
  std::vector<MsgBoxEntry> entries;
  std::vector<MsgBoxItem> items;
  BoxFixture() {
    MsgBoxEntry first;
    first.id = 1;
    first.count = 4;
    first.lastTime = 100;
    MsgBoxEntry second = first;
    second.id = 2;
    second.count = 1;
    entries = {first, second};
    const auto item = [](std::int32_t entry, std::int32_t type, std::int32_t fileId,
                         std::int32_t sender, std::int64_t time, const char* text) {
      MsgBoxItem each;
      each.entryId = entry;
      each.itemType = type;
      each.fileId = fileId;
      each.senderId = sender;
      each.time = time;
      each.content = QString::fromUtf8(text);
      return each;
    };
    items = {item(1, 1, 7, 5, 90, "a message"), item(1, 2, 7, 5, 91, "a file"),
             item(1, 3, 8, 5, 92, "a folder"),
             item(1, 0, 0, 5, 93, "对方向您发送语音邀请，请打开会话窗口进行操作。\r\n"),
             item(2, 2, 9, 6, 94, "another file")};
  }
};

TEST(OfferNoticeRemoval, ARefusedOfferTakesItsNoticeOutOfTheBox) {
  struct Case {
    const char* what;
    OfferNoticeKey key;
    bool removed;
    QString gone;         // the content of the item taken out
    std::int32_t count;   // the first entry's count afterwards
    std::size_t entries;  // entries left
  };
  const Case cases[] = {
      {"kind 0, a file", {true, 7, 0, 0}, true, "a file", 3, 2},
      {"kind 0, a folder", {true, 8, 0, 0}, true, "a folder", 3, 2},
      {"kind 0, the last offer of its entry", {true, 9, 0, 0}, true, "another file", 4, 1},
      {"kind 0, an offer not in the box", {true, 10, 0, 0}, false, {}, 4, 2},
      {"kinds 1, 5 and 6, the invitation",
       {false, 0, 5, 93},
       true,
       "对方向您发送语音邀请，请打开会话窗口进行操作。\r\n",
       3,
       2},
      {"an invitation of another time", {false, 0, 5, 94}, false, {}, 4, 2},
      {"an invitation of another sender", {false, 0, 6, 93}, false, {}, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxFixture box;
    EXPECT_EQ(RemoveOfferNotice(box.entries, box.items, c.key, 500), c.removed);
    EXPECT_EQ(box.items.size(), c.removed ? 4u : 5u);
    for (const MsgBoxItem& item : box.items)
      EXPECT_NE(item.content, c.gone);
    ASSERT_EQ(box.entries.size(), c.entries);
    EXPECT_EQ(box.entries[0].count, c.count);
    // A lowered count takes the time.
    EXPECT_EQ(box.entries[0].lastTime, c.count == 3 ? 500 : 100);
  }
}

}  // namespace
