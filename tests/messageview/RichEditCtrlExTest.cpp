// The message view over the generated skin: codes and tags shown as items, placeholders for
// missing and fetched pictures, the input's size limits, downloads reaching registered views,
// following the end, the new-message strip, refitting on resize, detail text, clearing,
// links, typed emoticon shortcuts and the position index.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "AudioThread.h"
#include "CallRecorder.h"
#include "Colorref.h"
#include "ConnectionMessages.h"
#include "ImageItem.h"
#include "MessageViewFixture.h"
#include "MessageViewMessages.h"
#include "RichContentInputing.h"
#include "RichContentTip.h"
#include "RichEditCtrlEx.h"
#include "RoleColours.h"
#include "SharedPictures.h"
#include "SkinTestSupport.h"

namespace {

// The tests write solid pictures in these colours and then count matching pixels in a screenshot.
// The colours lie far apart, so a count for one picture cannot be raised by another.
const QColor kRed(220, 30, 30);
const QColor kGreen(30, 170, 60);
const QColor kBlue(30, 60, 220);
// The face of the first system emoticon (the emoji font's yellow).
const QColor kEmoticonYellow(250, 205, 45);

// Looks for the part anywhere in a recorded line, so a caller needs only the words it cares about.
// Earlier lines also match until CallRecorder::Clear() runs, which is why a loop over cases clears
// before each one.
bool RecordedLine(const QString& part) {
  for (const QString& line : CallRecorder::Lines())
    if (line.contains(part)) return true;
  return false;
}

class MessageView : public MessageViewFixture {
 protected:
  // Builds a new table on every call and returns it by value, so a test can add codes of its own
  // without changing what another test gets. The single entry ties the typed code to the first
  // system emoticon.
  KnownCodes Codes() const {
    KnownCodes known;
    known.pictures = {
        {QStringLiteral("[/:smile]"), Skin(QStringLiteral("emoticons/small/e01.png"))}};
    known.displayTags = true;
    known.userFolder = m_userFolder;
    return known;
  }
  // Fills the view with numbered lines until it scrolls.
  static void FillLines(CRichEditCtrlEx& view, int lines) {
    // Each body ends in a line break, so the next one starts a new paragraph. The empty table of
    // codes keeps the lines plain text.
    for (int i = 0; i < lines; ++i)
      view.AppendMessageBody(QStringLiteral("line %1\n").arg(i), {});
  }
};

// Sends one body holding an emoticon code, a picture code, a tag for a picture in the user's
// folder and a tag for a file outside it. Having the good and the foreign tag together shows that
// one refusal does not spoil the rest of the body.
TEST_F(MessageView, CodesAndTagsBecomeItems) {
  const auto view = MakeView(QSize(460, 160));
  const QString received = WritePicture(QStringLiteral("recvpic/5_7"), QSize(60, 40), kRed);
  const QString sent = WritePicture(QStringLiteral("sendpic/3"), QSize(50, 30), kGreen);
  KnownCodes known = Codes();
  known.pictures.push_back({QStringLiteral("[\\INSPICID:7]"), received});
  const QString foreign = QStringLiteral("[PIC]/etc/hostname[\\PIC]");
  // Both values go in with a single arg() call, which fills the places in one pass. A percent sign
  // inside a path is then never taken for another place marker.
  view->AppendMessageBody(
      QStringLiteral("hi [/:smile] pic [\\INSPICID:7]\r\nsent [PIC]%1[\\PIC] %2")
          .arg(sent, foreign),
      known);
  ProcessEvents();
  EXPECT_EQ(ShownPaths(*view),
            (QStringList{Skin(QStringLiteral("emoticons/small/e01.png")), received, sent}));
  // Every code became one character; the foreign tag stays as text.
  const QString raw = view->document()->toRawText();
  // Qt keeps an embedded object as one U+FFFC character in the text, so three such characters mean
  // three items: the emoticon, the received picture and the sent one.
  EXPECT_EQ(raw.count(QChar::ObjectReplacementCharacter), 3);
  EXPECT_TRUE(raw.contains(foreign));
  EXPECT_FALSE(raw.contains(QStringLiteral("[/:smile]")));
  // The \r\n in the body has to count as one line break. Taken as two, it would leave an empty
  // paragraph between the lines and give three blocks.
  EXPECT_EQ(view->document()->blockCount(), 2);
  const QImage shot = view->grab().toImage();
  SaveViewScreenshot(shot, QStringLiteral("messageview-codes"));
  // The 60 by 40 picture covers 2400 pixels and 2160 are asked for. The tenth left over allows for
  // edge pixels, while a scaled-down or half-hidden picture still fails.
  EXPECT_GE(CountPixels(shot, kRed), 60 * 40 * 9 / 10);
  EXPECT_GE(CountPixels(shot, kGreen), 50 * 30 * 9 / 10);
  EXPECT_GT(CountPixels(shot, kEmoticonYellow, 30), 100);
}

TEST_F(MessageView, MissingPicturesShowTheFallbackOrASpace) {
  const auto view = MakeView();
  // A picture named with another computer's folder is found in recvpic before sendpic.
  const QString inRecv = WritePicture(QStringLiteral("recvpic/p9"), QSize(20, 20), kRed);
  WritePicture(QStringLiteral("sendpic/p9"), QSize(20, 20), kGreen);
  const QString inSend = WritePicture(QStringLiteral("sendpic/p10"), QSize(20, 20), kGreen);
  // The backslash path must be cut to its last part, p9, although the path separator here may be a
  // slash. Both folders hold a p9, so the red or green path that comes back tells which folder was
  // searched first.
  EXPECT_NE(view->InsertPicture(QStringLiteral("C:\\Users\\x\\p9")), 0);
  EXPECT_NE(view->InsertPicture(QStringLiteral("/elsewhere/p10")), 0);
  EXPECT_NE(view->InsertPicture(QStringLiteral("/elsewhere/missing.png")), 0);
  EXPECT_EQ(ShownPaths(*view), (QStringList{inRecv, inSend, Skin(QStringLiteral("null.gif"))}));
  const QImage shot = view->grab().toImage();
  SaveViewScreenshot(shot, QStringLiteral("messageview-missing"));

  // The message input takes a space instead.
  const auto input = MakeView(QSize(300, 80));
  // m_readOnly at 0 is what turns a view from MakeView into a message input. Left alone, the view
  // shows messages and takes the fallback picture instead of a space.
  input->m_readOnly = 0;
  // An id of 0 means that no item was made, yet the text has still changed: the space stands where
  // the picture would have gone. A caller must not read 0 as "document untouched".
  EXPECT_EQ(input->InsertPicture(QStringLiteral("/elsewhere/missing.png")), 0);
  EXPECT_EQ(input->toPlainText(), QStringLiteral(" "));
  EXPECT_TRUE(input->EmbeddedObjects().empty());
}

TEST_F(MessageView, TheInputRefusesEmptyAndOverLargePictures) {
  OwnerWindow owner;
  struct SizeCase {
    qint64 bytes;
    bool input;
    bool inserted;
    bool tip;
  };
  // The limit is 5 * 1024 * 1024 = 5242880 bytes and is inclusive: a file of exactly that size
  // goes in, one byte more is refused with the tip. An empty file is refused too, but without the
  // tip, as it is not too large.
  const SizeCase cases[] = {
      {5'242'881, true, false, true},
      {0, true, false, false},
      {5'242'880, true, true, false},
      {5'242'881, false, true, false},  // a showing view makes no size check
  };
  int n = 0;
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << (c.input ? " input" : " showing"));
    CallRecorder::Clear();
    // The counter gives every case its own file, size0 to size3, so a case never meets a picture
    // that an earlier one wrote under the same name with another length.
    const QString path = WritePaddedPicture(QStringLiteral("sendpic/size%1").arg(n++), c.bytes);
    const auto view = MakeView(QSize(300, 120));
    view->m_owner = owner.GetSafeHwnd();
    if (c.input) {
      view->m_readOnly = 0;
      view->m_limitPictureSize = true;
    }
    const std::int32_t id = view->InsertPicture(path);
    EXPECT_EQ(id != 0, c.inserted);
    if (!c.inserted) {
      EXPECT_EQ(view->toPlainText(), QStringLiteral(" "));
    }
    // Compares with the expected flag both ways, so a tip shown for the empty file or for a
    // showing view fails the test just as a lacking one does. This relies on the recorder being
    // cleared at the top of the loop.
    EXPECT_EQ(RecordedLine(QStringLiteral("图片大小超过5M，请采用传送文件的方式发送。")), c.tip);
  }
}

TEST_F(MessageView, FetchedPicturesReloadTheRegisteredViewsWaitingForThem) {
  const QString coming = UserFile(QStringLiteral("recvpic/8_1"));
  const QString other = UserFile(QStringLiteral("recvpic/8_2"));
  // State 1 marks a file as still on its way. Neither file is on disk at this point, so the choice
  // between the waiting picture and the fallback depends on this state and on the view's own flag.
  m_files.states[coming] = 1;
  m_files.states[other] = 1;
  auto first = MakeView(QSize(300, 120));
  auto second = MakeView(QSize(300, 120));
  const auto third = MakeView(QSize(300, 120));
  const auto plain = MakeView(QSize(300, 120));
  // The flag has to be set before the insertions, because inserting picks the placeholder. The
  // fourth view is left out on purpose and serves as the contrast.
  for (CRichEditCtrlEx* view : {first.get(), second.get(), third.get()})
    view->m_receivesDownloads = true;
  first->InsertPicture(coming);
  second->InsertPicture(coming);
  third->InsertPicture(other);
  // A view that does not receive downloads shows the fallback and never changes.
  plain->InsertPicture(coming);
  const QString waiting = Skin(QStringLiteral("downpic.gif"));
  const QString missing = Skin(QStringLiteral("null.gif"));
  EXPECT_EQ(ShownPaths(*first), QStringList{waiting});
  EXPECT_EQ(ShownPaths(*third), QStringList{waiting});
  EXPECT_EQ(ShownPaths(*plain), QStringList{missing});
  EXPECT_TRUE(first->m_registered);
  EXPECT_FALSE(plain->m_registered);
  SaveViewScreenshot(first->grab().toImage(), QStringLiteral("messageview-downloading"));

  // The file is written and its state erased before the notice goes out, because a view handling
  // the notice loads the picture again from that path. In the other order it would still find
  // nothing there or a file marked as coming.
  WritePicture(QStringLiteral("recvpic/8_1"), QSize(80, 50), kBlue);
  m_files.states.erase(coming);
  NotifyClipWindows(kMsgPictureFetched, coming, true);
  // The notice reaches the views as a posted message, so they still show their placeholders until
  // the queue is drained.
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(ShownPaths(*first), QStringList{coming});
  EXPECT_EQ(ShownPaths(*second), QStringList{coming});
  // The third view waits for 8_2, so the notice about 8_1 passes it by. Views match on the path in
  // the notice and do not reload on every arrival.
  EXPECT_EQ(ShownPaths(*third), QStringList{waiting});
  EXPECT_EQ(ShownPaths(*plain), QStringList{missing});
  EXPECT_GE(CountPixels(second->grab().toImage(), kBlue), 80 * 50 * 9 / 10);

  // A failed fetch shows the fallback; a destroyed view has left the list.
  first.reset();
  NotifyClipWindows(kMsgPictureFetched, other, false);
  // The second view gets the notice for a picture it already shows, and a repeat must change
  // nothing. The same call would also post to the first view had that one stayed in the list after
  // its destruction.
  NotifyClipWindows(kMsgPictureFetched, coming, true);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(ShownPaths(*third), QStringList{missing});
  EXPECT_EQ(ShownPaths(*second), QStringList{coming});
}

TEST_F(MessageView, AViewAtItsEndFollowsItAndAViewScrolledUpStaysPut) {
  const auto view = MakeView(QSize(300, 120));
  FillLines(*view, 60);
  QScrollBar* bar = view->verticalScrollBar();
  // Without a scroll range the value and the maximum would both be 0, and every check of following
  // the end would pass without proving anything.
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_TRUE(view->IsScrolledToBottom());
  const int before = bar->maximum();
  view->AppendMessageBody(QStringLiteral("one more\n"), {});
  // The maximum must really grow here. Only then does value equal to maximum on the next line show
  // that the view moved along with the new line.
  EXPECT_GT(bar->maximum(), before);
  EXPECT_EQ(bar->value(), bar->maximum());

  // Half way down is clear of the end, so appending must leave the bar alone. Its value is
  // measured from the top of the document, and text added at the end does not shift what is on
  // screen.
  bar->setValue(bar->maximum() / 2);
  const int kept = bar->value();
  EXPECT_FALSE(view->IsScrolledToBottom());
  FillLines(*view, 5);
  EXPECT_EQ(bar->value(), kept);
  EXPECT_FALSE(view->IsScrolledToBottom());
}

TEST_F(MessageView, TheNewMessageStripHidesAtTheEnd) {
  QWidget window;
  window.resize(360, 220);
  CRichEditCtrlEx view(&window);
  view.setGeometry(10, 10, 340, 160);
  ShowActive(&window);
  FillLines(view, 60);
  // The view is scrolled away from its end first, since being at the end is the condition that
  // hides the strip.
  view.verticalScrollBar()->setValue(0);
  view.EnsureNewMessageStrip();
  ASSERT_NE(view.m_newMessageStrip, nullptr);
  view.ShowNewMessageStrip(7, QStringLiteral("你好"));
  const CRichContentTip* strip = view.m_newMessageStrip.get();
  EXPECT_TRUE(strip->m_bShown);
  EXPECT_EQ(strip->m_nSenderId, 7);
  // The strip is placed in the window's coordinates, over the foot of the view. The view starts at
  // 10 and is 160 high, so it ends at 170, and a strip 26 high starts at 144. Its left edge is 4
  // to the left of the view's, at 6.
  EXPECT_EQ(strip->geometry(), QRect(6, 170 - 26, view.viewport()->width() + 2, 26));
  SaveViewScreenshot(window.grab().toImage(), QStringLiteral("messageview-new-message-strip"));
  // Scrolling part of the way keeps it; reaching the end hides it.
  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
  EXPECT_TRUE(strip->m_bShown);
  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
  EXPECT_FALSE(strip->m_bShown);
  EXPECT_FALSE(strip->isVisible());
  // This destroys the strip, so the plain pointer taken above dangles from here on. Later checks
  // have to go through the view's own member.
  view.DestroyPopups();
  EXPECT_EQ(view.m_newMessageStrip, nullptr);
  view.HidePopup();  // nothing to act on
}

TEST_F(MessageView, AWidthChangeRefitsPictures) {
  const QString wide = WritePicture(QStringLiteral("recvpic/wide"), QSize(900, 60), kRed);
  const QString small = WritePicture(QStringLiteral("recvpic/small"), QSize(40, 40), kGreen);
  const auto view = MakeView(QSize(400, 200));
  // Set before the insertions, so the wide picture is already fitted when it goes in and not only
  // at the first resize.
  view->m_fitPictures = true;
  const std::int32_t wideId = view->InsertPicture(wide);
  const std::int32_t smallId = view->InsertPicture(small);
  const int client = view->viewport()->width();
  // A fitted picture is the viewport's width less 19, so a viewport 300 wide gives 281. The limit
  // only shrinks: the 40 by 40 picture is already below it and keeps its size.
  EXPECT_EQ(view->ItemObject(wideId)->Size().width(), client - 19);
  EXPECT_EQ(view->ItemObject(smallId)->Size(), QSize(40, 40));
  // The record keeps the picture's own size.
  EXPECT_EQ(view->m_items[wideId].width, 900);
  view->resize(300, 200);
  ProcessEvents();
  EXPECT_EQ(view->ItemObject(wideId)->Size().width(), view->viewport()->width() - 19);
  EXPECT_EQ(view->m_lastClientWidth, view->viewport()->width());
  EXPECT_EQ(view->ItemObject(smallId)->Size(), QSize(40, 40));
  const QImage shot = view->grab().toImage();
  SaveViewScreenshot(shot, QStringLiteral("messageview-refit"));
  // The whole fitted picture is on screen.
  EXPECT_GE(CountPixels(shot, kRed), (view->viewport()->width() - 19) * 3 * 9 / 10);
}

TEST_F(MessageView, ToggleLinkTextExpandsAndCollapsesTheDetail) {
  const auto view = MakeView();
  view->AppendMessageBody(QStringLiteral("0123456789详细tail"), {});
  // The keys are text positions. Only the entry at 10, where the word 详细 starts, belongs to the
  // toggled link; those at 5 and 20 are there to show which neighbours move.
  view->m_linksByPosition = {
      {5, QStringLiteral("y")}, {10, QStringLiteral("a>b")}, {20, QStringLiteral("x")}};
  struct Step {
    bool collapse;
    QString text;
    std::vector<int> positions;
  };
  // The steps share one view and must run in this order. Expanding puts ：a b after the word, with
  // the > of the stored text shown as a space. That is four characters, so the entry at 20 moves
  // to 24 while 5 and 10 stay. Collapsing takes the four out again and 24 returns to 20.
  const Step steps[] = {
      {false, QStringLiteral("0123456789详细：a btail"), {5, 10, 24}},
      {true, QStringLiteral("0123456789详细tail"), {5, 10, 20}},
  };
  for (const Step& step : steps) {
    view->ToggleLinkText(10, step.collapse);
    EXPECT_EQ(view->toPlainText(), step.text);
    std::vector<int> positions;
    for (const auto& [position, text] : view->m_linksByPosition)
      positions.push_back(position);
    EXPECT_EQ(positions, step.positions);
  }
  // Position 11 lies inside the link word, but the lookup wants the exact start position, so no
  // text changes.
  view->ToggleLinkText(11, false);  // no entry: nothing
  EXPECT_EQ(view->toPlainText(), QStringLiteral("0123456789详细tail"));
}

TEST_F(MessageView, ClearingEmptiesTheTablesAndTheTimerNoticesAnEmptiedView) {
  const QString picture = WritePicture(QStringLiteral("recvpic/c1"), QSize(20, 20), kRed);
  const auto view = MakeView();
  view->m_keepPositionIndex = true;
  view->m_receivesDownloads = true;
  view->InsertPicture(picture);
  // The second argument marks the picture as the history link, and its id is then kept in
  // m_historyLinkItemId, where -1 stands for none.
  view->InsertLocalPicture(Skin(QStringLiteral("historymore.png")), true);
  view->m_linksByPosition[0] = QStringLiteral("x");
  view->m_linkTargets[QStringLiteral("a")] = QStringLiteral("http://a/");
  EXPECT_EQ(view->m_items.size(), 2u);
  EXPECT_NE(view->m_historyLinkItemId, -1);
  view->ClearContent();
  EXPECT_TRUE(view->document()->isEmpty());
  EXPECT_TRUE(view->m_items.empty());
  EXPECT_TRUE(view->m_positionIndex.empty());
  EXPECT_TRUE(view->m_linksByPosition.empty());
  EXPECT_EQ(view->m_historyLinkItemId, -1);
  EXPECT_EQ(view->m_linkTargets.size(), 1u);  // kept
  // Clearing takes away the content but not the registration, so pictures inserted afterwards can
  // still be told about their downloads.
  EXPECT_TRUE(view->m_registered);

  // Text cleared by other means loses its records at the next tick of the owner's timer.
  const std::int32_t id = view->InsertPicture(picture);
  ASSERT_NE(view->ItemObject(id), nullptr);
  // Emptying the text this way goes past ClearContent(), so the item records outlive the
  // characters they describe. The timer tick compares the two and drops the leftovers.
  view->clear();
  ASSERT_TRUE(view->SetTimer(kViewTimer, 100));
  EXPECT_TRUE(WaitUntil([&] { return view->m_items.empty(); }));
  EXPECT_EQ(view->ItemObject(id), nullptr);
}

TEST_F(MessageView, LinksOpenOnlyWebAddressesAndTellTheOwnerOfItsOwnWords) {
  OwnerWindow owner;
  const auto view = MakeView(QSize(400, 200));
  view->m_owner = owner.GetSafeHwnd();
  const auto clickLink = [&](const QString& text) {
    // Every link gets a line of its own, so a click aimed at the last one cannot land on the one
    // before it.
    view->AppendMessageBody(QStringLiteral("\n"), {});
    view->AppendLink(text);
    QTextCursor at(view->document());
    at.movePosition(QTextCursor::End);
    // Steps back one character from the end, and the point is then moved three pixels to the left.
    // The press thus falls within the link's text and not on its outer edge.
    at.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 1);
    const QPoint point = view->cursorRect(at).center() - QPoint(3, 0);
    PressMouse(view->viewport(), point);
    ReleaseMouse(view->viewport(), point);
  };
  clickLink(QStringLiteral("https://example.com/a"));
  clickLink(QStringLiteral("javascript:alert(1)"));
  clickLink(QStringLiteral("file:///etc/passwd"));
  EXPECT_EQ(m_opener.opened, QStringList{QStringLiteral("https://example.com/a")});
  clickLink(QStringLiteral("不再提醒"));
  clickLink(QStringLiteral("详细"));
  clickLink(QStringLiteral("收起"));
  ASSERT_TRUE(DrainPostedMessages());
  // The view does not act on its own words but posts to its owner: 不再提醒 has a message of its own,
  // while 详细 and 收起 share one and differ in the value, 1 to expand and 2 to collapse. The equality
  // also shows that the three address clicks posted nothing.
  EXPECT_EQ(owner.posted, (std::vector<OwnerWindow::Posted>{{kMsgNotRemindClicked, 0},
                                                            {kMsgDetailLinkClicked, 1},
                                                            {kMsgDetailLinkClicked, 2}}));
  EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("收起"));
  // With a target table, a text absent from it opens nothing; a present one opens its target.
  view->m_linkTargets[QStringLiteral("官网")] = QStringLiteral("http://example.org/");
  clickLink(QStringLiteral("帮助"));
  clickLink(QStringLiteral("官网"));
  EXPECT_EQ(m_opener.opened, (QStringList{QStringLiteral("https://example.com/a"),
                                          QStringLiteral("http://example.org/")}));
  // Web addresses in a message body are links of their own.
  m_opener.opened.clear();
  // A table with entries decides alone what opens, even for web addresses, so it is emptied before
  // the plain address rule is tried again.
  view->m_linkTargets.clear();
  view->AppendMessageBody(QStringLiteral("\n看 www.example.net/p 吧"), {});
  QTextCursor at(view->document());
  // characterCount() includes the closing paragraph separator, so one less is the end of the text.
  // Four further back passes 吧, the space, p and the slash, which leaves the position inside the
  // address.
  at.setPosition(view->document()->characterCount() - 1 - 4);
  const QPoint point = view->cursorRect(at).center() - QPoint(3, 0);
  PressMouse(view->viewport(), point);
  ReleaseMouse(view->viewport(), point);
  EXPECT_EQ(m_opener.opened, QStringList{QStringLiteral("http://www.example.net/p")});
  SaveViewScreenshot(view->grab().toImage(), QStringLiteral("messageview-links"));
}

// A link that would open nothing is written as plain text, neither underlined nor an anchor:
// another scheme than the web's, a word of no target, a text the view's target table lacks.
// The view's own words, web addresses and the table's texts stay links.
TEST_F(MessageView, ALinkThatOpensNothingIsWrittenAsText) {
  const auto view = MakeView(QSize(400, 220));
  // The web address appears twice: it is a link without a table and plain text with one, because
  // the table does not hold it. 帮助 is refused both ways, first as a word without a target, then as
  // a text the table lacks.
  const struct {
    const char* text;
    bool targets;  // the view has a target table holding 官网
    bool link;
  } cases[] = {
      {"https://example.com/a", false, true},
      {"www.example.net/p", false, true},
      {"javascript:alert(1)", false, false},
      {"file:///etc/passwd", false, false},
      {"不再提醒", false, true},
      {"详细", false, true},
      {"帮助", false, false},
      {"帮助", true, false},
      {"官网", true, true},
      {"https://example.com/a", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.targets ? " with targets" : ""));
    // All cases write into one view, so a table left by the case before would change the outcome
    // of the next.
    view->m_linkTargets.clear();
    if (c.targets)
      view->m_linkTargets[QStringLiteral("官网")] = QStringLiteral("http://example.org/");
    view->AppendMessageBody(QStringLiteral("\n"), {});
    view->AppendLink(QString::fromUtf8(c.text));
    QTextCursor at(view->document());
    at.movePosition(QTextCursor::End);
    // charFormat() describes the character before the cursor. One step back from the end therefore
    // reads a character well inside the text just written.
    at.movePosition(QTextCursor::Left);
    const QTextCharFormat format = at.charFormat();
    EXPECT_EQ(format.isAnchor(), c.link);
    EXPECT_EQ(format.fontUnderline(), c.link);
  }
  SaveViewScreenshot(view->grab().toImage(), QStringLiteral("messageview-links-that-open-nothing"));
}

// Links, the view's own words and web addresses in a body alike, are drawn in the skin's link
// colour that every window uses, not in a blue of their own.
TEST_F(MessageView, LinksTakeTheOneLinkColour) {
  const auto view = MakeView(QSize(300, 120));
  view->AppendLink(QStringLiteral("官网官网官网"));
  view->AppendMessageBody(QStringLiteral("\nwww.example.net/page"), {});
  view->moveCursor(QTextCursor::End);  // nothing selected: the links in their own colour
  ProcessEvents();
  const QImage shot = view->viewport()->grab().toImage();
  const QColor link = ColorFromRef(LinkColour());
  // Guards the count below: if the skin's own link colour were pure blue, finding no pure blue
  // pixels would contradict finding the links.
  ASSERT_NE(link, QColor(0, 0, 255));
  const QRect area(0, 0, shot.width(), shot.height());
  EXPECT_TRUE(HasInk(shot, area, link));
  int pureBlue = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor pixel = shot.pixelColor(x, y);
      // The bounds take in blues slightly changed by smoothing at the edges of letters. A pixel of
      // 0, 0, 255 counts, one of 30, 60, 220 does not.
      pureBlue += pixel.blue() > 230 && pixel.red() < 40 && pixel.green() < 40 ? 1 : 0;
    }
  EXPECT_EQ(pureBlue, 0);
}

TEST_F(MessageView, TypedShortcutsBecomeEmoticonsInTheInput) {
  OwnerWindow owner;
  const QString face = Skin(QStringLiteral("emoticons/small/e01.png"));
  // These lists are global and run in parallel: the code at an index belongs to the file at the
  // same index. The custom lists are emptied so that only /wx can match, and the test clears its
  // own entries at the end so that no later test sees them.
  g_sharedPictures.emoticonCodes = {QStringLiteral("/wx")};
  g_sharedPictures.emoticonFiles = {face};
  g_sharedPictures.customEmoticonCodes.clear();
  g_sharedPictures.customEmoticonFiles.clear();
  const auto input = MakeView(QSize(300, 80));
  input->m_readOnly = 0;
  input->m_owner = owner.GetSafeHwnd();
  input->setFocus();
  // The keys arrive one at a time. The replacement happens when x completes the code, and the ! is
  // then typed after the new item.
  TypeKeys(input.get(), QStringLiteral("hi/wx!"));
  EXPECT_EQ(input->document()->toRawText(),
            QStringLiteral("hi") + QChar(QChar::ObjectReplacementCharacter) + u'!');
  EXPECT_EQ(ShownPaths(*input), QStringList{face});
  EXPECT_TRUE(RecordedLine(
      QStringLiteral("record input item %1 of kind 0 (/wx)").arg(input->m_lastItemId)));
  // Only the text after the last item is looked at again.
  TypeKeys(input.get(), QStringLiteral("/w"));
  int start = 0;
  int end = 0;
  // The text is now h, i, the item at 2, then !/w from 3. The search starts just behind the item,
  // so characters already dealt with are not matched again.
  EXPECT_EQ(input->GetTextAroundCaret(start, end), QStringLiteral("!/w"));
  EXPECT_EQ(start, 3);
  TypeKeys(input.get(), QStringLiteral("x"));
  EXPECT_EQ(input->EmbeddedObjects().size(), 2u);
  EXPECT_GT(CountPixels(input->grab().toImage(), kEmoticonYellow, 30), 100);
  SaveViewScreenshot(input->grab().toImage(), QStringLiteral("messageview-typed-emoticons"));
  // A showing view does not replace shortcuts.
  const auto shown = MakeView(QSize(300, 80));
  shown->m_owner = owner.GetSafeHwnd();
  // Switches off Qt's own read-only flag so that typing can reach the text, while m_readOnly stays
  // as it was. This shows that the shortcut rule follows m_readOnly and not Qt's flag.
  shown->setReadOnly(false);
  shown->setFocus();
  TypeKeys(shown.get(), QStringLiteral("/wx"));
  EXPECT_TRUE(shown->EmbeddedObjects().empty());
  g_sharedPictures.emoticonCodes.clear();
  g_sharedPictures.emoticonFiles.clear();
}

TEST_F(MessageView, TypedTextTakesTheDefaultFormatWithinTheLimit) {
  const auto input = MakeView(QSize(300, 80));
  input->m_readOnly = 0;
  input->setFocus();
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  QTextCursor caret = input->textCursor();
  caret.insertText(QStringLiteral("B"), bold);
  input->setTextCursor(caret);
  TypeKeys(input.get(), QStringLiteral("ab"));
  QTextCursor at(input->document());
  // From position 3 charFormat() reads the b, the last typed character. Qt would normally carry on
  // the bold of the B before the caret, so a lighter weight shows the input's default format being
  // applied.
  at.setPosition(3);
  EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
  // The limit counts the whole text. Bab already has three characters, so only the c of the next
  // three keys fits.
  input->SetLimitText(4);
  TypeKeys(input.get(), QStringLiteral("cde"));
  EXPECT_EQ(input->toPlainText(), QStringLiteral("Babc"));
}

TEST_F(MessageView, ItemIdsAreUniqueAndTheIndexFollowsReplacedText) {
  const QString picture = WritePicture(QStringLiteral("recvpic/i1"), QSize(10, 10), kRed);
  const auto a = MakeView();
  const auto b = MakeView();
  // The two views insert in turn, so counters kept per view would repeat themselves and leave
  // fewer than six ids in the set. 0 must stay unused, as it is the answer for "nothing inserted".
  std::set<std::int32_t> ids;
  for (int i = 0; i < 3; ++i) {
    ids.insert(a->InsertPicture(picture));
    ids.insert(b->InsertPicture(picture));
  }
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_FALSE(ids.contains(0));

  const auto view = MakeView();
  view->m_keepPositionIndex = true;
  view->AppendMessageBody(QStringLiteral("abcdefgh"), {});
  QTextCursor cursor = view->textCursor();
  cursor.setPosition(7);
  view->setTextCursor(cursor);
  const std::int32_t later = view->InsertPicture(picture);
  // Replacing three characters by the picture moves later entries back by two.
  cursor.setPosition(1);
  cursor.setPosition(4, QTextCursor::KeepAnchor);
  view->setTextCursor(cursor);
  const std::int32_t first = view->InsertPicture(picture);
  // The later picture went in at 7. Replacing the characters at 1 to 3 removes three and adds one,
  // so its entry moves to 5, and the new picture takes 1.
  EXPECT_EQ(view->m_positionIndex, (std::map<int, std::int32_t>{{1, first}, {5, later}}));
  view->m_positionIndex.clear();
  // Building the index again from the document must give the same map. This checks the entries
  // shifted step by step against a full scan.
  view->RebuildPositionIndex();
  EXPECT_EQ(view->m_positionIndex, (std::map<int, std::int32_t>{{1, first}, {5, later}}));
}

TEST_F(MessageView, ClipCodesShowTheWordAndTheClipOrStayText) {
  const auto view = MakeView(QSize(400, 160));
  const QString recv = m_userFolder + QStringLiteral("/recvpic/");
  struct ClipCase {
    QString text;
    QString shown;  // the view's text after it, items as U+FFFC
    QString path;   // the item's record; empty when nothing was inserted
    QString clip;   // the playable clip at the item's position; empty when none
  };
  const QChar item(QChar::ObjectReplacementCharacter);
  // Neither clip is on disk: the voice clip cannot be prepared and fails, the video clip is
  // left to the desktop.
  const ClipCase cases[] = {
      {QStringLiteral("语音消息[\\INSAUDIOID:D:\\k\\12_34.wav]"), QStringLiteral("语音消息") + item,
       Skin(QStringLiteral("failaudio.png")), QString()},
      {QStringLiteral("[\\INSVIDEOID:/x/5_6.mp4]"), QStringLiteral("视频消息") + item,
       Skin(QStringLiteral("playvideo.png")), recv + QStringLiteral("5_6.mp4")},
      {QStringLiteral("12345[\\INSAUDIOID:12_34.wav]"),
       QStringLiteral("12345[\\INSAUDIOID:12_34.wav]"), QString(), QString()},
      {QStringLiteral("语音消息[\\INSAUDIOID:/usr/bin/xterm]"),
       QStringLiteral("语音消息[\\INSAUDIOID:/usr/bin/xterm]"), QString(), QString()},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Empties the records and the clips by position as well as the text. Otherwise the clip of the
    // video row would still be found in the rows that expect none.
    view->ClearContent();
    view->AppendMessageBody(c.text, Codes());
    const QString raw = view->document()->toRawText();
    EXPECT_EQ(raw.left(c.shown.size()), c.shown);
    EXPECT_EQ(view->m_items.size(), c.path.isEmpty() ? 0u : 1u);
    if (!c.path.isEmpty()) {
      EXPECT_EQ(view->m_items.begin()->second.path, c.path);
      EXPECT_EQ(view->document()->blockCount(), 2);  // the line break after the clip
    }
    EXPECT_EQ(
        view->m_videoByPosition.empty() ? QString() : view->m_videoByPosition.begin()->second.path,
        c.clip);
  }
  view->ClearContent();
  EXPECT_FALSE(view->InsertVoiceOrVideoMessage(QStringLiteral("hello")));
  // Whatever four characters stand before the code give way to the view's own word, so abcd is
  // gone from the text afterwards.
  EXPECT_TRUE(view->InsertVoiceOrVideoMessage(QStringLiteral("abcd[\\INSAUDIOID:1_2.wav]")));
  EXPECT_EQ(view->toPlainText().left(4), QStringLiteral("语音消息"));
  SaveViewScreenshot(view->grab().toImage(), QStringLiteral("messageview-clip"));
}

TEST_F(MessageView, HistoryPicturesAndTheFirstVisibleCharacter) {
  const auto view = MakeView(QSize(300, 120));
  view->m_keepPositionIndex = true;
  view->m_fitPictures = true;
  FillLines(*view, 30);
  // A new cursor stands at position 0, so the history pictures go in above the lines already
  // there.
  QTextCursor cursor(view->document());
  view->setTextCursor(cursor);
  view->InsertLocalPicture(Skin(QStringLiteral("historytext.png")), false);
  view->InsertLocalPicture(Skin(QStringLiteral("historymore.png")), true);
  // A missing local picture leaves no item at all, neither the fallback nor a second link, so the
  // count stays at 2 and the link id still names the picture before it.
  view->InsertLocalPicture(Skin(QStringLiteral("no-such.png")), true);  // nothing
  EXPECT_EQ(view->EmbeddedObjects().size(), 2u);
  EXPECT_EQ(view->GetHistoryHeaderPosition(), 0);
  // The header is at most 200 wide and fits the view less 2.
  EXPECT_EQ(view->ItemObject(view->m_historyHeaderItemId)->Size().width(), 200);
  CImageItem* link = view->ItemObject(view->m_historyLinkItemId);
  ASSERT_NE(link, nullptr);
  // Grabbing makes the view paint, and painting is what fills in the rectangle read on the next
  // line.
  view->grab();
  const QRect place = link->LastDrawnRect().toAlignedRect();
  const QImage plain = view->viewport()->grab(place).toImage();
  view->SetHistoryLinkHover(1);
  EXPECT_EQ(view->m_historyLinkHover, 1);
  EXPECT_NE(view->viewport()->grab(place).toImage(), plain);
  view->SetHistoryLinkHover(0);
  EXPECT_EQ(view->viewport()->grab(place).toImage(), plain);

  // The caret goes to the first character on screen; the view does not move.
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  const int kept = bar->value();
  view->MoveCaretToFirstVisible();
  EXPECT_EQ(bar->value(), kept);
  const QRect caret = view->cursorRect();
  // cursorRect() is measured from the top of the viewport. The two checks together accept a first
  // line partly cut off at the top, but neither one wholly above the edge nor one a full line
  // down.
  EXPECT_GE(caret.bottom(), 0);
  EXPECT_LT(caret.top(), caret.height());
}

TEST_F(MessageView, TheInputStripSitsUnderTheView) {
  QWidget window;
  window.resize(360, 260);
  CRichEditCtrlEx view(&window);
  view.setGeometry(10, 10, 340, 160);
  ShowActive(&window);
  view.ShowInputTip(QStringLiteral("x"));  // no strip yet: nothing
  EXPECT_FALSE(view.m_inputTipShown);
  view.EnsureInputTip();
  view.ShowInputTip(QStringLiteral("你好"));
  EXPECT_TRUE(view.m_inputTipShown);
  const CRichContentInputing* strip = view.m_inputTip.get();
  // The strip starts where the view ends, at 10 + 160 = 170, is 5 wider than the view and begins 4
  // to its left. After the resize below the same sums give 10 + 120 = 130 and 300 + 5 = 305.
  EXPECT_EQ(strip->geometry(), QRect(6, 170, 345, 52));
  view.setGeometry(10, 10, 300, 120);
  ProcessEvents();
  EXPECT_EQ(strip->geometry(), QRect(6, 130, 305, 52));
  SaveViewScreenshot(window.grab().toImage(), QStringLiteral("messageview-input-strip"));
  view.HideInputTip();
  EXPECT_FALSE(view.m_inputTipShown);
  // The strip can still be read here because hiding keeps the object, so a later show needs no
  // second EnsureInputTip().
  EXPECT_FALSE(strip->m_bShown);
}

}  // namespace
