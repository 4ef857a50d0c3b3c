// The conversation window's history pane: its page arithmetic and page box rules as tables,
// its layout, and the pane itself over a fixture database: page counts, paging by buttons and
// by the page box, header colours, location links, file-send results with their "详细" links,
// and screenshots of the first, a middle and the last page.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "AppPaths.h"
#include "ChatRecordDlg.h"
#include "ChatRecordLayout.h"
#include "ChatRecordPages.h"
#include "GeneratedSkin.h"
#include "HistoryCalls.h"
#include "HistoryFixture.h"
#include "MessageViewMessages.h"
#include "NoticeLine.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "StatementSupport.h"

using namespace HistoryIds;
namespace Pages = ChatRecordPages;

namespace {

constexpr std::int32_t kFreshPeer = 7001;  // no messages in the fixture
constexpr std::int32_t kFreshLog = 31;     // a multilog id of its own

// A page holds twenty messages and a started page counts whole, so 20 gives 1 and 21 gives 2. Zero
// and even a negative count still give one page, so the pane has a page to show for an empty
// conversation.
TEST(ChatRecordPagesTest, PageCountsAndDigitWidths) {
  const std::pair<std::int64_t, int> counts[] = {{0, 1},  {-3, 1}, {1, 1},  {19, 1},
                                                 {20, 1}, {21, 2}, {40, 2}, {41, 3}};
  for (const auto& [count, pages] : counts)
    EXPECT_EQ(Pages::PageCount(count), pages) << count;
  // The width is seven for each digit after the first: 9 pages add nothing, 10 add 7, 1000 add 21.
  // The layout test below feeds such a width to PlaceChatRecord.
  const std::pair<int, int> widths[] = {{1, 0}, {9, 0}, {10, 7}, {99, 7}, {100, 14}, {999, 14},
                                        {1000, 21}};
  for (const auto& [pages, width] : widths)
    EXPECT_EQ(Pages::DigitWidth(pages), width) << pages;
}

TEST(ChatRecordPagesTest, ThePageBoxTextIsMendedAsTyped) {
  struct Case {
    QString typed;
    int pages;
    // No value means the typed text stands as it is, which differs from a fix that yields the same
    // text.
    std::optional<QString> fixed;
    bool selectAll;
  };
  // With 8 pages, leading zeros go (007 becomes 7), anything above the count is cut to it (99
  // becomes 8), and letters are dropped (2a becomes 2). Where no usable number is left, as with 0
  // or x, the text becomes 1 and is selected, so the next digit typed replaces it. An empty text
  // is left alone, otherwise the user could not clear the box before typing.
  const Case cases[] = {
      {u"007"_qs, 8, u"7"_qs, false},  {u"0"_qs, 8, u"1"_qs, true},
      {u"00"_qs, 8, u"1"_qs, true},    {u"99"_qs, 8, u"8"_qs, false},
      {u"3"_qs, 8, std::nullopt, false}, {u"8"_qs, 8, std::nullopt, false},
      {u"2a"_qs, 8, u"2"_qs, false},   {u"x"_qs, 8, u"1"_qs, true},
      {u""_qs, 8, std::nullopt, false}, {u"1"_qs, 1, std::nullopt, false},
      {u"999999"_qs, 12, u"12"_qs, false},
  };
  for (const Case& c : cases) {
    const std::optional<Pages::PageTextFix> fix = Pages::FixPageText(c.typed, c.pages);
    // Has to be an ASSERT: past this line both optionals are either empty or filled, which makes
    // the dereferences of fix and c.fixed valid.
    ASSERT_EQ(fix.has_value(), c.fixed.has_value()) << c.typed.toStdString();
    if (!fix) continue;
    EXPECT_EQ(fix->text, *c.fixed) << c.typed.toStdString();
    EXPECT_EQ(fix->selectAll, c.selectAll) << c.typed.toStdString();
  }
  struct Request {
    QString text;
    int current;
    std::optional<int> page;
  };
  // A page is requested only if it lies in 1 to 8 and is not the one already shown: 3 asked from
  // page 1 gives 3, asked from page 3 gives nothing.
  const Request requests[] = {{u"3"_qs, 1, 3}, {u"3"_qs, 3, std::nullopt}, {u"0"_qs, 1, std::nullopt},
                              {u"9"_qs, 1, std::nullopt}, {u"8"_qs, 1, 8}, {u""_qs, 1, std::nullopt}};
  for (const Request& r : requests)
    EXPECT_EQ(Pages::RequestedPage(r.text, r.current, 8), r.page) << r.text.toStdString();
}

TEST(ChatRecordPagesTest, RowsBecomeHeadersNoticesAndMessages) {
  const Pages::NameOf name = [](std::int32_t id) { return u"n"_qs + QString::number(id); };
  struct Case {
    bool group;
    Pages::Row row;
    std::vector<std::pair<Pages::Entry::Kind, COLORREF>> entries;
  };
  using E = Pages::Entry;
  // In a single chat the chat type picks the shape and the sender does not: sender 5 gets the own
  // header for types 1, 11 and 12, the other header for 0, a lone notice for 2 and a bare message
  // for 7. In a group the sender decides: the own id, another id, 0 for a notice, -2 for a
  // file-send result.
  const Case cases[] = {
      {false, {5, 1}, {{E::kLine, Pages::kOwnHeader}, {E::kMessage, 0}}},
      {false, {5, 11}, {{E::kLine, Pages::kOwnHeader}, {E::kMessage, 0}}},
      {false, {5, 12}, {{E::kLine, Pages::kOwnHeader}, {E::kMessage, 0}}},
      {false, {5, 2}, {{E::kLine, Pages::kNotice}}},
      {false, {5, 0}, {{E::kLine, Pages::kOtherHeader}, {E::kMessage, 0}}},
      {false, {5, 7}, {{E::kMessage, 0}}},
      {true, {kOwn}, {{E::kLine, Pages::kOwnHeader}, {E::kMessage, 0}}},
      {true, {5}, {{E::kLine, Pages::kOtherHeader}, {E::kMessage, 0}}},
      {true, {0}, {{E::kLine, Pages::kNotice}}},
      {true, {-2}, {{E::kSendResult, Pages::kNotice}}},
  };
  for (const Case& c : cases) {
    const std::vector<E> entries = Pages::EntriesOf({c.row}, c.group, kOwn, name);
    std::vector<std::pair<E::Kind, COLORREF>> shape;
    // A message entry's colour is flattened to 0, as the table fixes colours only for headers,
    // notices and send results.
    for (const E& entry : entries)
      shape.emplace_back(entry.kind, entry.kind == E::kMessage ? 0 : entry.colour);
    EXPECT_EQ(shape, c.entries) << c.group << " " << c.row.sender << " " << c.row.chatType;
  }
  // The header names the sender and the time: three blanks alone, two in groups.
  const Pages::Row row{5, 1, 1, 0, QString(), u"hi"_qs};
  EXPECT_TRUE(Pages::EntriesOf({row}, false, kOwn, name)[0].text.startsWith(u"n5   1970-"_qs));
  EXPECT_TRUE(Pages::EntriesOf({row}, true, kOwn, name)[0].text.startsWith(u"n5  1970-"_qs));
}

TEST(ChatRecordLayoutTest, TheBandPlacesButtonsAfterThePageText) {
  struct Case {
    QSize client;
    int digits;
    QRect view, next, last, more, box;
  };
  // The second case has the width of a three-digit page count, 14, which pushes the next and last
  // buttons right from 141 and 164 to 155 and 178. The "more" button follows the right edge
  // instead, at client width less 50, and the page box stays at 68. The view leaves 10 at the left
  // and 30 at the bottom.
  const Case cases[] = {
      {{300, 400}, 0, {10, 0, 290, 370}, {141, 375, 21, 21}, {164, 375, 21, 21},
       {250, 377, 45, 16}, {68, 377, 30, 16}},
      {{185, 500}, 14, {10, 0, 175, 470}, {155, 475, 21, 21}, {178, 475, 21, 21},
       {135, 477, 45, 16}, {68, 477, 30, 16}},
  };
  for (const Case& c : cases) {
    const ChatRecordGeometry g = PlaceChatRecord(c.client, c.digits);
    EXPECT_EQ(g.view, c.view);
    EXPECT_EQ(g.nextPage, c.next);
    EXPECT_EQ(g.lastPage, c.last);
    EXPECT_EQ(g.more, c.more);
    EXPECT_EQ(g.pageBox, c.box);
    // These two buttons stand left of the page text, so their x is the same for every digit width;
    // only the client height moves them.
    EXPECT_EQ(g.firstPage.topLeft(), QPoint(6, c.client.height() - 25));
    EXPECT_EQ(g.previousPage.topLeft(), QPoint(29, c.client.height() - 25));
  }
}

class ChatRecordPaneTest : public HistoryFixture {
 protected:
  void SetUp() override {
    // The base class comes first, so that the fixture it sets up is in place before the pane is
    // created and shown.
    HistoryFixture::SetUp();
    m_pane = std::make_unique<CChatRecordDlg>(nullptr, kOwn);
    m_pane->CreateHidden();
    m_pane->resize(185 + 190, 420);
    ShowActive(m_pane.get());
  }

  // count messages between the own user and the fresh peer, one a minute, numbered from 1.
  void AddConversation(int count) {
    // Odd numbers go from the own user to the peer, even ones come back. Each call starts again at
    // 1, with the same texts and times, so a second call repeats earlier messages instead of
    // continuing them.
    for (int i = 1; i <= count; ++i)
      AddSingle(i % 2 ? kOwn : kFreshPeer, i % 2 ? kFreshPeer : kOwn, 1,
                u"message %1"_qs.arg(i), kBaseTime + 60 * i);
  }
  QString Text() const { return m_pane->View()->toPlainText(); }
  // The texts of the view's link fragments.
  QStringList Links() const {
    QStringList links;
    // A fragment is a run of text in one format, so a link counts once only while its format is
    // uniform; a format change inside it would list it in pieces.
    for (QTextBlock block = m_pane->View()->document()->begin(); block.isValid();
         block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isAnchor()) links << it.fragment().text();
    return links;
  }
  // Press and release fall on the same point, the centre of the element's current rectangle, and
  // pending events are run before the caller looks at the result.
  void Click(CChatRecordDlg::Element id) {
    const QPoint centre = m_pane->ElementAt(id).ClientRect().center();
    PressMouse(m_pane.get(), centre);
    ReleaseMouse(m_pane.get(), centre);
    ProcessEvents();
  }

  // Declared before the pane so that it is destroyed after it: members go in reverse order, and
  // the pane never outlives the skin.
  GeneratedSkin m_skin;
  std::unique_ptr<CChatRecordDlg> m_pane;
};

TEST_F(ChatRecordPaneTest, ZeroTwentyAndTwentyOneMessagesMakeOneOneAndTwoPages) {
  // The first number is what is added, not the total: the conversation grows to 0, 20 and 21
  // messages.
  const std::pair<int, int> steps[] = {{0, 1}, {20, 1}, {1, 2}};
  int total = 0;
  for (const auto& [added, pages] : steps) {
    AddConversation(added);
    total += added;
    // Loading with -1 opens the last page, which is why the current page is compared with the page
    // count below.
    m_pane->LoadSinglePage(kFreshPeer, -1);
    EXPECT_EQ(m_pane->PageCount(), pages) << total;
    EXPECT_EQ(m_pane->CurrentPage(), pages) << total;
    EXPECT_EQ(m_pane->PageBox()->text(), QString::number(pages));
  }
  // The last page of 21 holds the 21st message alone (the added one repeats "message 1").
  EXPECT_EQ(Text().count(u"message"_qs), 1);
  EXPECT_TRUE(m_pane->ElementAt(CChatRecordDlg::kPreviousPage).m_bEnabled);
  EXPECT_FALSE(m_pane->ElementAt(CChatRecordDlg::kNextPage).m_bEnabled);
  Click(CChatRecordDlg::kFirstPage);
  EXPECT_EQ(m_pane->CurrentPage(), 1);
  EXPECT_EQ(Text().count(u"message"_qs), 20);
  EXPECT_FALSE(m_pane->ElementAt(CChatRecordDlg::kFirstPage).m_bEnabled);
  EXPECT_TRUE(m_pane->ElementAt(CChatRecordDlg::kLastPage).m_bEnabled);
}

TEST_F(ChatRecordPaneTest, ThePageBoxMendsItsTextAndEnterOpensThePage) {
  AddConversation(150);  // 8 pages
  m_pane->LoadSinglePage(kFreshPeer, -1);
  ASSERT_EQ(m_pane->PageCount(), 8);
  QLineEdit* box = m_pane->PageBox();
  const std::pair<QString, QString> typed[] = {
      {u"007"_qs, u"7"_qs}, {u"0"_qs, u"1"_qs}, {u"99"_qs, u"8"_qs}};
  for (const auto& [text, shown] : typed) {
    box->setFocus();
    // Selecting everything makes the typed text replace what the previous step left, instead of
    // being appended to it.
    box->selectAll();
    TypeText(text);
    EXPECT_EQ(box->text(), shown) << text.toStdString();
  }
  EXPECT_TRUE(box->text() == u"8"_qs);
  // Letters are swallowed; Enter on 3 opens page 3, which starts at message 41.
  box->selectAll();
  TypeText(u"3x"_qs);
  EXPECT_EQ(box->text(), u"3"_qs);
  PressKey(box, Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(m_pane->CurrentPage(), 3);
  // Page 3 covers messages 41 to 60, after two pages of twenty, so its neighbours 40 and 61 must
  // be absent. The line break marks the end of the number.
  EXPECT_TRUE(Text().contains(u"message 41\n"_qs));
  EXPECT_FALSE(Text().contains(u"message 40\n"_qs));
  EXPECT_FALSE(Text().contains(u"message 61"_qs));
}

TEST_F(ChatRecordPaneTest, GroupHeadersAreGreenForOneselfAndBlueForOthers) {
  // Chat id 155 is bound to a log id of its own here; LoadGroupLogId is given the chat id and has
  // to find the log.
  Exec(u"INSERT INTO multilog (id,chat_id,create_id,partner,subject,logtime) VALUES "
       u"(?,155,?,'1000,1001','s',?)"_qs,
       {kFreshLog, kOwn, kBaseTime});
  AddMulti(kFreshLog, kOwn, u"mine"_qs, kBaseTime + 1);
  AddMulti(kFreshLog, kBob, u"theirs"_qs, kBaseTime + 2);
  AddMulti(kFreshLog, 0, u"someone joined"_qs, kBaseTime + 3);
  m_pane->LoadGroupLogId(kOwn, 155);
  ASSERT_EQ(m_pane->ConversationId(), kFreshLog);
  // Keyed by the block's text, with the colour of its first fragment. Empty blocks are skipped
  // because they have no fragment to read.
  std::map<QString, QColor> colours;
  for (QTextBlock block = m_pane->View()->document()->begin(); block.isValid();
       block = block.next())
    if (!block.text().isEmpty()) colours[block.text()] = block.begin().fragment().charFormat().foreground().color();
  QString own, other;
  for (const auto& [text, colour] : colours) {
    if (text.startsWith(u"Bob(HR)  "_qs)) other = text;
    if (text.startsWith(u"Alice  "_qs)) own = text;
  }
  // Without a header found, the lookup below would use an empty key, and operator[] would quietly
  // insert an invalid colour for it.
  ASSERT_FALSE(own.isEmpty()) << Text().toStdString();
  ASSERT_FALSE(other.isEmpty()) << Text().toStdString();
  EXPECT_EQ(colours[own], QColor(0, 129, 64));
  EXPECT_EQ(colours[other], QColor(0, 110, 252));
  EXPECT_EQ(colours[u"someone joined"_qs], ColorFromRef(kNoticeColour));
  // The colours are looked for in the painted window too, since the document's formats alone do
  // not show that anything was drawn.
  const QImage shot = Grab(m_pane.get());
  EXPECT_TRUE(HasInk(shot, m_pane->Geometry().view, QColor(0, 129, 64)));
  EXPECT_TRUE(HasInk(shot, m_pane->Geometry().view, QColor(0, 110, 252)));
}

TEST_F(ChatRecordPaneTest, AConversationWithoutALogShowsNothing) {
  m_pane->LoadGroupLogId(kOwn, 999);
  EXPECT_EQ(m_pane->ConversationId(), -1);
  EXPECT_TRUE(Text().isEmpty());
  EXPECT_EQ(m_pane->PageCount(), 1);
}

TEST_F(ChatRecordPaneTest, AFourFieldLocationLinksToTheMapAndThreeFieldsShowNothing) {
  ASSERT_TRUE(QDir().mkpath(AppPaths::DataPath(u"conf"_qs)));
  // The link's host is read from the server settings, so the expected address below depends on
  // this entry.
  ASSERT_TRUE(ProfileIni::WriteString(ServerSettingsFile(), u"map"_qs, u"LocationPageHost"_qs,
                                      u"maps.example"_qs));
  // The first two fields change places in the link: 39.9,116.4 becomes coord=116.4,39.9. The
  // fourth field is the name in brackets, and the third does not appear. With only three fields
  // there is neither text nor link.
  const struct {
    QString content;
    std::optional<QString> shown;
  } cases[] = {
      {u"39.9,116.4,15,天安门"_qs,
       u"我在这里(天安门)，点击查看：https://maps.example/uri/v1/geocoder?coord=116.4,39.9"_qs},
      {u"39.9,116.4,天安门"_qs, std::nullopt},
  };
  for (const auto& c : cases) {
    // Clears both directions of the peer's conversation, so that the first case's link cannot
    // satisfy or spoil the second.
    Exec(u"DELETE FROM singlelog WHERE sender=? OR recver=?"_qs, {kFreshPeer, kFreshPeer});
    Exec(u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
         u"VALUES (?,?,1,2,'0,0,0,0,200,0,宋体',?,?)"_qs,
         {kFreshPeer, kOwn, c.content, kBaseTime});
    m_pane->LoadSinglePage(kFreshPeer, -1);
    if (c.shown) {
      EXPECT_TRUE(Text().contains(*c.shown)) << Text().toStdString();
      // The link runs from "https" to the end of the line; the words before it are plain text.
      EXPECT_EQ(Links(), QStringList{c.shown->mid(c.shown->indexOf(u"https"_qs))});
    } else {
      EXPECT_FALSE(Text().contains(u"我在这里"_qs)) << Text().toStdString();
      EXPECT_TRUE(Links().isEmpty());
    }
  }
}

TEST_F(ChatRecordPaneTest, AFileSendResultShowsItsCountsAndOneDetailLinkThatExpands) {
  Exec(u"INSERT INTO multilog (id,chat_id,create_id,partner,subject,logtime) VALUES "
       u"(?,156,?,'1000,1001,1004','s',?)"_qs,
       {kFreshLog, kOwn, kBaseTime});
  // Two ids succeeded and none failed, which gives the counts 2 and 0 in the shown line. The new
  // row's id is what ties the message to this result.
  const std::int32_t row = InsertOnPath(
      MainDatabasePath(),
      u"INSERT INTO file_resultlog (multilogatt_id,filelognew_id,member_succeed,member_failed) "
      u"VALUES (1,1,'1001,1004','')"_qs,
      {});
  ASSERT_GT(row, 0);
  // Sender -2 marks the message as a send result, and the number behind the marker names the
  // file_resultlog row; the marker itself is not shown.
  AddMulti(kFreshLog, -2, u"文件 plan.txt [fileResultId]%1"_qs.arg(row), kBaseTime + 1);
  m_pane->LoadGroupLogId(kOwn, 156);
  EXPECT_TRUE(Text().contains(u"文件 plan.txt发送成功(2)详细；发送失败(0)；"_qs))
      << Text().toStdString();
  // Just one link, although two counts are shown: the failed part has no members to list.
  ASSERT_EQ(Links(), QStringList{u"详细"_qs});
  // A click on the link selects it and the view posts 3140: the names appear behind "收起".
  CRichEditCtrlEx* view = m_pane->View();
  // Positions in the plain text serve as document positions here, and 2 is the length of the
  // link's text.
  const int start = int(Text().indexOf(u"详细"_qs));
  QTextCursor link(view->document());
  link.setPosition(start);
  link.setPosition(start + 2, QTextCursor::KeepAnchor);
  view->setTextCursor(link);
  view->m_clickedLinkStart = start;
  view->m_clickedLinkEnd = start + 2;
  ::SendMessage(m_pane->GetSafeHwnd(), kMsgDetailLinkClicked, 1, 0);
  // The ids 1001 and 1004 are now names in the order they were stored, while the part for the
  // failed ones stays as it was.
  EXPECT_TRUE(Text().contains(u"收起：Bob(HR)、Carol_%；发送失败(0)"_qs)) << Text().toStdString();
  // A selection elsewhere leaves the link alone.
  QTextCursor elsewhere(view->document());
  view->setTextCursor(elsewhere);
  ::SendMessage(m_pane->GetSafeHwnd(), kMsgDetailLinkClicked, 2, 0);
  EXPECT_TRUE(Text().contains(u"收起：Bob(HR)、Carol_%"_qs));
}

// Records what the message manager is asked to open.
class RecordingHistory : public HistoryCalls {
 public:
  RecordingHistory() { Register(this); }
  // Unregisters itself because it is local to a test and dies before the pane, which would
  // otherwise be left with a registered object that is gone.
  ~RecordingHistory() override { Register(nullptr); }
  void OpenHistoryFor(int kind, std::int32_t id, bool whole) override {
    opened.emplace_back(kind, id, whole);
  }
  std::vector<std::tuple<int, std::int32_t, bool>> opened;
};

TEST_F(ChatRecordPaneTest, MoreOpensTheMessageManagerOnTheSameConversation) {
  RecordingHistory history;
  AddConversation(3);
  // The second argument comes back as the kind in the recorded call: 1 here, 9 for the visitor
  // below. A group opens as kind 2 whatever was set before, with the log's id instead of the chat
  // id 55 and the whole flag on.
  m_pane->SetConversation(false, 1);
  m_pane->LoadSinglePage(kFreshPeer, -1);
  Click(CChatRecordDlg::kMore);
  m_pane->SetConversation(true, 9);
  m_pane->LoadSinglePage(kWeChatVisitor, -1);
  Click(CChatRecordDlg::kMore);
  m_pane->LoadGroupLogId(kOwn, 55);  // the fixture's multi-person conversation
  Click(CChatRecordDlg::kMore);
  m_pane->LoadGroupLogId(kOwn, 999);  // none: nothing to open
  Click(CChatRecordDlg::kMore);
  // Four clicks but three entries: the chat without a log must not reach the message manager at
  // all.
  EXPECT_EQ(history.opened,
            (std::vector<std::tuple<int, std::int32_t, bool>>{
                {1, kFreshPeer, false}, {9, kWeChatVisitor, false}, {2, kMultiLog, true}}));
}

TEST_F(ChatRecordPaneTest, ScreenshotsOfTheFirstAMiddleAndTheLastPage) {
  AddConversation(50);
  m_pane->LoadSinglePage(kFreshPeer, -1);
  ASSERT_EQ(m_pane->PageCount(), 3);
  // The order matters: loading already shows the last page, so the first step needs no click, and
  // the middle page is reached by "next" from the first.
  const std::pair<CChatRecordDlg::Element, const char*> steps[] = {
      {CChatRecordDlg::kLastPage, "history_pane_last_page"},
      {CChatRecordDlg::kFirstPage, "history_pane_first_page"},
      {CChatRecordDlg::kNextPage, "history_pane_middle_page"}};
  int expected[] = {3, 1, 2};
  int index = 0;
  for (const auto& [button, name] : steps) {
    if (index > 0) Click(button);
    EXPECT_EQ(m_pane->CurrentPage(), expected[index]);
    const QImage shot = Grab(m_pane.get());
    // The band's page text is drawn in black on the background colour.
    EXPECT_TRUE(HasInk(shot, m_pane->Geometry().pageCount, Qt::black, QColor(222, 235, 243)));
    SaveScreenshot(shot, QString::fromLatin1(name));
    ++index;
  }
}

}  // namespace
