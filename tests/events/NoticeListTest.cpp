// The notice list window: its layout and splitter limits as a table; its rows read from the
// main database and the friend requests; the window offscreen in its three modes (the refusal
// notice in two colours with the own name as recipient, recipients without a name, the
// splitter, the least size); and through its holder over a signed-in account the answers and
// read marks it sends and the stored rows it removes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <QtEndian>
#include "BCMenu.h"
#include "BoxMessages.h"
#include "ByteOrder.h"
#include "ContactModelCalls.h"
#include "GeneratedSkin.h"
#include "GroupCheckRecords.h"
#include "MessageBoxStore.h"
#include "MsgBoxListDelegate.h"
#include "MsgBoxListEx.h"
#include "MsgChatListDlg.h"
#include "NoticeLine.h"
#include "NoticeListHolder.h"
#include "NoticeListHost.h"
#include "NoticeListLayout.h"
#include "NoticeRows.h"
#include "ProfileIni.h"
#include "QueuedRequests.h"
#include "RecordingBoxHost.h"
#include "RecordingIncomingHost.h"
#include "RichEditEx.h"
#include "RoleColours.h"
#include "SessionPaths.h"
#include "SignedInAccount.h"
#include "SkinScrollBar.h"
#include "SkinTestSupport.h"
#include "StatementSupport.h"
#include "SystemMessageView.h"
#include "WcagContrast.h"

namespace {

namespace Layout = NoticeListLayout;

// The same id is written as digits in the partner strings, so "1000" has to change with it. The
// name map, the contact record and the recording incoming host take it from here.
constexpr std::int32_t kOwnId = 1000;

// Builds a row of kind 0. Its request type and plain text keep their defaults, as a broadcast
// carries its text in the title, the body or both.
NoticeRow Broadcast(std::int32_t sender, std::int32_t time, const QString& partner,
                    const QString& title, const QString& body) {
  NoticeRow row;
  row.kind = 0;
  row.sender = sender;
  row.time = time;
  row.partner = partner;
  row.title = title;
  row.body = body;
  return row;
}

// The window's host with fixed rows and names, recording what the window asked.
class RecordingListHost final : public NoticeListHost {
 public:
  // The mode is the index into the array, so it has to be 0, 1 or 2. The vector is returned by
  // value, and whatever the window does with its rows leaves the test's own list as it was.
  std::vector<NoticeRow> Rows(int mode) override { return rows[static_cast<std::size_t>(mode)]; }
  // Ids 1000 and 42 have names and no others do. That lets a partner such as 77 show what the
  // window prints for somebody without a name.
  std::map<std::int32_t, QString> NameMap() override {
    return {{kOwnId, QStringLiteral("alice")}, {42, QStringLiteral("bob")}};
  }
  std::int32_t OwnUserId() override { return kOwnId; }
  void ResetVerifyCount() override { calls << QStringLiteral("reset count"); }
  // The log names a broadcast by its time alone, so the rows of one test need different times to
  // be told apart.
  void MarkBroadcastRead(const NoticeRow& row) override {
    calls << QStringLiteral("read %1").arg(row.time);
  }
  void OpenBroadcastWindow(const NoticeRow& row) override {
    calls << QStringLiteral("window %1").arg(row.time);
  }
  // Reports success, which takes the window down the path where it drops the row and asks for a
  // repaint.
  bool AnswerRequest(const NoticeRow& row, int answer) override {
    calls << QStringLiteral("answer %1 %2").arg(row.sender).arg(answer);
    return true;
  }
  bool DeleteRequest(const NoticeRow& row) override {
    calls << QStringLiteral("delete %1").arg(row.sender);
    return true;
  }
  // Returns at once instead of opening a menu, which would wait for a user.
  int ChooseAnswer(QWidget*, const QPoint&) override { return menuChoice; }
  void RepaintRecentPane() override { calls << QStringLiteral("repaint"); }
  void Closed(int mode) override { calls << QStringLiteral("closed %1").arg(mode); }

  // Indexed by mode, in the same order as the row kinds: 0 broadcasts, 1 system messages, 2 friend
  // requests. Fill the entry before opening the window on that mode.
  std::array<std::vector<NoticeRow>, 3> rows;
  int menuChoice = 0;
  // Kept in the order the window made the calls. Tests clear it before a step and then compare the
  // whole list, so an extra call fails as surely as a lacking one.
  QStringList calls;
};

// The own record online, as the contact model keeps it while signed in.
class OnlineOwnRecord final : public ContactModelCalls {
 public:
  // The record is filled before it is registered, so nobody can look it up half set. The
  // destructor registers null, so that no pointer to this object outlives it.
  OnlineOwnRecord() {
    own.m_nId = kOwnId;
    own.m_nState = 2;
    Register(this);
  }
  ~OnlineOwnRecord() override { Register(nullptr); }
  // Hands out the member itself, not a copy: a test that sets own.m_nState signs the user out for
  // the next caller that looks.
  ContactInfo& OwnRecord() override { return own; }
  ContactInfo own;
};

// The colour of the text at a position of a document.
QColor ColourAt(const QTextDocument& document, int position) {
  // QTextCursor takes a non-const document. The cast is harmless here because the cursor just
  // moves and reads.
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  // charFormat() gives the format of the character before the cursor, hence the step past it: for
  // position 0 the cursor stands at 1 and reports character 0. The position must be that of a real
  // character, so callers check the result of indexOf first.
  cursor.setPosition(position + 1);
  return cursor.charFormat().foreground().color();
}

// Sends one left-button event straight to the window, and it has been handled when this returns.
// 0x0201 is a press and 0x0202 a release; any other number becomes a move.
void Press(QWidget* window, UINT message, QPoint at) {
  const QEvent::Type type = message == 0x0201   ? QEvent::MouseButtonPress
                            : message == 0x0202 ? QEvent::MouseButtonRelease
                                                : QEvent::MouseMove;
  // Qt's buttons() tells what is held after the event, so a release must not list the left button
  // any more, while a move during a drag must.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(window, &event);
}

}  // namespace

// Lays out several client sizes and checks each rectangle against sums made from the split, then
// checks the separate limits of a dragged line.
TEST(NoticeListLayoutTest, TheSplitKeepsBothSidesAndThePartsFollowIt) {
  // split is what is asked for and laidSplit what comes back. 100 is raised to the least list
  // width of 180. The two that leave too little on the right fall back to the width less 270: 680
  // - 270 = 410 and 510 - 270 = 240. The others stay as asked.
  struct Case {
    QSize client;
    int split, mode;
    int laidSplit;
  } cases[] = {
      {{680, 360}, 230, 0, 230}, {{680, 360}, 100, 0, 180}, {{680, 360}, 500, 0, 410},
      {{510, 375}, 300, 2, 240}, {{800, 400}, 300, 2, 300}, {{680, 360}, 180, 1, 180},
  };
  for (const Case& c : cases) {
    const Layout::Geometry g = Layout::LayOut(c.client, c.split, c.mode);
    const int W = c.client.width();
    const int H = c.client.height();
    EXPECT_EQ(g.split, c.laidSplit) << W << " " << c.split;
    // The list starts at x 1 and is as wide as the split, so its last column equals the split.
    // From y 41 a height of H - 43 ends it two pixels above the bottom edge: at 360 it is 317 high
    // and stops at 358.
    EXPECT_EQ(g.list, QRect(1, 41, c.laidSplit, H - 43));
    EXPECT_EQ(g.elements[Layout::kClose], QRect(W - 40, 0, 40, 40));
    EXPECT_EQ(g.elements[Layout::kMinimise], QRect(W - 80, 0, 40, 40));
    if (c.mode == 0) {
      // Ends 15 pixels from the right edge whatever the split. With 680 and 230 it starts at 303,
      // is 362 wide and ends at 665.
      EXPECT_EQ(g.recipients, QRect(c.laidSplit + 73, 55, W - c.laidSplit - 88, 16));
      // Starts 20 pixels past the split and ends two pixels short of the right and bottom edges.
      // In the other two modes the gap after the split is 8.
      EXPECT_EQ(g.readingPane, QRect(c.laidSplit + 20, 81, W - c.laidSplit - 22, H - 83));
    } else if (c.mode == 1) {
      EXPECT_EQ(g.htmlView, QRect(c.laidSplit + 8, 41, W - c.laidSplit - 10, H - 43));
    } else {
      // The two buttons overlap and share the right edge at W - 15 (140 - 125 and 75 - 60). That
      // works because a request shows one or the other, never both.
      EXPECT_EQ(g.elements[Layout::kAnswer], QRect(W - 140, 48, 125, 25));
      EXPECT_EQ(g.elements[Layout::kDelete], QRect(W - 75, 48, 60, 26));
      EXPECT_EQ(g.readingPane, QRect(c.laidSplit + 8, 81, W - c.laidSplit - 10, H - 83));
    }
  }
  const Layout::Geometry g = Layout::LayOut({680, 360}, 230, 0);
  // A drag is measured by its line, which stands one pixel right of the split: the least split of
  // 180 gives 181. On the other side two pixels of border and 240 for the reading part stay free,
  // so 679 is pulled back to 438.
  EXPECT_EQ(Layout::ClampDragLine(g, {680, 360}, 0), 181);
  EXPECT_EQ(Layout::ClampDragLine(g, {680, 360}, 679), 680 - 2 - 240);
  EXPECT_EQ(Layout::ClampDragLine(g, {680, 360}, 300), 300);
  EXPECT_EQ(Layout::SplitForLine(g, 300), 299);
  EXPECT_EQ(Layout::InitialSize(0), QSize(680, 375));  // never below the least size
  EXPECT_EQ(Layout::InitialSize(2), QSize(510, 375));
}

// Ids are looked up one by one and joined with "; ". An id the map lacks, here 99, stays as
// digits, nothing trails the last name, and an empty partner gives an empty text.
TEST(NoticeRowsTest, RecipientsShowTheirNamesOrTheirDigits) {
  const std::map<std::int32_t, QString> names = {{42, QStringLiteral("bob")},
                                                 {43, QStringLiteral("carol")}};
  EXPECT_EQ(FormatRecipients(QStringLiteral("42,99"), names), QStringLiteral("bob; 99"));
  EXPECT_EQ(FormatRecipients(QStringLiteral("42,43"), names), QStringLiteral("bob; carol"));
  EXPECT_EQ(FormatRecipients(QStringLiteral("43"), names), QStringLiteral("carol"));
  EXPECT_EQ(FormatRecipients(QString(), names), QString());
}

// Which field is shown depends on the kind, and the cases walk through the choices, fallback
// included.
TEST(NoticeRowsTest, ARowShowsTextNeverMarkup) {
  auto row = [](int kind, const QString& title, const QString& body, const QString& plain) {
    NoticeRow notice;
    notice.kind = kind;
    notice.title = title;
    notice.body = body;
    notice.plainText = plain;
    return notice;
  };
  // A broadcast with no body shows its title, with CR and LF each turned into a space, hence the
  // two spaces. With an RTF body the title is just a style string, and the text is read out of the
  // RTF. A system message shows its plain text, or its title when that is empty. A friend request
  // shows its remark, not its title.
  const struct {
    NoticeRow notice;
    QString shown;
  } cases[] = {
      {row(0, QStringLiteral("今天\r\n开会"), QString(), QString()), QStringLiteral("今天  开会")},
      {row(0, QStringLiteral("0,0,0,0,200,255,宋体"),
           QStringLiteral("{\\rtf1\\ansi 红色\\par 通知}"), QString()),
       QStringLiteral("红色 通知")},
      {row(1, QStringLiteral("维护通知"), QStringLiteral("<p>今晚<b>维护</b></p>"),
           QStringLiteral("今晚维护")),
       QStringLiteral("今晚维护")},
      {row(1, QStringLiteral("维护通知"), QStringLiteral("<p>今晚<b>维护</b></p>"), QString()),
       QStringLiteral("维护通知")},
      {row(2, QStringLiteral("30/42"), QStringLiteral("我是鲍勃"), QString()),
       QStringLiteral("我是鲍勃")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NoticeRowText(c.notice), c.shown) << c.notice.title.toStdString();
}

TEST(NoticeRowsTest, FriendRequestsComeNewestFirstWithTheirResultText) {
  // The records are out of order on purpose. The one at -5 counts as 4294967291 when read unsigned
  // and must come first. The two at 100 must keep their order, 42 before 45. The group record at
  // 900 must be dropped although its time is later than theirs.
  std::vector<VerifyMessage> records(4);
  records[0] = {1, 30, 7, 42, 0, 0, 100, QStringLiteral("我是鲍勃")};
  records[1] = {2, 13, 8, 43, 0, 0, -5, QStringLiteral("x")};  // a time past 2^31 reads late
  records[2] = {3, 31, 9, 44, 0, 0, 900, QStringLiteral("group")};  // a group record: not listed
  records[3] = {4, 14, 9, 45, 0, 0, 100, QStringLiteral("y")};
  // The title maker is passed in. This one writes out its two arguments, so "30/42" below proves
  // that it was given the type and the peer in that order.
  const auto rows = FriendRequestRows(
      records, [](std::int32_t type, std::int32_t peer) { return QStringLiteral("%1/%2").arg(type).arg(peer); });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].sender, 43);
  EXPECT_EQ(rows[1].sender, 42);
  EXPECT_EQ(rows[2].sender, 45);
  EXPECT_EQ(rows[1].requestType, 30);
  EXPECT_EQ(rows[1].title, QStringLiteral("30/42"));
  EXPECT_EQ(rows[1].body, QStringLiteral("我是鲍勃"));
}

// Holds one window over the recording host. The window is declared last and so destroyed first,
// while the host it refers to and the skin are still there.
class MsgChatListDlgTest : public ::testing::Test {
 protected:
  // The rows have to be in m_host before this call. The events are run afterwards so that the
  // first selection and the layout are done when the test looks.
  void Open(int mode) {
    m_window = std::make_unique<CMsgChatListDlg>(m_host, mode);
    m_window->Open();
    ProcessEvents();
  }

  GeneratedSkin m_skin;
  RecordingListHost m_host;
  std::unique_ptr<CMsgChatListDlg> m_window;
};

TEST_F(MsgChatListDlgTest, BroadcastsShowTheirTextAndRecipients) {
  // One row for each form of broadcast: plain text in the title with no body; a notice from sender
  // 0 whose body repeats the title and adds the refusing names; and RTF in the body with a style
  // string as title.
  m_host.rows[0] = {
      Broadcast(42, 300, QStringLiteral("1000,77"), QStringLiteral("今天下午三点开会"), QString()),
      Broadcast(0, 200, QStringLiteral("系统提示：禁止发送消息！"), QString(),
                QStringLiteral("系统提示：禁止发送消息！\r\n以下接收者不接收您的消息：carol")),
      Broadcast(42, 100, QStringLiteral("1000"), QStringLiteral("0,0,0,0,200,255,宋体"),
                QStringLiteral("{\\rtf1\\ansi {\\colortbl;\\red255\\green0\\blue0;}\\cf1 红色通知\\par}")),
  };
  Open(CMsgChatListDlg::kBroadcasts);
  EXPECT_EQ(m_window->windowTitle(), QStringLiteral("广播消息"));
  EXPECT_EQ(m_window->size(), QSize(680, 375));
  EXPECT_EQ(m_window->List().Model().Count(), 3);
  // Opening selects the first row without a click, and that selection alone already marks the
  // broadcast as read.
  EXPECT_EQ(m_window->List().CurrentRow(), 0);
  EXPECT_TRUE(m_host.calls.contains(QStringLiteral("read 300")));
  // A plain broadcast: its text as it is; the recipient without a name in digits.
  EXPECT_TRUE(m_window->ReadingPane().toPlainText().contains(QStringLiteral("今天下午三点开会")));
  EXPECT_EQ(m_window->Recipients().text(), QStringLiteral("alice; 77"));
  const QImage shot = Grab(m_window.get());
  SaveScreenshot(shot, QStringLiteral("NoticeList-broadcasts"));
  // The recipients' label reads at 4.5:1.
  EXPECT_GE(MeasureText(shot, m_window->Element(Layout::kRecipientsLabel).ClientRect()).Contrast(),
            4.5);

  // The refusal notice: the first line orange, the rest grey, the user as recipient.
  m_window->List().SetCurrentRow(1);
  ProcessEvents();
  // This reference is used again after the next selection, so it relies on the pane refilling one
  // document and not swapping in another.
  const QTextDocument& document = *m_window->ReadingPane().document();
  const QString text = document.toPlainText();
  // A plain-text index serves as a document position because a paragraph break counts as one
  // character in both. The two words are picked from the first line and the line after it, which
  // have different colours.
  const int first = static_cast<int>(text.indexOf(QStringLiteral("禁止发送")));
  const int rest = static_cast<int>(text.indexOf(QStringLiteral("carol")));
  ASSERT_GE(first, 0);
  ASSERT_GE(rest, 0);
  EXPECT_EQ(ColourAt(document, first), ColorFromRef(kNoticeColour));
  EXPECT_EQ(ColourAt(document, rest), QColor(128, 128, 128));
  EXPECT_EQ(m_window->Recipients().text(), QStringLiteral("alice"));
  // The pane starts with a thin line and every paragraph is indented.
  EXPECT_TRUE(document.firstBlock().text().isEmpty());
  for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next())
    EXPECT_GT(block.blockFormat().leftMargin(), 0);
  SaveScreenshot(Grab(m_window.get()), QStringLiteral("NoticeList-refusal-notice"));

  // A formatted broadcast goes through the RTF reader.
  m_window->List().SetCurrentRow(2);
  ProcessEvents();
  const QString formatted = m_window->ReadingPane().toPlainText();
  // Checked before indexOf is used below, since -1 would ask for the colour of a character that
  // does not exist.
  ASSERT_TRUE(formatted.contains(QStringLiteral("红色通知")));
  // In RTF the colour table opens with an empty entry 0, so \cf1 picks the next one, red 255.
  EXPECT_EQ(ColourAt(document, static_cast<int>(formatted.indexOf(QStringLiteral("红色通知")))),
            QColor(255, 0, 0));
  EXPECT_FALSE(formatted.contains(QStringLiteral("rtf1")));

  // A double click opens the row in its own window.
  m_host.calls.clear();
  // Calls the handler directly. It takes no row and so acts on the current one, the third, which
  // the log shows by its time of 100.
  m_window->List().m_onDoubleClick();
  EXPECT_EQ(m_host.calls, QStringList({"window 100"}));
}

TEST_F(MsgChatListDlgTest, SystemMessagesShowAsPagesThatLoadNothing) {
  NoticeRow row;
  row.kind = 1;
  row.time = 500;
  row.title = QStringLiteral("维护通知");
  row.plainText = QStringLiteral("今晚维护 详情");
  // The page names a local file, a picture on the web and a link, so that the checks below can
  // show that none of them is fetched or followed.
  row.body = QStringLiteral("<p>今晚<b>维护</b></p><img src=\"file:///etc/passwd\">"
                            "<img src=\"http://example.com/x.png\"><a href=\"http://example.com/\">详情</a>");
  m_host.rows[1] = {row};
  Open(CMsgChatListDlg::kSystemMessages);
  EXPECT_EQ(m_window->windowTitle(), QStringLiteral("系统消息"));
  EXPECT_TRUE(m_window->HtmlView().isVisible());
  EXPECT_FALSE(m_window->ReadingPane().isVisible());
  EXPECT_TRUE(m_window->HtmlView().toPlainText().contains(QStringLiteral("今晚维护")));
  // With openLinks off the text browser does not go to a clicked link by itself.
  EXPECT_FALSE(m_window->HtmlView().openLinks());
  // A picture the page names is one clear pixel, never the file's, and takes no room: the line
  // ends where it ends without the pictures, with no broken-image mark.
  const QImage picture =
      m_window->HtmlView()
          .loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/passwd")))
          .value<QImage>();
  EXPECT_EQ(picture.size(), QSize(1, 1));
  EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
  EXPECT_FALSE(m_window->HtmlView()
                   .loadResource(QTextDocument::StyleSheetResource,
                                 QUrl(QStringLiteral("file:///etc/passwd")))
                   .isValid());
  SaveScreenshot(Grab(m_window.get()), QStringLiteral("NoticeList-system-messages"));
  // Shows a page and returns the x of the rightmost pixel that is not white within the top 30
  // rows, or -1 for a blank view. It depends on the view having a white ground.
  const auto lineEnd = [&](const QString& body) {
    m_window->HtmlView().ShowMessage(body);
    ProcessEvents();
    const QImage view = Grab(m_window->HtmlView().viewport());
    int end = -1;
    for (int y = 0; y < 30 && y < view.height(); ++y)
      for (int x = 0; x < view.width(); ++x)
        if (view.pixelColor(x, y) != QColor(Qt::white)) end = std::max(end, x);
    return end;
  };
  const int withPictures =
      lineEnd(QStringLiteral("<p>今晚<b>维护</b><img src=\"file:///etc/passwd\"><img "
                             "src=\"http://example.com/x.png\"></p>"));
  const int without = lineEnd(QStringLiteral("<p>今晚<b>维护</b></p>"));
  // Without this check two blank views would pass the next line, as -1 less -1 is 0.
  EXPECT_GT(without, 0);
  // Two pixels are allowed, one for each of the two clear pictures in the line.
  EXPECT_LE(withPictures - without, 2);
}

TEST_F(MsgChatListDlgTest, ASystemMessagesLinkTakesTheSkinsColourAndItsMenuIsTheProgramsOwn) {
  NoticeRow row;
  row.kind = 1;
  row.time = 500;
  row.body = QStringLiteral("<p>请看<a href=\"http://example.com/\">详情</a></p>");
  m_host.rows[1] = {row};
  Open(CMsgChatListDlg::kSystemMessages);
  SystemMessageView& view = m_window->HtmlView();
  const QImage page = Grab(&view);
  // The pair of checks belongs together: the skin's colour must be there and the plain blue must
  // not, so a link drawn in the default colour fails twice.
  EXPECT_TRUE(HasInk(page, page.rect(), ColorFromRef(LinkColour())));
  EXPECT_FALSE(HasInk(page, page.rect(), QColor(Qt::blue)));

  struct Case {
    const char* name;
    bool selected;
    bool copyEnabled;
  };
  const Case cases[] = {{"nothing selected", false, false}, {"a selection", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh cursor has no selection, so setting it also clears what the case before had
    // selected.
    QTextCursor cursor(view.document());
    if (c.selected) cursor.select(QTextCursor::Document);
    view.setTextCursor(cursor);
    QStringList texts;
    // Starts as the opposite of what is expected. If the timer below never gets to the menu, the
    // comparison fails instead of passing by chance.
    bool copyEnabled = !c.copyEnabled;
    bool skinned = false;
    // Queued before the click, because it has to run while sendEvent is still busy with the open
    // menu; the results are compared straight after that call. A failed assertion in here leaves
    // just the lambda, not the test.
    QTimer::singleShot(0, [&] {
      QMenu* menu = WaitForOpenMenu();
      ASSERT_TRUE(menu);
      texts = MenuTexts(*menu);
      copyEnabled = menu->actions().value(0)->isEnabled();
      skinned = dynamic_cast<BCMenu*>(menu) != nullptr;
      // Closing the menu lets sendEvent return; without it the test would stay in the open menu.
      menu->close();
    });
    // The position is given twice, in the viewport's coordinates and on the screen, and both must
    // mean the same point.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            view.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view.viewport(), &click);
    EXPECT_EQ(texts, QStringList({QStringLiteral("复制(&C)"), QStringLiteral("全选(&A)")}));
    EXPECT_EQ(copyEnabled, c.copyEnabled);
    EXPECT_TRUE(skinned);
  }
}

TEST_F(MsgChatListDlgTest, FriendRequestsAreAnsweredOrDeleted) {
  // Three rows: a request of type 30 that waits for an answer, one of type 13 that is already
  // settled, and a waiting one without a remark. The type decides between the answer and the
  // delete button.
  NoticeRow waiting;
  waiting.kind = 2;
  waiting.sender = 42;
  waiting.time = 300;
  waiting.requestType = 30;
  waiting.title = QStringLiteral("bob请求加您为好友");
  waiting.body = QStringLiteral("我是鲍勃");
  NoticeRow answered = waiting;
  answered.sender = 43;
  answered.time = 200;
  answered.requestType = 13;
  answered.title = QStringLiteral("carol同意了您的好友请求");
  answered.body.clear();
  NoticeRow plain = waiting;
  plain.sender = 44;
  plain.time = 100;
  plain.body.clear();
  m_host.rows[2] = {waiting, answered, plain};
  Open(CMsgChatListDlg::kFriendRequests);
  // The count is reset before the window asks its host for anything else that is logged.
  EXPECT_EQ(m_host.calls.front(), QStringLiteral("reset count"));
  EXPECT_EQ(m_window->size(), QSize(510, 375));
  EXPECT_TRUE(m_window->Element(Layout::kAnswer).m_bVisible);
  EXPECT_FALSE(m_window->Element(Layout::kDelete).m_bVisible);
  EXPECT_EQ(m_window->ReadingPane().toPlainText(), QStringLiteral("备注：我是鲍勃"));
  const QImage picture = Grab(m_window.get());
  SaveScreenshot(picture, QStringLiteral("NoticeList-friend-requests"));
  {
    // The white caption ends before the drop part (the light rule 15 pixels from the right
    // edge and the arrow after it), with a gap.
    const QRect button = m_window->Element(Layout::kAnswer).ClientRect();
    // Keeps the last column with a bright pixel, as the columns are walked from left to right; -1
    // means no caption was found. The walk stops short of the light rule, which would otherwise
    // count as caption. For a button from x 370 to 494 it covers 370 to 477, and the caption must
    // end between 461 and 474.
    int captionEnd = -1;
    for (int x = button.left(); x < button.right() - 16; ++x)
      for (int y = button.top() + 5; y < button.bottom() - 4; ++y)
        if (picture.pixelColor(x, y).lightness() > 230) captionEnd = x;
    EXPECT_GT(captionEnd, button.left() + 90);
    EXPECT_LT(captionEnd, button.right() - 19);
  }
  m_window->List().SetCurrentRow(1);
  // A settled request swaps the buttons and, having no remark, shows its title in the pane. A
  // waiting one without a remark says so instead, as the third row shows.
  EXPECT_FALSE(m_window->Element(Layout::kAnswer).m_bVisible);
  EXPECT_TRUE(m_window->Element(Layout::kDelete).m_bVisible);
  EXPECT_EQ(m_window->ReadingPane().toPlainText(), QStringLiteral("carol同意了您的好友请求"));
  m_window->List().SetCurrentRow(2);
  EXPECT_EQ(m_window->ReadingPane().toPlainText(), QStringLiteral("备注：无"));

  // "拒绝" from the menu: answer 2, the row goes.
  m_window->List().SetCurrentRow(0);
  m_host.calls.clear();
  // Goes in by the command the menu would give, so no menu has to be opened.
  m_window->OnCommand(CMsgChatListDlg::kRefuse);
  EXPECT_EQ(m_host.calls, QStringList({"answer 42 2", "repaint"}));
  ASSERT_EQ(m_window->List().Model().Count(), 2);
  // The rows below move up, so the one from 43 is now at place 0.
  EXPECT_EQ(std::get<NoticeRow>(m_window->List().Model().Row(0)).sender, 43);
  // The delete button on an answered request.
  m_host.calls.clear();
  // No row is chosen here by the test. The log entry for 43 shows that the selection passed to the
  // next row when the refused one went.
  m_window->OnControlClick(Layout::kDelete);
  EXPECT_EQ(m_host.calls, QStringList({"delete 43", "repaint"}));
  EXPECT_EQ(m_window->List().Model().Count(), 1);
}

TEST_F(MsgChatListDlgTest, TheSplitterAndTheWindowKeepTheirLeastSizes) {
  m_host.rows[0] = {Broadcast(42, 300, QStringLiteral("1000"), QStringLiteral("通知"), QString())};
  Open(CMsgChatListDlg::kBroadcasts);
  // QRect::right() is the last column inside the rectangle, so one is added to get the first
  // column after the list.
  const int listRight = m_window->Geometry().list.right() + 1;
  const QPoint zone(listRight + 5, 100);
  // The strip must count as client area, or the mouse would go to the window frame and the drag
  // would never begin.
  EXPECT_EQ(m_window->OnNcHitTest(m_window->mapToGlobal(zone)), 1);  // client area
  struct Case {
    int to;
    int split;
  } cases[] = {{5, 180}, {m_window->width() - 5, m_window->width() - 2 - 240 - 1}, {400, 399}};
  for (const Case& c : cases) {
    // Worked out anew for each case, since the drag before has moved the strip. The line follows
    // the mouse's own x, not the distance from this start.
    const QPoint start(m_window->Geometry().list.right() + 5, 100);
    Press(m_window.get(), 0x0201, start);
    Press(m_window.get(), 0x0200, QPoint(c.to, 100));
    Press(m_window.get(), 0x0202, QPoint(c.to, 100));
    ProcessEvents();
    EXPECT_EQ(m_window->Geometry().split, c.split) << c.to;
    // What remains to the right after the list and the two border pixels. At split 437 in a width
    // of 680 it is exactly 240.
    EXPECT_GE(m_window->width() - 2 - m_window->Geometry().list.right() - 1, 240);
  }
  // The window keeps 510 x 375 however it is sized.
  m_window->resize(300, 200);
  EXPECT_GE(m_window->width(), 510);
  EXPECT_GE(m_window->height(), 375);
  m_window->OnControlClick(Layout::kClose);
  // The number is the mode, by which the host knows which window has gone.
  EXPECT_EQ(m_host.calls.back(), QStringLiteral("closed 0"));
  EXPECT_FALSE(m_window->isVisible());
}

// Runs the real store, records and holder over a signed-in account, with recording hosts around
// them. The order of the members matters: the holder is built last from references to the others
// and is destroyed first.
class NoticeListHolderTest : public ::testing::Test {
 protected:
  // Empties the request queue, which outlives a single test. It runs after the members are built,
  // so whatever they queued is gone as well.
  void SetUp() override { TakeQueuedRequests(); }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  OnlineOwnRecord m_own;
  RecordingBoxHost m_box;
  // Shares the pending list of m_box, which therefore has to be declared above it.
  RecordingIncomingHost m_incoming{m_box.pending, kOwnId};
  CGroupCheckRecords m_records;
  CMessageBoxStore m_store{m_box};
  // The last argument stands in for the answer menu and picks refusal at once.
  NoticeListHolder m_holder{m_store, m_records, m_box, m_incoming,
                            [](QWidget*, const QPoint&) { return CMsgChatListDlg::kRefuse; }};
};

TEST_F(NoticeListHolderTest, TheBroadcastListHoldsTheThirtyNewest) {
  ASSERT_TRUE(m_account.Ready());
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  // One row more than the list holds, each a second later than the one before, so the row at
  // 1700000000 is the one to fall out. Just the newest has the plain style.
  for (int i = 0; i < 31; ++i) {
    ASSERT_EQ(db.Execute(QStringLiteral("insert into broadcastlog(sender,partner,style,content,logtime) "
                                        "values(?,?,?,?,?)"),
                         {42, QStringLiteral("1000"),
                          i == 30 ? QString::fromUtf16(kPlainBroadcastStyle) : QStringLiteral("0,0,0,0,200,255,宋体"),
                          QStringLiteral("第%1条").arg(i), 1700000000 + i}),
              0);
  }
  std::vector<NoticeRow> rows;
  ASSERT_TRUE(LoadNoticeRows(0, rows));
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows.front().time, 1700000030);
  EXPECT_EQ(rows.back().time, 1700000001);  // the oldest is left out
  EXPECT_EQ(rows.front().title, QStringLiteral("第30条"));  // plain: the text as title
  EXPECT_TRUE(rows.front().body.isEmpty());
  // With any other style the fields change places: the content is the body and the style string
  // becomes the title.
  EXPECT_EQ(rows[1].body, QStringLiteral("第29条"));
  EXPECT_EQ(rows[1].title, QStringLiteral("0,0,0,0,200,255,宋体"));
  EXPECT_EQ(rows[1].partner, QStringLiteral("1000"));
  m_holder.OpenNoticeList(0);
  ASSERT_NE(m_holder.Window(0), nullptr);
  CMsgChatListDlg& window = *m_holder.Window(0);
  EXPECT_EQ(window.List().Model().Count(), 30);
  // The list and the reading pane scroll with the skin's bars; thirty rows need the list's.
  auto* bar = dynamic_cast<CSkinScrollBar*>(window.List().verticalScrollBar());
  // Bars of the skin's class are asked for by type, as an ordinary scroll bar would also be
  // visible and would scroll.
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(dynamic_cast<CSkinScrollBar*>(window.ReadingPane().verticalScrollBar()), nullptr);
  ProcessEvents();
  EXPECT_TRUE(bar->isVisible());
  SaveScreenshot(Grab(&window), QStringLiteral("NoticeList-thirty-broadcasts"));
  m_holder.OpenNoticeList(0);  // the same window again
  EXPECT_EQ(m_holder.Window(0)->List().Model().Count(), 30);
  // The holder forgets the window when it closes, so the reference taken above must not be used
  // from here on.
  m_holder.Window(0)->CloseWindow();
  EXPECT_EQ(m_holder.Window(0), nullptr);
  ProcessEvents();
}

TEST_F(NoticeListHolderTest, SystemMessagesKeepTheirPageAndTheirPlainText) {
  ASSERT_TRUE(m_account.Ready());
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  // In this table the style column carries the plain text: subject becomes the title, style the
  // plain text and content the page.
  ASSERT_EQ(db.Execute(QStringLiteral("insert into systemlog(sender,subject,style,content,logtime) "
                                      "values(?,?,?,?,?)"),
                       {0, QStringLiteral("维护通知"), QStringLiteral("今晚维护"),
                        QStringLiteral("<p>今晚<b>维护</b></p>"), 1700000000}),
            0);
  std::vector<NoticeRow> rows;
  ASSERT_TRUE(LoadNoticeRows(1, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].title, QStringLiteral("维护通知"));
  EXPECT_EQ(rows[0].body, QStringLiteral("<p>今晚<b>维护</b></p>"));
  EXPECT_EQ(rows[0].plainText, QStringLiteral("今晚维护"));
  EXPECT_EQ(NoticeRowText(rows[0]), QStringLiteral("今晚维护"));
}

TEST_F(NoticeListHolderTest, OpeningTheRequestsWritesACountOfNoneAndRefusingTellsTheServer) {
  ASSERT_TRUE(m_account.Ready());
  const QString setup = SessionPaths::UserFolder() + QStringLiteral("/setup.ini");
  // A count of 3 and a pending notice are set up first, so that the "0" and the empty list after
  // opening are the work of the opening itself.
  ProfileIni::WriteString(setup, QStringLiteral("CheckMsg"), QStringLiteral("Num"), QStringLiteral("3"));
  m_box.pending.AddPendingNotice(4, 42, 1, 1700000000, QStringLiteral("好友验证消息"), 0, 0, QString());
  FriendVerifyEvent request;
  request.contactId = 42;
  request.type = 30;
  request.requestId = 7;
  request.time = 1700000100;
  request.text = QStringLiteral("我是鲍勃");
  ASSERT_TRUE(m_records.FileFriendMessage(request));
  // Counts the rows in the database file, not in m_records, so the stored copy and the one in
  // memory are checked apart from each other.
  const auto stored = [] {
    return SignedInAccount::QueryInt(SessionPaths::UserFolder() + QStringLiteral("/friend_request.db"),
                                     QStringLiteral("select count(*) from friend_request"));
  };
  ASSERT_EQ(stored(), 1);
  m_holder.OpenNoticeList(2);
  CMsgChatListDlg* window = m_holder.Window(2);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ProfileIni::GetString(setup, QStringLiteral("CheckMsg"), QStringLiteral("Num"), QString()),
            QStringLiteral("0"));
  EXPECT_TRUE(m_box.pending.Notices().empty());
  ASSERT_EQ(window->List().Model().Count(), 1);
  // Throws away whatever opening the window queued, so that the single request counted below is
  // the answer.
  TakeQueuedRequests();
  window->OnCommand(CMsgChatListDlg::kRefuse);
  const auto requests = TakeQueuedRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, CMDG_FRIEND_REPLY);
  // The last field read below is two bytes at offset 16, so 18 bytes are the least that may be
  // there.
  ASSERT_GE(requests[0].body.size(), 18u);
  EXPECT_EQ(LoadU32BE(requests[0].body.data() + 4), 42u);  // the requester
  EXPECT_EQ(LoadU32BE(requests[0].body.data() + 8), 7u);   // the request
  EXPECT_EQ(LoadU16BE(requests[0].body.data() + 16), 2u);  // refused
  EXPECT_EQ(window->List().Model().Count(), 0);
  EXPECT_EQ(stored(), 0);
  EXPECT_TRUE(m_records.Records().empty());
  // A request no longer kept is not answered again.
  NoticeRow gone;
  gone.kind = 2;
  gone.time = 1700000100;
  gone.sender = 42;
  gone.requestType = 30;
  EXPECT_FALSE(m_holder.AnswerRequest(gone, 0));
  EXPECT_TRUE(TakeQueuedRequests().empty());
}

TEST_F(NoticeListHolderTest, ShowingABroadcastMarksItReadOnce) {
  ASSERT_TRUE(m_account.Ready());
  ReceivedMessage message = BoxMessage(3, 42, QStringLiteral("1000"), QStringLiteral("开会"), 1700000200);
  const std::int64_t sid = 0x0102030405060708;
  // Writes the id with its lowest byte first: messageId[0] becomes 0x08 and messageId[7] becomes
  // 0x01.
  for (int i = 0; i < 8; ++i) message.messageId[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sid >> (8 * i));
  const QString rtf = QStringLiteral("{\\rtf1 开会\\par}");
  m_store.StoreMessageInBox(message, rtf, false);
  ASSERT_EQ(m_store.Entries().size(), 1u);
  // Another sender's broadcast at the same time stays.
  m_store.StoreMessageInBox(BoxMessage(3, 43, QStringLiteral("1000"), QStringLiteral("别的"), 1700000200),
                            rtf, false);
  ASSERT_EQ(m_store.Entries().size(), 2u);
  // Clears the queue after storing, so that what is read next comes from the read mark alone.
  TakeQueuedRequests();
  m_holder.MarkBroadcastRead(Broadcast(42, 1700000200, QStringLiteral("1000"), QString(), rtf));
  // The mark may be queued in several parts, so they are put together before the fields are read.
  const JoinedParts sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_READ_MARKS);
  ASSERT_EQ(sent.data.size(), 4u + 4 + 4 + 8);
  EXPECT_EQ(LoadU32BE(sent.data.data()), 1u);      // one kind
  EXPECT_EQ(LoadU32BE(sent.data.data() + 4), 8u);  // kind 8: a broadcast
  EXPECT_EQ(LoadU32BE(sent.data.data() + 8), 1u);  // one item
  // The id travels lowest byte first, unlike the three counts and kinds before it, which are
  // big-endian.
  EXPECT_EQ(qFromLittleEndian<std::int64_t>(sent.data.data() + 12), sid);
  // The time alone does not pick the entry: both broadcasts have the same one, and the sender
  // decides which of them goes.
  ASSERT_EQ(m_store.Entries().size(), 1u);
  EXPECT_EQ(m_store.Entries().front().peerId, 43);
  // Read again: nothing more is sent.
  m_holder.MarkBroadcastRead(Broadcast(42, 1700000200, QStringLiteral("1000"), QString(), rtf));
  EXPECT_TRUE(TakeQueuedRequests().empty());
  // Signed out: nothing is marked.
  m_own.own.m_nState = 0;
  m_holder.MarkBroadcastRead(Broadcast(43, 1700000200, QStringLiteral("1000"), QString(), rtf));
  EXPECT_TRUE(TakeQueuedRequests().empty());
  // The entry from 43 is still waiting, so being signed out is what stopped the mark, not a lack
  // of something to mark.
  EXPECT_EQ(m_store.Entries().size(), 1u);
}
