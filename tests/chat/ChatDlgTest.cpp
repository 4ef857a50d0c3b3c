// The conversation window on screen: the main window's calls make and describe it, it opens at
// its kind's size with the caption of its peer, its frames in the skin's colour and its input
// limit, it shows the notices kept while it did not exist once and in order, and it goes with
// its conversation when it is closed.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <utility>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFrame.h"
#include "ChatPeople.h"
#include "ChatViewHost.h"
#include "ChatWindows.h"
#include "ChatWindowsForMainWindow.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "MessageBoxCounts.h"
#include "NoSharkDlg.h"
#include "PendingNotices.h"
#include "RestrictionState.h"
#include "RichEditCtrlEx.h"
#include "RichEditOwnerCalls.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TimeTexts.h"
#include "WcagContrast.h"

namespace {

class ChatDlgTest : public ::testing::Test {
 protected:
  GeneratedSkin m_skin;
  KnownPeople m_people;
  ChatWindowsForMainWindow m_windows;
};

ChatDlgSetup OneToOne(std::int32_t peer) {
  ChatDlgSetup setup;
  setup.peerId = peer;
  setup.ownId = kAlice;
  return setup;
}

TEST_F(ChatDlgTest, TheMainWindowOpensAOneToOneWindowWithItsPeersCaption) {
  ASSERT_EQ(&ChatDlgCalls::Current(), &m_windows);
  const HWND handle = ChatDlgCalls::Current().CreateChatDlg(OneToOne(kBob));
  CChatDlg* window = m_windows.Window(handle);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(639, 556));
  EXPECT_EQ(window->Frame().Caption().title, QStringLiteral("bob"));
  EXPECT_EQ(window->Frame().Caption().status, QStringLiteral("[在线]"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("bob"));
  EXPECT_EQ(window->InputBox()->GetLimitText(), 2048);
  EXPECT_EQ(window->History()->geometry(), QRect(10, 94, 420, 267));
  EXPECT_EQ(window->InputBox()->geometry(), QRect(10, 394, 420, 117));
  const auto facts = m_windows.DescribeChatDlg(handle);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->peerId, kBob);
  EXPECT_FALSE(facts->multiPerson);
  EXPECT_TRUE(facts->initialised);
  m_windows.SetSessionKey(handle, QStringLiteral("5_1_2"));
  EXPECT_EQ(window->Conversation().SessionKey(), QStringLiteral("5_1_2"));

  const QImage picture = Grab(window);
  SaveScreenshot(picture, QStringLiteral("ChatDlg-one-to-one"));
  // The frames around the message view, the input and the right panel in the skin's colour.
  const QColor frame(93, 165, 213);
  EXPECT_EQ(picture.pixelColor(5, 200), frame);
  EXPECT_EQ(picture.pixelColor(200, 92), frame);
  EXPECT_EQ(picture.pixelColor(5, 450), frame);
  EXPECT_EQ(picture.pixelColor(633, 300), frame);
  // Inside them white; the caption carries the title in white on the background.
  EXPECT_EQ(picture.pixelColor(200, 200), QColor(Qt::white));
  const QRect title = window->Frame().Placed().title;
  EXPECT_TRUE(HasInk(picture, title, Qt::white, picture.pixelColor(title.right(), title.top())));
  // The send button is drawn from the skin.
  const QRect send = window->Element(ChatElement::kSend)->ClientRect();
  EXPECT_NE(picture.pixelColor(send.center()), picture.pixelColor(send.center() - QPoint(0, 40)));
}

// Relative luminance of a colour (sRGB), for contrast against the white panel.
double Luminance(const QColor& c) {
  const auto channel = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The darkest pixel of the area.
QColor Darkest(const QImage& image, const QRect& area) {
  QColor darkest = Qt::white;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (Luminance(c) < Luminance(darkest)) darkest = c;
    }
  }
  return darkest;
}

TEST_F(ChatDlgTest, ThePeersPictureSitsInItsRingAndTheLabelsAndArrowAreLegible) {
  CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(OneToOne(kBob)));
  ASSERT_NE(window, nullptr);
  const QImage picture = Grab(window);
  SaveScreenshot(picture, QStringLiteral("ChatDlg-picture-and-labels"));
  // The 70-pixel picture at (15, 13) shows the peer's avatar, unscaled.
  ASSERT_EQ(window->People().Picture().size(), QSize(70, 70));
  for (const QPoint at : {QPoint(35, 35), QPoint(20, 40), QPoint(50, 50)})
    EXPECT_EQ(picture.pixelColor(at + QPoint(15, 13)), window->People().Picture().pixelColor(at))
        << at.x();
  // Its white ring runs just around it and keeps clear of the window's top edge.
  EXPECT_TRUE(HasInk(picture, QRect(45, 10, 10, 3), Qt::white, picture.pixelColor(50, 30)));
  const QColor band = picture.pixelColor(200, 3);
  for (int x = 0; x < 110; ++x) {
    for (int y = 0; y < 4; ++y) {
      const QColor c = picture.pixelColor(x, y);
      EXPECT_LT(c.lightness(), band.lightness() + 40) << x << "," << y;
    }
  }
  // The panel's title reads on white at a contrast of at least 4.5.
  const QRect label = window->Frame().Placed().panelTitle;
  const double contrast = 1.05 / (Luminance(Darkest(picture, label)) + 0.05);
  EXPECT_GE(contrast, 4.5);
  // The send-key arrow shows a white arrow on the button's colour.
  const QRect arrow = window->Element(ChatElement::kSendKey)->ClientRect();
  EXPECT_TRUE(HasInk(picture, arrow.adjusted(4, 8, -4, -8), Qt::white,
                     picture.pixelColor(arrow.left() + 3, arrow.center().y())));
}

// A marked peer's status stands out in red in the title band while he is online or away; an
// offline or unmarked peer's status keeps the skin's colour.
TEST_F(ChatDlgTest, AMarkedPeersStatusIsRedWhileHeIsSignedIn) {
  struct Case {
    const char* what;
    std::int32_t peer;
    bool marked;
    bool red;
  };
  const Case cases[] = {
      {"bob online, marked", kBob, true, true},
      {"carol away, marked", kCarol, true, true},
      {"erin offline, marked", kErin, true, false},
      {"bob online, not marked", kBob, false, false},
  };
  const QColor red(220, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestrictionState::ReplaceMarked(c.marked ? std::set<std::uint32_t>{std::uint32_t(c.peer)}
                                             : std::set<std::uint32_t>{});
    const HWND handle = m_windows.CreateChatDlg(OneToOne(c.peer));
    CChatDlg* window = m_windows.Window(handle);
    ASSERT_NE(window, nullptr);
    const QImage picture = Grab(window);
    if (c.red) SaveScreenshot(picture, QStringLiteral("ChatDlg-marked-peer"));
    // The band right of the picture that holds the title (white) and the status.
    const QRect band(QPoint(window->Frame().Placed().title.left(), 22),
                     QPoint(window->width() - 20, 40));
    EXPECT_EQ(HasInk(picture, band, red, picture.pixelColor(band.right(), band.top())), c.red);
    if (c.red) {
      // The red stands on a light badge and reads at 4.5:1 at least.
      const QRect status = window->Frame().PlaceTitleTexts().statusText;
      ASSERT_FALSE(status.isEmpty());
      const TextColours text = MeasureText(picture, status);
      EXPECT_EQ(text.paper, QColor(Qt::white));
      EXPECT_GE(text.Contrast(), 4.5);
    }
    window->close();
  }
  RestrictionState::ReplaceMarked({});
}

// What a double click on a contact in a pane runs in the main window: its list of open
// conversations opens bob's window, keeps it under a session key the window knows, and the
// second double click brings the same window forward.
TEST_F(ChatDlgTest, DoubleClickingBobOpensHisWindowOnce) {
  PendingNotices pending;
  ChatWindows open(
      pending, [] { return kAlice; }, [] { return 1700000000; });
  ContactInfo bob;
  m_people.GetContactInfo(kBob, bob, false);
  open.OpenContactChat(bob);
  ASSERT_EQ(open.Entries().size(), 1u);
  CChatDlg* window = m_windows.Window(open.Entries().front().window);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Conversation().PeerId(), kBob);
  EXPECT_EQ(window->Conversation().SessionKey(), open.Entries().front().key);
  window->hide();
  open.OpenContactChat(bob);
  EXPECT_EQ(open.Entries().size(), 1u);
  EXPECT_TRUE(window->isVisible());
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-bob"));
}

TEST_F(ChatDlgTest, ClosingTheWindowEndsItsConversation) {
  const HWND handle = m_windows.CreateChatDlg(OneToOne(kBob));
  CChatDlg* window = m_windows.Window(handle);
  ASSERT_NE(window, nullptr);
  QObject guard;
  bool gone = false;
  QObject::connect(window, &QObject::destroyed, &guard, [&] { gone = true; });
  const QRect close = window->Element(ChatElement::kClose)->ClientRect();
  PressMouse(window, close.center());
  ReleaseMouse(window, close.center());
  ProcessEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(m_windows.DescribeChatDlg(handle));
  EXPECT_EQ(m_windows.Window(handle), nullptr);
}

TEST_F(ChatDlgTest, NoticesKeptForANeverShownWindowAppearOnceInOrderAndColour) {
  ChatConversation chat(ChatKind::OneToOne, kAlice);
  chat.SetPeer(kBob);
  auto* window = new CChatDlg(std::move(chat));
  window->QueueOfflineMessage(
      {PendingChatItem::kHeaderNotice, 0, QStringLiteral("bob 10:00"), {}, 0});
  window->QueueOfflineMessage({PendingChatItem::kColouredNotice,
                               0,
                               QStringLiteral("对方拒绝了文件\n"),
                               {},
                               RGB(255, 102, 0)});
  window->QueueOfflineMessage(
      {PendingChatItem::kColouredNotice, 0, QStringLiteral("第三条"), {}, RGB(0, 128, 0)});
  EXPECT_EQ(window->History(), nullptr);
  window->ShowAndActivate();
  ASSERT_NE(window->History(), nullptr);
  const QTextDocument* document = window->History()->document();
  ASSERT_EQ(document->blockCount(), 3);
  const QStringList expected = {QStringLiteral("bob 10:00"), QStringLiteral("对方拒绝了文件"),
                                QStringLiteral("第三条")};
  const QColor colours[] = {QColor(0, 110, 252), QColor(255, 102, 0), QColor(0, 128, 0)};
  for (int i = 0; i < 3; ++i) {
    const QTextBlock block = document->findBlockByNumber(i);
    EXPECT_EQ(block.text(), expected[i]);
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(cursor.charFormat().foreground().color(), colours[i]) << i;
  }
  // Shown again: nothing is repeated.
  window->hide();
  window->ShowAndActivate();
  EXPECT_EQ(document->blockCount(), 3);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-replayed-notices"));
  delete window;
}

}  // namespace

namespace {

// The blocks of the message view, text by text.
QStringList ViewLines(const QTextDocument* document) {
  QStringList lines;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    lines << block.text();
  return lines;
}

TEST_F(ChatDlgTest, KeptMessagesAndNoticesReplayInTheirFontsAndPicturesStayInTheirFolders) {
  ChatConversation chat(ChatKind::OneToOne, kAlice);
  chat.SetPeer(kBob);
  auto* window = new CChatDlg(std::move(chat));
  window->QueueOfflineMessage(
      {PendingChatItem::kHeaderNotice, 0, QStringLiteral("bob 10:00\r\n"), {}, 0});
  // Bold, 12 points (240 twips), red.
  window->QueueOfflineMessage({PendingChatItem::kStoredMessage, 0, QStringLiteral("你好"),
                               QStringLiteral("1,0,0,0,240,255,宋体"), 0});
  // A picture tag naming a file outside the user's picture folders stays text.
  window->QueueOfflineMessage({PendingChatItem::kStoredMessage, 0,
                               QStringLiteral("[PIC]/etc/passwd[\\PIC]"),
                               QStringLiteral("0,0,0,0,200,0,宋体"), 0});
  window->QueueOfflineMessage({PendingChatItem::kNotRemind, 0, QStringLiteral("我在开会"),
                               QStringLiteral("0,1,0,0,200,26367,宋体"), 0});
  window->ShowAndActivate();
  const QTextDocument* document = window->History()->document();
  EXPECT_EQ(ViewLines(document), (QStringList{QStringLiteral("bob 10:00"), QStringLiteral("你好"),
                                              QStringLiteral("[PIC]/etc/passwd[\\PIC]"),
                                              QStringLiteral("我在开会  不再提醒")}));
  QTextCursor body(document->findBlockByNumber(1));
  body.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(body.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(body.charFormat().fontPointSize(), 12.0);
  EXPECT_EQ(body.charFormat().foreground().color(), QColor(255, 0, 0));
  QTextCursor notice(document->findBlockByNumber(3));
  notice.movePosition(QTextCursor::NextCharacter);
  EXPECT_TRUE(notice.charFormat().fontItalic());
  notice.movePosition(QTextCursor::EndOfBlock);
  EXPECT_TRUE(notice.charFormat().isAnchor());
  EXPECT_FALSE(window->History()->textCursor().hasSelection())
      << window->History()->textCursor().selectionStart() << "-"
      << window->History()->textCursor().selectionEnd() << " of " << document->characterCount();
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-replayed-messages"));
  delete window;
}

// A message view's tip reaches its own window: the band above the view opens with the tip in
// it, and when the tip hides itself after six ticks the view takes the band back.
TEST_F(ChatDlgTest, AViewsTipOpensTheBandAboveItUntilTheTipHides) {
  const HWND handle = m_windows.CreateChatDlg(OneToOne(kBob));
  CChatDlg* window = m_windows.Window(handle);
  ASSERT_NE(window, nullptr);
  const QRect view = window->History()->geometry();
  const QString text = QStringLiteral("图片大小超过5M，请采用传送文件的方式发送。");
  RichEditOwnerCalls::Current().ShowNoShakeTip(handle, text);
  CNoSharkDlg* tip = window->ViewHost().NoShakeTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->TipText(), text);
  EXPECT_EQ(tip->geometry(), window->Frame().Placed().noticeStrip);
  EXPECT_EQ(tip->geometry().height(), CNoSharkDlg::kBandHeight);
  EXPECT_EQ(window->History()->geometry().top(), view.top() + CNoSharkDlg::kBandHeight);
  SaveScreenshot(window->grab().toImage(), QStringLiteral("chat-tip-band"));

  for (int tick = 0; tick < 6; ++tick)
    tip->OnTimer(CNoSharkDlg::kTickTimer);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(tip->isVisible());
  EXPECT_EQ(window->History()->geometry(), view);
}

TEST_F(ChatDlgTest, AViewScrolledUpKeepsItsPlaceAndAViewAtItsEndFollows) {
  CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(OneToOne(kBob)));
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 80; ++i)
    window->ViewHost().AppendHistoryLine(QStringLiteral("第%1行\r\n").arg(i), RGB(0, 110, 252),
                                         200);
  QScrollBar* bar = window->History()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  // At its end: the next line keeps the view at its end.
  window->ViewHost().AppendHistoryLine(QStringLiteral("跟随\r\n"), RGB(0, 110, 252), 200);
  EXPECT_EQ(bar->value(), bar->maximum());
  // Scrolled up: the first visible line stays.
  bar->setValue(bar->maximum() / 3);
  const int kept = bar->value();
  const int firstLine = window->History()->cursorForPosition(QPoint(2, 2)).blockNumber();
  window->ViewHost().AppendHistoryLine(QStringLiteral("新的一行\r\n"), RGB(0, 110, 252), 200);
  window->ViewHost().AppendStoredMessageBody(QStringLiteral("新的消息"),
                                             QStringLiteral("0,0,0,0,200,0,宋体"));
  EXPECT_EQ(bar->value(), kept);
  EXPECT_EQ(window->History()->cursorForPosition(QPoint(2, 2)).blockNumber(), firstLine);
  EXPECT_LT(bar->value(), bar->maximum());
}

}  // namespace

namespace {

// The message box's side as a window made for a conversation takes what waited there.
class KeptInTheBox : public MessageBoxCounts {
 public:
  KeptInTheBox() { Register(this); }
  ~KeptInTheBox() override { Register(nullptr); }
  std::vector<MessageBoxWaitingItem> TakeWaitingItems(std::int32_t type, std::int32_t first,
                                                      std::int32_t second) override {
    asked.push_back({type, first, second});
    return std::exchange(items, {});
  }
  std::vector<MessageBoxWaitingItem> items;
  std::vector<std::array<std::int32_t, 3>> asked;
};

// A never-shown window of bob's with one kept message of its own, given the box's items.
QStringList ShownAfterTheBox(std::vector<MessageBoxWaitingItem> boxed,
                             std::vector<std::array<std::int32_t, 3>>& asked) {
  KeptInTheBox box;
  box.items = std::move(boxed);
  ChatConversation chat(ChatKind::OneToOne, kAlice);
  chat.SetPeer(kBob);
  auto* window = new CChatDlg(std::move(chat));
  window->QueueOfflineMessage(
      {PendingChatItem::kHeaderNotice, 0, QStringLiteral("bob 10:00\r\n"), {}, 0});
  window->QueueOfflineMessage({PendingChatItem::kStoredMessage, 0, QStringLiteral("窗口自己的"),
                               QStringLiteral("0,0,0,0,200,0,宋体"), 0});
  window->ShowAndActivate();
  const QStringList lines = ViewLines(window->History()->document());
  asked = box.asked;
  delete window;
  return lines;
}

TEST_F(ChatDlgTest, WhatTheBoxKeptForANeverShownWindowReplacesItsOwnItemsWhenThereIsAsMuch) {
  constexpr std::int64_t kTime = 1'765'000'000;
  const QString time = FormatMessageTime(0, kTime);
  const MessageBoxWaitingItem message{
      1, 1, kBob, kTime, QStringLiteral("盒子里的"), QStringLiteral("0,0,0,0,200,0,宋体"), {}};
  const MessageBoxWaitingItem refused{
      2, 2, kBob, kTime, QStringLiteral("body"), {}, QStringLiteral("plan.doc")};
  std::vector<std::array<std::int32_t, 3>> asked;
  // The box kept the message and the refused file: both replace the window's own message.
  EXPECT_EQ(ShownAfterTheBox({message, refused}, asked),
            (QStringList{QStringLiteral("bob  ") + time, QStringLiteral("盒子里的"),
                         QStringLiteral("您在%1拒绝接收plan.doc文件，文件传输失败。").arg(time)}));
  EXPECT_EQ(asked, (std::vector<std::array<std::int32_t, 3>>{{1, kBob, 0}}));
  // Fewer than the window kept: the window's own stay.
  EXPECT_EQ(ShownAfterTheBox({}, asked),
            (QStringList{QStringLiteral("bob 10:00"), QStringLiteral("窗口自己的")}));
}

}  // namespace

namespace {

// Messages arriving one at a time, each a header and a body in its own turn of the event loop,
// as the incoming handlers write them: the view at its end keeps following when the text first
// grows past the view and ever after.
TEST_F(ChatDlgTest, AViewAtItsEndFollowsMessagesThatComeOneAtATime) {
  CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(OneToOne(kBob)));
  ASSERT_NE(window, nullptr);
  window->resize(640, 560);
  ProcessEvents();
  QScrollBar* bar = window->History()->verticalScrollBar();
  for (int i = 0; i < 40; ++i) {
    window->ViewHost().AppendHistoryLine(QStringLiteral("bob  2025-12-06 10:00:%1\r\n").arg(i),
                                         RGB(0, 110, 252), 200);
    window->ViewHost().AppendStoredMessageBody(QStringLiteral("第%1条消息").arg(i),
                                               QStringLiteral("0,0,0,0,200,0,宋体"));
    ProcessEvents();
    ASSERT_EQ(bar->value(), bar->maximum()) << "message " << i;
  }
  EXPECT_GT(bar->maximum(), 0);
}

}  // namespace
