// The history page of a conversation window over a small chat log, read through the history
// reader as in the program: the newest three stored messages above the separator, a "more"
// link while older ones remain, twenty more a click and "all" after the fifth, the sixth click
// opening the history pane; rows the message box shows itself left out; notices, own messages
// and locations written as the log holds them; group windows without a page.

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "CallRecorder.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFileCards.h"
#include "ChatFiles.h"
#include "ChatFrame.h"
#include "ChatHistoryFromReader.h"
#include "ChatHistoryPage.h"
#include "ChatHistoryPanes.h"
#include "ChatHistoryTab.h"
#include "ChatLogStatements.h"
#include "ChatPanel.h"
#include "ChatRecordDlg.h"
#include "ChatViewHost.h"
#include "ChatWindowsForMainWindow.h"
#include "DataLineStatements.h"
#include "FileResultRecord.h"
#include "FileTransferItem.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "MessageBoxCounts.h"
#include "PublicGroupInfo.h"
#include "RichEditCtrlEx.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TimeTexts.h"
#include "WcagContrast.h"

namespace {

// Checks the history page at two levels. ChatHistoryPageTest stores rows in the signed-in
// account's log, opens a window and reads back the text, the entries and the painted pixels;
// ChatHistoryPageAlone gives a page a scripted log and a bare view. Rows are stored before the
// window opens, because the page is read at that moment. Entries are held newest first, while the
// view shows them oldest first. WaitingInTheBox registers itself for its lifetime, answers with
// the counts a test has set and keeps each question it was asked.
class WaitingInTheBox : public MessageBoxCounts {
 public:
  WaitingInTheBox() { Register(this); }
  ~WaitingInTheBox() override { Register(nullptr); }
  // A one-to-one window asks with chat id 0 and the peer as key; a session asks with its own chat
  // id and its creator.
  MessageBoxWaiting CountWaiting(std::int32_t chatId, std::int32_t key) override {
    asked.emplace_back(chatId, key);
    return waiting;
  }
  MessageBoxWaiting waiting;
  std::vector<std::pair<std::int32_t, std::int32_t>> asked;
};

// A fixed time lets the tests build the expected headers with FormatMessageTime from the same
// value the rows were stored with.
constexpr std::uint32_t kBaseTime = 1765000000;

class ChatHistoryPageTest : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so no test runs without its
  // account.
  void SetUp() override { ASSERT_TRUE(m_account.Ready()); }

  // n messages between alice and bob, alternating sides, numbered in their text from 1.
  static void LogMessages(int n, std::int32_t peer = kBob) {
    for (int i = 1; i <= n; ++i) {
      SingleLogRow row;
      // Odd numbers come from the peer and even ones from alice, so message 1 is bob's and message
      // 2 is alice's.
      row.sender = i % 2 ? peer : kAlice;
      row.receiver = i % 2 ? kAlice : peer;
      row.content = QStringLiteral("message %1").arg(i);
      row.style = QStringLiteral("0,0,0,0,200,0,宋体");
      // Each row is a second later than the one before, so the order by time agrees with the order
      // of insertion.
      row.logTime = kBaseTime + static_cast<std::uint32_t>(i);
      ASSERT_NE(InsertSingleLog(row), 0);
    }
  }

  CChatDlg* Open(std::int32_t peer) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = peer;
    // Only the visitor's id opens a visitor window; any other peer gets an ordinary one-to-one
    // window.
    setup.isVisitor = peer == kVisitor;
    return m_windows.Window(m_windows.CreateChatDlg(setup));
  }

  // One string for each paragraph. A message takes two, its header and its text, and a picture
  // paragraph is a single placeholder character.
  static QStringList Lines(CChatDlg* window) {
    return window->History()->document()->toPlainText().split(u'\n');
  }
  // Goes by the page's entries, newest first, which may include older messages the view does not
  // show yet.
  static QStringList Contents(CChatDlg* window) {
    QStringList contents;
    for (const ChatLogItem& item : window->ViewHost().HistoryPage().Entries())
      contents << item.content;
    return contents;
  }
  // Follows the view's link id to its picture and returns the file name alone, or an empty string
  // when the view has no link.
  static QString LinkPath(CChatDlg* window) {
    const CRichEditCtrlEx* view = window->History();
    const auto found = view->m_items.find(view->m_historyLinkItemId);
    return found == view->m_items.end() ? QString() : found->second.path.section(u'/', -1);
  }
  // Sends the window the link's message directly, so these tests do not depend on where the link
  // is drawn.
  static void ClickMore(CChatDlg* window) { window->SendMessage(WM_USER + 2112, 0, 0); }

  // The page reads through the history reader, as the program registers it.
  ChatHistoryFromReader m_reader;
  // The history pane, as the program registers it.
  ChatHistoryPanes m_panes;
  // The windows are declared last and therefore destroyed first, before the message box counts,
  // the people, the skin and the account.
  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  WaitingInTheBox m_box;
  ChatWindowsForMainWindow m_windows;
};

// QTextDocument puts this character in its plain text wherever an inline picture stands.
const QChar kPicture = QChar::ObjectReplacementCharacter;

TEST_F(ChatHistoryPageTest, ThreeMessagesShowWithoutALinkAndFourWithTheMoreLink) {
  LogMessages(3);
  CChatDlg* three = Open(kBob);
  ASSERT_NE(three, nullptr);
  const QString bob = QStringLiteral("bob   ") + FormatMessageTime(0, kBaseTime + 1);
  const QString alice = QStringLiteral("alice   ") + FormatMessageTime(0, kBaseTime + 2);
  EXPECT_EQ(Lines(three),
            (QStringList{bob, QStringLiteral("message 1"), alice, QStringLiteral("message 2"),
                         QStringLiteral("bob   ") + FormatMessageTime(0, kBaseTime + 3),
                         QStringLiteral("message 3"), kPicture}));
  EXPECT_EQ(LinkPath(three), QString());
  // The separator is there even when no link is needed.
  EXPECT_EQ(three->History()->m_historyHeaderItemId != -1, true);
  // The box was asked for the peer's waiting items.
  EXPECT_EQ(m_box.asked, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, kBob}}));
  three->CloseChatWindow(true);

  LogMessages(1);  // a fourth row
  CChatDlg* four = Open(kBob);
  ASSERT_NE(four, nullptr);
  // All four entries are held though three are shown. That surplus is what calls for the link.
  EXPECT_EQ(four->ViewHost().HistoryPage().Entries().size(), 4u);
  const QStringList lines = Lines(four);
  // The link's picture, three messages of two lines each and the separator's picture: 1 + 6 + 1.
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], kPicture);
  EXPECT_EQ(lines[2], QStringLiteral("message 2"));
  EXPECT_EQ(lines[6], QStringLiteral("message 1"));  // the newest: the fourth row says 1 too
  EXPECT_EQ(LinkPath(four), QStringLiteral("historymore.png"));
  ProcessEvents();
  SaveScreenshot(Grab(four), QStringLiteral("ChatDlg-history-page"));
}

// The columns a line of the view paints, as the view shows it: the first and the last that
// differ from the view's paper.
std::pair<int, int> PaintedColumns(CRichEditCtrlEx* view, const QTextBlock& block) {
  const QImage image = view->viewport()->grab().toImage();
  // The layout gives the block's place in the document. Taking off the scroll positions turns it
  // into a place in the grabbed viewport.
  const QRectF rect = view->document()->documentLayout()->blockBoundingRect(block).translated(
      -view->horizontalScrollBar()->value(), -view->verticalScrollBar()->value());
  // The bottom right pixel is taken as the paper, so nothing may be drawn in that corner.
  const QRgb paper = image.pixel(image.width() - 1, image.height() - 1);
  // If the line paints nothing, first stays at the width and last at -1. Callers recognise this by
  // first being greater than last.
  int first = image.width(), last = -1;
  // Clipped to the picture: a block scrolled partly out of view is measured by its visible rows
  // alone.
  for (int y = std::max(0, int(rect.top())); y < std::min(image.height(), int(rect.bottom()));
       ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == paper) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return {first, last};
}

TEST_F(ChatHistoryPageTest, TheSeparatorAndTheMoreLinkStandCentredAndTheLinesAroundThemLeft) {
  // Four messages are the fewest that bring the link, so the first and the last block are both
  // pictures.
  LogMessages(4);
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  ProcessEvents();
  CRichEditCtrlEx* view = window->History();
  const QTextDocument* document = view->document();
  ASSERT_EQ(LinkPath(window), QStringLiteral("historymore.png"));
  const int width = view->viewport()->width();
  for (const QTextBlock& block : {document->firstBlock(), document->lastBlock()}) {
    ASSERT_EQ(block.text(), QString(kPicture));
    const auto [first, last] = PaintedColumns(view, block);
    ASSERT_LE(first, last);
    // The picture's middle stands in the view's middle, to within a pixel of rounding.
    EXPECT_NEAR((first + last + 1) / 2.0, width / 2.0, 1.5) << first << ".." << last;
  }
  // The separator's words read as secondary text on the view's paper.
  const QRectF separator = document->documentLayout()
                               ->blockBoundingRect(document->lastBlock())
                               .translated(0, -view->verticalScrollBar()->value());
  const TextColours words =
      MeasureText(view->viewport()->grab().toImage(),
                  QRect(width / 2 - 30, int(separator.top()), 60, int(separator.height())));
  // 4.5 to 1 is the least contrast WCAG asks at level AA for text of normal size.
  EXPECT_GE(words.Contrast(), 4.5)
      << words.ink.name().toStdString() << " on " << words.paper.name().toStdString();
  // The entries between them keep to the left edge.
  for (QTextBlock block = document->firstBlock().next(); block != document->lastBlock();
       block = block.next()) {
    // An empty line paints nothing, so its first column would be the full width and fail the check
    // below.
    if (block.text().isEmpty()) continue;
    EXPECT_LT(PaintedColumns(view, block).first, width / 4) << block.text().toStdString();
  }
  // A line written after the separator starts on the left too.
  window->ViewHost().AppendHistoryLine(QStringLiteral("a later notice"), RGB(0, 0, 0), 200);
  ProcessEvents();
  EXPECT_EQ(document->lastBlock().text(), QStringLiteral("a later notice"));
  // A new paragraph in a QTextDocument can take over the format of the one before it, so a line
  // after the centred separator has to be set back to the left.
  EXPECT_LT(PaintedColumns(view, document->lastBlock()).first, width / 4);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-history-centred"));
}

TEST_F(ChatHistoryPageTest, PagesOfTwentyUpToAllAndTheSixthClickOpensTheHistoryPane) {
  LogMessages(120);
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  // The page holds at most 104 entries, one more than the 3 + 5 x 20 it can show. With 120 stored,
  // the oldest one held is 120 - 103 = 17.
  ASSERT_EQ(window->ViewHost().HistoryPage().Entries().size(), 104u);
  EXPECT_EQ(window->ViewHost().HistoryPage().Entries().front().content,
            QStringLiteral("message 120"));
  EXPECT_EQ(window->ViewHost().HistoryPage().Entries().back().content,
            QStringLiteral("message 17"));
  EXPECT_EQ(window->ViewHost().HistoryPage().Entries().front().kind,
            1);  // alice wrote the even ones
  // Message 119 has an odd number, so it is bob's and has the kind of a received message.
  EXPECT_EQ(window->ViewHost().HistoryPage().Entries()[1].kind, 0);
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE(page);
    ClickMore(window);
    EXPECT_EQ(window->ViewHost().HistoryPage().PageCounter(), page);
    // The picture changes with the fifth page, which is the last one the link itself brings in.
    EXPECT_EQ(LinkPath(window),
              page == 5 ? QStringLiteral("historyall.png") : QStringLiteral("historymore.png"));
    // The oldest shown message stands under the link and its header.
    const QStringList lines = Lines(window);
    EXPECT_EQ(lines[0], kPicture);
    // After one click 23 messages are shown, 98 to 120, and 120 - 22 = 98 is the oldest. Index 2
    // follows the link at 0 and the header at 1.
    EXPECT_EQ(lines[2], QStringLiteral("message %1").arg(120 - (20 * page + 2)));
  }
  // Entries 3 + 5 x 20 = 103 shown: messages 18 to 120, each with its header, and the pictures.
  EXPECT_EQ(Lines(window).size(), 103 * 2 + 2);
  const int width = window->width();
  ClickMore(window);
  // The sixth click adds no page. The counter stays at 5 and the click goes to the history pane
  // instead.
  EXPECT_EQ(window->ViewHost().HistoryPage().PageCounter(), 5);
  // The pane opens on the newest of six pages, as the panel's page, and widens the window.
  ASSERT_TRUE(window->Panel().HistoryTab().Shown());
  const auto* pane = dynamic_cast<CChatRecordDlg*>(window->Panel().HistoryTab().Pane());
  ASSERT_NE(pane, nullptr);
  // The pane pages through the whole log, not just the 104 entries the history page holds.
  EXPECT_EQ(pane->PageCount(), 6);
  EXPECT_EQ(pane->CurrentPage(), 6);
  EXPECT_TRUE(pane->View()->toPlainText().contains(QStringLiteral("message 120")));
  // It grows by the pane up to the screen's width + 12 (the offscreen screen is 800 wide).
  const int screenWidth = window->screen()->availableGeometry().width();
  EXPECT_EQ(window->width(), std::min(width + ChatSizes::kHistoryPaneWidth, screenWidth + 12));
  EXPECT_TRUE(pane->isVisible());
  EXPECT_EQ(pane->geometry(), window->Frame().Placed().sidePane);
  // The pane takes the place of the right panel as well as the added width, and it has this width
  // even where the screen keeps the window from growing by the full amount.
  EXPECT_EQ(pane->width(), ChatSizes::kRightPanelWidth + ChatSizes::kHistoryPaneWidth - 3);
  SaveScreenshot(Grab(window), QStringLiteral("chat_window_history_pane"));
  // Collapsing the panel hides the pane; expanding it brings the pane back at its width.
  window->Frame().ToggleRightPanel();
  EXPECT_FALSE(pane->isVisible());
  window->Frame().ToggleRightPanel();
  EXPECT_TRUE(pane->isVisible());
  EXPECT_EQ(pane->width(), ChatSizes::kRightPanelWidth + ChatSizes::kHistoryPaneWidth - 3);
  // The history button closes it again.
  window->OnControlClick(ChatElement::kHistory);
  EXPECT_FALSE(window->Panel().HistoryTab().Shown());
  EXPECT_FALSE(pane->isVisible());
  // Closing the pane gives back exactly the width it had added, so opening and closing it does not
  // make the window drift in size.
  EXPECT_EQ(window->width(), width);
}

TEST_F(ChatHistoryPageTest, LoadingMoreKeepsTheViewWhereTheUserWasReading) {
  LogMessages(60);
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  // Two clicks show 3 + 40 = 43 of the 60 messages, which leaves 17 for the measured click to add.
  for (int page = 1; page <= 2; ++page)
    ClickMore(window);
  QScrollBar* bar = window->History()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum() / 2);
  // Older messages are added above, so the distance to the bottom is what must stay the same. If
  // the maximum grows from 1000 to 1400, a view at 500 has to move to 900.
  const int fromBottom = bar->maximum() - bar->value();
  ClickMore(window);
  EXPECT_EQ(bar->maximum() - bar->value(), fromBottom);
}

TEST_F(ChatHistoryPageTest, MessagesWaitingInTheBoxAreLeftOutOfThePage) {
  LogMessages(6);
  SingleLogRow file;
  file.sender = kBob;
  file.receiver = kAlice;
  // A row of chat type 2 is a notice and is counted apart from the ordinary messages.
  file.chatType = 2;
  file.content = QStringLiteral("对方给您发送了文件 a.txt");
  file.logTime = kBaseTime + 7;
  ASSERT_NE(InsertSingleLog(file), 0);
  // Two messages and one file notice wait in the box, so the notice and messages 6 and 5 drop out
  // and the page begins at message 4.
  m_box.waiting = {2, 1};
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  // The file notice and the two newest messages are shown by the box.
  EXPECT_EQ(Contents(window),
            (QStringList{QStringLiteral("message 4"), QStringLiteral("message 3"),
                         QStringLiteral("message 2"), QStringLiteral("message 1")}));
}

TEST_F(ChatHistoryPageTest, NoticesShakesAndLocationsAreWrittenAsTheLogHoldsThem) {
  const auto log = [](std::int32_t sender, std::int32_t chatType, std::int32_t messageType,
                      const QString& content) {
    SingleLogRow row;
    row.sender = sender;
    row.receiver = sender == kAlice ? kBob : kAlice;
    row.chatType = chatType;
    row.messageType = messageType;
    row.content = content;
    row.style = QStringLiteral("0,0,0,0,200,0,宋体");
    // All three rows share one time, so their order in the view can only come from the order in
    // which they were stored.
    row.logTime = kBaseTime;
    ASSERT_NE(InsertSingleLog(row), 0);
  };
  // The line breaks around a notice are stored with it but not shown; otherwise empty lines would
  // appear in the list below.
  log(kAlice, 2, 1, QStringLiteral("\n您发送了一个窗口抖动\r\n"));
  // Four fields separated by commas, the last being the place name. The view shows only that name,
  // inside its own sentence.
  log(kBob, 1, 2, QStringLiteral("116.39,39.91,15,天安门"));
  log(kBob, 1, 2, QStringLiteral("116.39,39.91,15"));  // no location: header alone
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  const QString header = QStringLiteral("bob   ") + FormatMessageTime(0, kBaseTime);
  // The notice stands without a header. The row with three fields keeps its header but adds no
  // text line.
  EXPECT_EQ(Lines(window),
            (QStringList{QStringLiteral("您发送了一个窗口抖动"), header,
                         QStringLiteral("我在这里(天安门)，点击查看："), header, kPicture}));
  // Entries run from the newest, so index 2 is the row stored first, the notice.
  EXPECT_EQ(window->ViewHost().HistoryPage().Entries()[2].kind, 2);
}

TEST_F(ChatHistoryPageTest, SessionsReadTheirOwnLogAndGroupWindowsHaveNoPage) {
  const std::int32_t logId =
      InsertMultiLog(kBob, 9, QStringLiteral("5,1,6"), QStringLiteral("hello"), kBaseTime);
  ASSERT_GT(logId, 0);
  ASSERT_NE(InsertMultiLogMessage(logId, kBob, 1, {}, QStringLiteral("hello"), kBaseTime), 0);
  // Sender 0 marks a line of the session itself, which is shown without a header.
  ASSERT_NE(InsertMultiLogMessage(logId, 0, 1, {}, QStringLiteral("carol joined"), kBaseTime), 0);
  // Set before the window opens: in a session, the user's description follows the name in the
  // header, as in alice(sales).
  m_people.OwnRecord().m_strDescription = QStringLiteral("sales");
  ASSERT_NE(InsertMultiLogMessage(logId, kAlice, 1, {}, QStringLiteral("hi all"), kBaseTime), 0);
  ChatDlgSetup setup;
  setup.ownId = kAlice;
  setup.multiPerson = true;
  setup.creatorId = kBob;
  setup.chatId = 9;
  // The list begins with the creator and the chat id, 5 and 9, and the members follow.
  setup.members = {kBob, 9, kBob, kCarol};
  CChatDlg* session = m_windows.Window(m_windows.CreateChatDlg(setup));
  ASSERT_NE(session, nullptr);
  // The window has found the log stored above instead of starting a new one; its page depends on
  // this id.
  EXPECT_EQ(session->Conversation().MultiLogId(), logId);
  const QString time = FormatMessageTime(0, kBaseTime);
  EXPECT_EQ(Lines(session),
            (QStringList{QStringLiteral("bob  ") + time, QStringLiteral("hello"),
                         QStringLiteral("carol joined"), QStringLiteral("alice(sales)  ") + time,
                         QStringLiteral("hi all"), kPicture}));
  ASSERT_FALSE(m_box.asked.empty());
  EXPECT_EQ(m_box.asked.back(), (std::pair<std::int32_t, std::int32_t>{9, kBob}));

  PublicGroupInfo group;
  group.sid = 77;
  group.name = QStringLiteral("group");
  CChatDlg* groupWindow = m_windows.Window(m_windows.CreateGroupChatDlg(group));
  ASSERT_NE(groupWindow, nullptr);
  // Not even the separator is written, unlike in a one-to-one window or a session.
  EXPECT_TRUE(groupWindow->History()->document()->isEmpty());
  EXPECT_TRUE(groupWindow->ViewHost().HistoryPage().Entries().empty());
}

// Clicks the link of the view at the character position, as the user does.
void ClickLinkAt(CChatDlg* window, int position) {
  CRichEditCtrlEx* view = window->History();
  QTextCursor cursor(view->document());
  cursor.setPosition(position + 1);
  // The cursor stands just after the link's first character, so a point 4 pixels to the left falls
  // on that character.
  const QPoint point = view->cursorRect(cursor).center() - QPoint(4, 0);
  PressMouse(view->viewport(), point);
  ReleaseMouse(view->viewport(), point);
  ProcessEvents();
}

// The line of the view that holds the text.
QString LineWith(CChatDlg* window, const QString& text) {
  // Returns the first line that contains the text. An empty result tells callers that the text is
  // not shown.
  for (const QString& line : window->History()->document()->toPlainText().split(u'\n'))
    if (line.contains(text)) return line;
  return {};
}

TEST_F(ChatHistoryPageTest, AStoredFileResultShowsItsCountsAndLinksThatUnfoldTheNames) {
  const std::int32_t logId =
      InsertMultiLog(kBob, 9, QStringLiteral("5,1,6,7"), QStringLiteral("hello"), kBaseTime);
  ASSERT_GT(logId, 0);
  const QString style = QStringLiteral("0,0,0,0,200,0,宋体");
  for (int i = 1; i <= 4; ++i) {
    // With the result line below, five rows are stored. The newest three are the result and
    // messages 4 and 3, so message 1 appears only after a click on the link.
    ASSERT_NE(InsertMultiLogMessage(logId, kBob, 1, style, QStringLiteral("message %1").arg(i),
                                    kBaseTime + i),
              0);
  }
  FileResultRecord result;
  result.multilogatt_id = logId;
  result.filelognew_id = 3;
  // The second value is 1 for a member who got the file and 0 for one who did not, which gives two
  // successes, bob and carol, and one failure, dave.
  result.members = {{kBob, 1}, {kCarol, 1}, {kDave, 0}};
  const std::int32_t row = InsertFileResult(result);
  ASSERT_GT(row, 0);
  // The row's text ends in a marker with the id of the stored result. The view replaces the marker
  // with the counts and links built from that record.
  ASSERT_NE(
      InsertMultiLogMessage(logId, -2, 1, style,
                            QStringLiteral("发送文件plan.doc(2.93KB)。[fileResultId]%1").arg(row),
                            kBaseTime + 5),
      0);
  ChatDlgSetup setup;
  setup.ownId = kAlice;
  setup.multiPerson = true;
  setup.creatorId = kBob;
  setup.chatId = 9;
  setup.members = {kBob, 9, kBob, kCarol, kDave};
  CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
  ASSERT_NE(window, nullptr);
  window->resize(700, 560);
  const QString file = QStringLiteral("发送文件plan.doc(2.93KB)。");
  EXPECT_EQ(LineWith(window, file), file + QStringLiteral("发送成功(2)详细；发送失败(1)详细；"));
  // An older page comes above the line: its links still know their names.
  ClickMore(window);
  EXPECT_FALSE(LineWith(window, QStringLiteral("message 1")).isEmpty());
  const auto position = [&](const QString& word, int nth) {
    // The text is read anew on each call, because every click on a link changes the line and
    // shifts what follows. The search starts at the file's line, so words elsewhere in the view do
    // not count.
    const QString text = window->History()->document()->toPlainText();
    qsizetype at = text.indexOf(file);
    for (int i = 0; i <= nth; ++i)
      at = text.indexOf(word, at + 1);
    return static_cast<int>(at);
  };
  ClickLinkAt(window, position(QStringLiteral("详细"), 0));
  EXPECT_EQ(LineWith(window, file),
            file + QStringLiteral("发送成功(2)收起：bob、carol；发送失败(1)详细；"));
  // Index 0 again, but the first link now carries the other word, so the first match is the link
  // of the failed group.
  ClickLinkAt(window, position(QStringLiteral("详细"), 0));
  EXPECT_EQ(LineWith(window, file),
            file + QStringLiteral("发送成功(2)收起：bob、carol；发送失败(1)收起：dave；"));
  SaveScreenshot(Grab(window), QStringLiteral("chat_history_file_result_unfolded"));
  // Folding one group leaves the other open: dave's name stays.
  ClickLinkAt(window, position(QStringLiteral("收起"), 0));
  EXPECT_EQ(LineWith(window, file),
            file + QStringLiteral("发送成功(2)详细；发送失败(1)收起：dave；"));
}

TEST_F(ChatHistoryPageTest, AFileNoticeQueuedBeforeTheWindowExistedIsNotShownTwice) {
  LogMessages(3);
  ChatConversation chat(ChatKind::OneToOne, kAlice);
  chat.SetPeer(kBob);
  // Made by hand and not yet shown, so the notice can arrive while there is no view to write it
  // to.
  auto* window = new CChatDlg(std::move(chat));
  // The notice is logged at once and waits for the window.
  FileTransferItem item;
  item.fileName = QStringLiteral("a.txt");
  item.size = 10;
  item.senderId = kBob;
  item.receiverId = kAlice;
  item.state = 0;
  window->Files().FileCards().OnFileItemNotice(0, item);
  ASSERT_EQ(window->Files().FileCards().QueuedNoticeCount(), 1);
  window->ShowAndActivate();
  const QString notice = QStringLiteral("给您发送了a.txt文件");
  // The notice is both in the log and in the queue, so without a check it would be written once by
  // the page and once by the replay.
  EXPECT_EQ(window->History()->document()->toPlainText().count(notice), 1)
      << qPrintable(window->History()->document()->toPlainText());
  // The page shows the three messages and leaves the logged notice to the replay.
  EXPECT_EQ(Contents(window), (QStringList{QStringLiteral("message 3"), QStringLiteral("message 2"),
                                           QStringLiteral("message 1")}));
  // The window was not made through m_windows, so the test deletes it itself.
  delete window;
}

// The page alone over a view of its own and a scripted log: how each stored row becomes an
// entry, what an unreadable log leaves, and the five pages of the link.
class ScriptedLog : public ChatHistorySource {
 public:
  // The page reaches its log through the registered source, so the script must exist before Show
  // is called. The destructor clears the registration.
  ScriptedLog() { Register(this); }
  ~ScriptedLog() override { Register(nullptr); }
  std::optional<std::int64_t> NewestSingleLogId(std::int32_t peerId, bool visitor) override {
    askedPeer = peerId;
    askedVisitor = visitor;
    return newest;
  }
  // Ignores the peer and the starting id and honours only the limit, so a test gets its rows back
  // unfiltered. The limit is cut to the number of rows: 104 asked of 9 gives 9.
  bool ReadSingleLog(std::int32_t, bool, std::int64_t, int limit,
                     std::vector<ChatLogRow>& out) override {
    if (!readable) return false;
    out.assign(rows.begin(), rows.begin() + std::min<std::ptrdiff_t>(limit, std::ssize(rows)));
    return true;
  }
  // An empty value stands for a log whose newest id cannot be read; readable covers a failure of
  // the second step, reading the rows.
  std::optional<std::int64_t> newest = 100;
  bool readable = true;
  std::vector<ChatLogRow> rows;  // newest first
  std::int32_t askedPeer = 0;
  bool askedVisitor = false;
};

class ChatHistoryPageAlone : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_account.Ready()); }
  // All rows share one time and style, so entries differ only by sender, chat type and text.
  static ChatLogRow Row(std::int32_t sender, std::int32_t chatType, const QString& content) {
    ChatLogRow row;
    row.sender = sender;
    row.chatType = chatType;
    row.content = content;
    row.style = QStringLiteral("0,0,0,0,200,0,宋体");
    row.logTime = kBaseTime;
    return row;
  }
  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  WaitingInTheBox m_box;
  ScriptedLog m_log;
  CRichEditCtrlEx m_view;
};

TEST_F(ChatHistoryPageAlone, EachStoredRowBecomesAnEntryOfItsSenderAndType) {
  const QString bobHeader = QStringLiteral("bob   ") + FormatMessageTime(0, kBaseTime);
  const QString aliceHeader = QStringLiteral("alice   ") + FormatMessageTime(0, kBaseTime);
  struct Case {
    std::int32_t sender;
    std::int32_t chatType;
    std::int32_t kind;
    QString header;
  };
  // Types 0, 1, 11 and 12 from bob are ordinary messages with a header, while type 2 stays a
  // notice whoever sent it. Type 5 keeps its number from bob but turns into kind 1 from alice,
  // without a header in both cases.
  const std::vector<Case> cases = {
      {kBob, 1, 0, bobHeader},   {kBob, 0, 0, bobHeader},     {kBob, 11, 0, bobHeader},
      {kBob, 12, 0, bobHeader},  {kAlice, 1, 1, aliceHeader}, {kBob, 2, 2, QString()},
      {kAlice, 2, 2, QString()},  // an own notice stays a notice
      {kBob, 5, 5, QString()},   {kAlice, 5, 1, QString()},
  };
  for (const Case& c : cases)
    m_log.rows.push_back(Row(c.sender, c.chatType, QStringLiteral("row")));
  // A visitor conversation also shows that the page passes the visitor flag on to the log. The
  // headers still name the sender of each row, not the peer.
  ChatConversation chat(ChatKind::Visitor, kAlice);
  chat.SetPeer(kVisitor);
  ChatHistoryPage page(chat);
  page.Show(m_view, 0);
  EXPECT_EQ(m_log.askedPeer, kVisitor);
  EXPECT_TRUE(m_log.askedVisitor);
  ASSERT_EQ(page.Entries().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(page.Entries()[i].kind, cases[i].kind);
    EXPECT_EQ(page.Entries()[i].header, cases[i].header);
  }
}

TEST_F(ChatHistoryPageAlone, AnUnreadableLogLeavesTheViewEmpty) {
  // There is a row to show, so an empty view can only come from the failed read.
  m_log.rows = {Row(kBob, 1, QStringLiteral("hello"))};
  for (const bool noNewest : {true, false}) {
    SCOPED_TRACE(noNewest);
    if (noNewest)
      m_log.newest.reset();
    else
      m_log.readable = false;
    ChatConversation chat(ChatKind::OneToOne, kAlice);
    chat.SetPeer(kBob);
    ChatHistoryPage page(chat);
    m_view.clear();
    page.Show(m_view, 0);
    EXPECT_TRUE(page.Entries().empty());
    // The separator is missing too; it is written only once the log has been read.
    EXPECT_TRUE(m_view.document()->isEmpty());
  }
}

TEST_F(ChatHistoryPageAlone, TheLinkBringsFivePagesThenLeavesTheRestToTheHistoryPane) {
  // Rows are listed newest first: i = 0 gives message 150 and i = 149 gives message 1.
  for (int i = 0; i < 150; ++i)
    m_log.rows.push_back(Row(kBob, 1, QStringLiteral("message %1").arg(150 - i)));
  ChatConversation chat(ChatKind::OneToOne, kAlice);
  chat.SetPeer(kBob);
  ChatHistoryPage page(chat);
  page.Show(m_view, 0);
  EXPECT_TRUE(m_view.toPlainText().contains(QStringLiteral("message 148")));
  EXPECT_FALSE(m_view.toPlainText().contains(QStringLiteral("message 147")));
  for (int more = 1; more <= 5; ++more) {
    EXPECT_TRUE(page.ShowMore(m_view, 0));
    EXPECT_EQ(page.PageCounter(), more);
  }
  // Pages 1 to 5 reach entry 102 of the 104 kept.
  EXPECT_TRUE(m_view.toPlainText().contains(QStringLiteral("message 48")));
  // Message 47 is the 104th entry, held but never shown. The word before the number keeps "message
  // 147", which is in the view, from matching.
  EXPECT_FALSE(m_view.toPlainText().contains(QStringLiteral("message 47")));
  // False tells the caller that the link has no page left, and the counter does not move. In a
  // window this is the click that opens the history pane.
  EXPECT_FALSE(page.ShowMore(m_view, 0));
  EXPECT_EQ(page.PageCounter(), 5);
}

}  // namespace
