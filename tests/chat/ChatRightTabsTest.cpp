// The tab strip of a conversation window's right panel, in real windows over the generated
// skin: which tabs show and which is chosen as files, the history pane and a voice page come
// and go; tab clicks switching pages; collapsing and expanding the panel with and without the
// pane; a maximised window keeping its size; the file tab's close mark asking while files are
// in transfer; the history button's arrow menu; the history pane's refresh timer; the mouse
// wheel going to the list under the cursor; and the strip's pixels.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "CallRecorder.h"
#include "ChatCalls.h"
#include "ChatCommands.h"
#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ChatDlgCalls.h"
#include "ChatElementIds.h"
#include "ChatFileCards.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "ChatFrame.h"
#include "ChatHistoryFromReader.h"
#include "ChatHistoryPanes.h"
#include "ChatHistoryTab.h"
#include "ChatLogStatements.h"
#include "ChatPanel.h"
#include "ChatPeople.h"
#include "ChatRecordDlg.h"
#include "ChatRightTabs.h"
#include "ChatTabStrip.h"
#include "ChatVoiceCall.h"
#include "ChatWindowsForMainWindow.h"
#include "FileControl.h"
#include "GeneratedSkin.h"
#include "HistoryCalls.h"
#include "KnownPeople.h"
#include "QueuedRequests.h"
#include "QuickReplyDlg.h"
#include "RecordingEngine.h"
#include "RecordingPrompts.h"
#include "RichEditCtrlEx.h"
#include "SignInValues.h"
#include "SignedInAccount.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TransferList.h"
#include "UserInfoDlg.h"
#include "WcagContrast.h"
#include "WindowClicks.h"

namespace {

using namespace ChatElement;

class RecordingHistory : public HistoryCalls {
 public:
  RecordingHistory() { HistoryCalls::Register(this); }
  ~RecordingHistory() override { HistoryCalls::Register(nullptr); }
  void OpenHistoryFor(int kind, std::int32_t id, bool group) override {
    opened.push_back({kind, id, group});
  }
  struct Opened {
    int kind;
    std::int32_t id;
    bool group;
    bool operator==(const Opened&) const = default;
  };
  std::vector<Opened> opened;
};

// The shown tabs by number, and the chosen one.
std::vector<int> ShownTabs(CChatDlg* window) {
  std::vector<int> shown;
  for (int tab = 1; tab <= 6; ++tab)
    if (window->Element(ChatTabStrip::TabElement(tab))->m_bVisible) shown.push_back(tab);
  return shown;
}

std::vector<int> CheckedTabs(CChatDlg* window) {
  std::vector<int> checked;
  for (int tab = 1; tab <= 6; ++tab)
    if (window->Element(ChatTabStrip::TabElement(tab))->m_bSelected) checked.push_back(tab);
  return checked;
}

class ChatRightTabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    SendQueue.Clear();
    GetFileTransferList().Clear();
  }
  void TearDown() override {
    SendQueue.Clear();
    GetFileTransferList().Clear();
    LoginResultCode.store(0);
  }

  CChatDlg* Open(std::int32_t peer) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = peer;
    setup.isVisitor = peer == kVisitor;
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    if (window) ShowActive(window);
    return window;
  }
  // An offer of bob's, waiting for alice's answer.
  static void OfferFile(CChatDlg* window, std::uint32_t fileId) {
    window->Files().FileCards().AddIncomingFileItem(
        fileId, QStringLiteral("/home/bob/report %1.pdf").arg(fileId), 40960, kBob, kAlice, false,
        false);
  }
  // A click on the element's point, as the user makes it.
  static void Click(CChatDlg* window, int id, QPoint offset = QPoint(-1, -1)) {
    ClickElement(window, id, offset);
  }

  ChatHistoryFromReader m_reader;
  ChatHistoryPanes m_panes;
  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  RecordingPrompts m_prompts{false};
  RecordingEngine m_engine;
  RecordingHistory m_history;
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatRightTabsTest, TabsComeWithTheirPagesAndClicksSwitchThePage) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  // Nothing but the user card: no strip, the panel's title instead.
  EXPECT_TRUE(ShownTabs(window).empty());
  EXPECT_TRUE(window->People().UserCard()->isVisible());

  OfferFile(window, 71);
  EXPECT_EQ(ShownTabs(window), (std::vector<int>{1, 2}));
  EXPECT_EQ(CheckedTabs(window), (std::vector<int>{2}));
  EXPECT_EQ(window->Element(kTabParticipants)->GetText(), QStringLiteral("参与人"));
  EXPECT_EQ(window->Element(kTabFiles)->GetText(), QStringLiteral("文件收发"));
  EXPECT_TRUE(window->Element(kCloseFilesTab)->m_bVisible);
  EXPECT_TRUE(window->Files().FilePage().FileList()->isVisible());
  EXPECT_FALSE(window->People().UserCard()->isVisible());

  // The first tab shows the card again; the file tab's close mark goes with its choice.
  Click(window, kTabParticipants);
  EXPECT_EQ(window->Panel().RightTabs().Tab(), 1);
  EXPECT_EQ(CheckedTabs(window), (std::vector<int>{1}));
  EXPECT_TRUE(window->People().UserCard()->isVisible());
  EXPECT_FALSE(window->Files().FilePage().FileList()->isVisible());
  EXPECT_FALSE(window->Element(kCloseFilesTab)->m_bVisible);
  EXPECT_EQ(ShownTabs(window), (std::vector<int>{1, 2}));

  // The history pane adds its tab and is chosen; the file page is one click away.
  window->Panel().RightTabs().OpenHistory(1);
  ASSERT_TRUE(window->Panel().HistoryTab().Shown());
  EXPECT_EQ(ShownTabs(window), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(CheckedTabs(window), (std::vector<int>{3}));
  EXPECT_TRUE(window->Element(kCloseHistoryTab)->m_bVisible);
  EXPECT_TRUE(window->Panel().HistoryTab().Pane()->Widget()->isVisible());
  EXPECT_TRUE(window->Panel().HistoryTab().Pane()->Refreshing());
  Click(window, kTabFiles);
  EXPECT_TRUE(window->Files().FilePage().FileList()->isVisible());
  EXPECT_FALSE(window->Panel().HistoryTab().Pane()->Widget()->isVisible());
  EXPECT_FALSE(window->Panel().HistoryTab().Pane()->Refreshing());
  Click(window, kTabHistory);
  EXPECT_TRUE(window->Panel().HistoryTab().Pane()->Widget()->isVisible());
  EXPECT_TRUE(window->Panel().HistoryTab().Pane()->Refreshing());
  EXPECT_FALSE(window->Files().FilePage().FileList()->isVisible());
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-tabs-files-history"));

  // The history tab's close mark closes the pane: its tab goes, the first page is chosen.
  Click(window, kCloseHistoryTab);
  EXPECT_FALSE(window->Panel().HistoryTab().Shown());
  EXPECT_EQ(ShownTabs(window), (std::vector<int>{1, 2}));
  EXPECT_EQ(CheckedTabs(window), (std::vector<int>{1}));
  EXPECT_FALSE(window->Panel().HistoryTab().Pane()->Refreshing());
  EXPECT_TRUE(window->People().UserCard()->isVisible());
}

// With the history pane open, a message the user sends and one that arrives (logged, then
// written into the window, as the incoming handler does) join its newest page; an older page
// the user turned to stays as it is until the newest is shown again.
TEST_F(ChatRightTabsTest, TheOpenHistoryPaneTakesInMessagesSentAndReceived) {
  const QString style = QStringLiteral("0,0,0,0,200,0,宋体");
  for (int i = 1; i <= 20; ++i)
    ASSERT_NE(InsertSingleLog(
                  {kBob, kAlice, 1, 1, style, QStringLiteral("old %1").arg(i), 1'700'000'000 + i}),
              0);
  LoginResultCode.store(1);
  m_people.OwnRecord().m_nState = 2;
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  window->Panel().RightTabs().OpenHistory(1);
  ASSERT_TRUE(window->Panel().HistoryTab().Shown());
  auto* pane = dynamic_cast<CChatRecordDlg*>(window->Panel().HistoryTab().Pane());
  ASSERT_NE(pane, nullptr);
  const auto shown = [pane] { return pane->View()->toPlainText(); };
  ASSERT_TRUE(shown().contains(QStringLiteral("old 20")));

  window->InputBox()->setPlainText(QStringLiteral("sent while open"));
  window->Composer().SendChatMessage();
  ASSERT_NE(InsertSingleLog(
                {kBob, kAlice, 1, 1, style, QStringLiteral("arrived while open"), 1'900'000'000}),
            0);
  ChatDlgCalls::Current().AppendMessageBody(window->GetSafeHwnd(),
                                            QStringLiteral("arrived while open"), style);
  EXPECT_TRUE(WaitUntil([&] {
    return shown().contains(QStringLiteral("sent while open")) &&
           shown().contains(QStringLiteral("arrived while open"));
  })) << shown().toStdString();
  EXPECT_EQ(pane->PageCount(), 2);
  EXPECT_EQ(pane->CurrentPage(), 2);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-history-pane-takes-in-messages"));

  pane->FirstPage();
  ASSERT_TRUE(shown().contains(QStringLiteral("old 1")));
  window->InputBox()->setPlainText(QStringLiteral("sent on the first page"));
  window->Composer().SendChatMessage();
  QApplication::processEvents();
  EXPECT_EQ(pane->CurrentPage(), 1);
  EXPECT_FALSE(shown().contains(QStringLiteral("sent on the first page")));
  pane->LastPage();
  EXPECT_TRUE(shown().contains(QStringLiteral("sent on the first page")));
}

TEST_F(ChatRightTabsTest, TheStripIsDrawnWithTheChosenTabRaised) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  OfferFile(window, 72);
  ProcessEvents();
  const QImage shot = Grab(window);
  const QRect first = window->Element(kTabParticipants)->ClientRect();
  const QRect files = window->Element(kTabFiles)->ClientRect();
  const QColor band = ColorFromRef(GetSkinColorValue(
      QStringLiteral("q-tabback"), QStringLiteral("clr1"), QStringLiteral("222,235,243")));
  // The chosen tab is white with an accent line at its foot; the other lies flat on the band.
  EXPECT_EQ(shot.pixelColor(files.left() + 4, files.top() + 4), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(first.left() + 4, first.top() + 4), band);
  const QColor foot = shot.pixelColor(files.left() + 4, files.bottom());
  EXPECT_NE(foot, QColor(Qt::white));
  EXPECT_NE(foot, band);
  EXPECT_EQ(shot.pixelColor(first.left() + 4, first.bottom()), band);
  // Both captions are legible on their ground.
  for (const QRect& caption : {first.adjusted(8, 4, -8, -4), files.adjusted(8, 4, -24, -4)}) {
    const TextColours text = MeasureText(shot, caption);
    EXPECT_GE(text.Contrast(), 4.5)
        << text.ink.name().toStdString() << " on " << text.paper.name().toStdString();
  }
  // The close mark's cross is drawn on the chosen tab in a colour a control needs.
  const QRect mark = window->Element(kCloseFilesTab)->ClientRect();
  ASSERT_TRUE(files.contains(mark));
  EXPECT_GE(MeasureText(shot, mark).Contrast(), 3.0);
}

TEST_F(ChatRightTabsTest, CollapsingAndExpandingKeepsTheChosenTabAndTheWidths) {
  for (bool pane : {false, true}) {
    SCOPED_TRACE(pane);
    CChatDlg* window = Open(kBob);
    ASSERT_NE(window, nullptr);
    window->resize(900, 600);
    ProcessEvents();
    OfferFile(window, 73);
    if (pane) window->Panel().RightTabs().OpenHistory(1);
    Click(window, kTabFiles);
    const int panel = window->Frame().Placed().rightLen;
    EXPECT_EQ(panel, ChatSizes::kRightPanelWidth + (pane ? ChatSizes::kHistoryPaneWidth : 0));
    window->Frame().ToggleRightPanel();
    EXPECT_EQ(window->Frame().Placed().rightLen, 0);
    EXPECT_TRUE(ShownTabs(window).empty());
    EXPECT_FALSE(window->Files().FilePage().FileList()->isVisible());
    EXPECT_FALSE(window->People().UserCard()->isVisible());
    if (pane) {
      EXPECT_FALSE(window->Panel().HistoryTab().Pane()->Widget()->isVisible());
      EXPECT_FALSE(window->Panel().HistoryTab().Pane()->Refreshing());
    }
    window->Frame().ToggleRightPanel();
    EXPECT_EQ(window->Frame().Placed().rightLen, panel);
    EXPECT_EQ(window->Panel().RightTabs().Tab(), 2);
    EXPECT_EQ(CheckedTabs(window), (std::vector<int>{2}));
    EXPECT_EQ(ShownTabs(window), pane ? (std::vector<int>{1, 2, 3}) : (std::vector<int>{1, 2}));
    EXPECT_TRUE(window->Files().FilePage().FileList()->isVisible());
    window->CloseChatWindow(true);
    ProcessEvents();
  }
}

TEST_F(ChatRightTabsTest, AMaximisedWindowKeepsItsSizeWhenThePaneOpens) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  window->Frame().ToggleMaximize();
  ASSERT_TRUE(WaitUntil([&] { return window->isMaximized(); }));
  ProcessEvents();
  const QSize size = window->size();
  window->Panel().RightTabs().OpenHistory(1);
  ProcessEvents();
  EXPECT_EQ(window->size(), size);
  EXPECT_TRUE(window->Panel().HistoryTab().Pane()->Widget()->isVisible());
  EXPECT_EQ(window->Panel().HistoryTab().Pane()->Widget()->geometry(),
            window->Frame().Placed().sidePane);
  window->Panel().RightTabs().OpenHistory(1);
  ProcessEvents();
  EXPECT_EQ(window->size(), size);
}

TEST_F(ChatRightTabsTest, AHistoryPaneThatClosesItselfIsLetGoAsByItsCloseMark) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  OfferFile(window, 79);
  const int width = window->width();
  window->Panel().RightTabs().OpenHistory(1);
  ProcessEvents();
  ASSERT_TRUE(window->Panel().HistoryTab().Shown());
  // Wider by the pane, up to the screen's width.
  ASSERT_GT(window->width(), width);
  // Enter and Escape in the pane's view leave it open.
  QWidget* view = window->Panel().HistoryTab().Pane()->ScrolledView();
  view->setFocus();
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
  }
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_TRUE(window->Panel().HistoryTab().Shown());
  ASSERT_TRUE(window->Panel().HistoryTab().Pane()->Widget()->isVisible());
  ASSERT_TRUE(window->Panel().HistoryTab().Pane()->Refreshing());
  // Closed as a dialog, the pane hides and tells the window, which lets it go.
  window->Panel().HistoryTab().Pane()->Widget()->close();
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(window->Panel().HistoryTab().Shown());
  EXPECT_FALSE(window->Panel().HistoryTab().Pane()->Widget()->isVisible());
  EXPECT_FALSE(window->Panel().HistoryTab().Pane()->Refreshing());
  EXPECT_FALSE(window->Element(kHistory)->m_bSelected);
  EXPECT_EQ(window->width(), width);
  EXPECT_EQ(window->Frame().Placed().rightLen, ChatSizes::kRightPanelWidth);
  EXPECT_EQ(ShownTabs(window), (std::vector<int>{1, 2}));
  EXPECT_EQ(CheckedTabs(window), (std::vector<int>{1}));
  EXPECT_TRUE(window->People().UserCard()->isVisible());
  // The history button opens it again.
  window->Panel().RightTabs().OpenHistory(1);
  EXPECT_TRUE(window->Panel().HistoryTab().Shown());
  EXPECT_TRUE(window->Panel().HistoryTab().Pane()->Widget()->isVisible());
}

TEST_F(ChatRightTabsTest, ClosingTheFileTabWhileFilesAreOfferedAsksFirst) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  OfferFile(window, 74);
  OfferFile(window, 75);
  SendQueue.Clear();
  ASSERT_TRUE(window->Files().FilePage().HasActiveTransfers());
  // Refused: the offers, the tab and its page stay, nothing is sent.
  m_prompts.answer = false;
  Click(window, kCloseFilesTab);
  EXPECT_EQ(m_prompts.shown, QStringList{QStringLiteral("关闭窗口将停止文件传输，确定关闭吗？")});
  EXPECT_EQ(window->Files().FilePage().FileList()->GetCount(), 2);
  EXPECT_EQ(ShownTabs(window), (std::vector<int>{1, 2}));
  EXPECT_TRUE(window->Files().FilePage().FileList()->isVisible());
  EXPECT_TRUE(TakeQueuedRequests().empty());
  // Confirmed: bob is told that both offers end, the lists empty and the tab goes.
  m_prompts.answer = true;
  Click(window, kCloseFilesTab);
  std::vector<std::uint32_t> cancelled;
  for (const QueuedRequest& r : TakeQueuedRequests()) {
    EXPECT_EQ(r.command, 27);
    ASSERT_GE(r.body.size(), 12u);
    EXPECT_EQ(LoadU32BE(r.body.data()), static_cast<std::uint32_t>(kAlice));
    EXPECT_EQ(LoadU32BE(r.body.data() + 4), static_cast<std::uint32_t>(kBob));
    cancelled.push_back(LoadU32BE(r.body.data() + 8));
  }
  EXPECT_EQ(cancelled, (std::vector<std::uint32_t>{74, 75}));
  EXPECT_EQ(window->Files().FilePage().FileList()->GetCount(), 0);
  EXPECT_FALSE(window->Files().FilePage().Marked());
  EXPECT_EQ(window->Panel().RightTabs().Tab(), 1);
  EXPECT_TRUE(ShownTabs(window).empty());
  EXPECT_TRUE(window->People().UserCard()->isVisible());
  // Nothing in transfer: the tab closes without a question.
  OfferFile(window, 76);
  window->Files()
      .FilePage()
      .FileList()
      ->Record(window->Files().FilePage().FileList()->ItemsInOrder().front())
      ->state = FileItemState::kDone;
  m_prompts.shown.clear();
  Click(window, kCloseFilesTab);
  EXPECT_TRUE(m_prompts.shown.isEmpty());
  EXPECT_EQ(window->Files().FilePage().FileList()->GetCount(), 0);
}

TEST_F(ChatRightTabsTest, TheHistoryButtonsArrowOffersThePaneAndTheManager) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  const QRect button = window->Element(kHistory)->ClientRect();
  // The arrow part: the two-item menu; the manager opens on bob.
  QStringList texts;
  WhenMenuOpens([&](QMenu* menu) {
    texts = MenuTexts(*menu);
    MenuKey(menu, Qt::Key_Down);
    MenuKey(menu, Qt::Key_Down);
    MenuKey(menu, Qt::Key_Return);
  });
  Click(window, kHistory, QPoint(button.width() - 6, button.height() / 2));
  ProcessEvents();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("消息记录"), QStringLiteral("消息管理器")}));
  EXPECT_EQ(m_history.opened, (std::vector<RecordingHistory::Opened>{{1, kBob, false}}));
  EXPECT_FALSE(window->Panel().HistoryTab().Shown());
  // The menu's first item opens the pane.
  WhenMenuOpens([&](QMenu* menu) {
    MenuKey(menu, Qt::Key_Down);
    MenuKey(menu, Qt::Key_Return);
  });
  Click(window, kHistory, QPoint(button.width() - 6, button.height() / 2));
  ProcessEvents();
  EXPECT_TRUE(window->Panel().HistoryTab().Shown());
  // The rest of the button closes it without a menu.
  Click(window, kHistory, QPoint(10, button.height() / 2));
  EXPECT_FALSE(window->Panel().HistoryTab().Shown());
  EXPECT_EQ(m_history.opened.size(), 1u);
}

TEST_F(ChatRightTabsTest, AVisitorWindowAlwaysShowsItsCardAndQuickReplyTabs) {
  CChatDlg* window = Open(kVisitor);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ShownTabs(window), (std::vector<int>{1, 6}));
  EXPECT_EQ(CheckedTabs(window), (std::vector<int>{1}));
  EXPECT_EQ(window->Element(kTabParticipants)->GetText(), QStringLiteral("用户资料"));
  EXPECT_EQ(window->Element(kTabQuickReply)->GetText(), QStringLiteral("快捷回复"));
  EXPECT_EQ(window->Element(kTabParticipants)->ClientRect().width(), 143);
  EXPECT_EQ(window->Element(kTabQuickReply)->ClientRect().width(), 143);
  ProcessEvents();
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-tabs-visitor"));
  // The quick-reply page shows on its tab, the card on the first.
  CQuickReplyDlg* replies = window->Panel().QuickReplyPanel();
  ASSERT_NE(replies, nullptr);
  EXPECT_FALSE(replies->isVisible());
  Click(window, kTabQuickReply);
  EXPECT_EQ(window->Panel().RightTabs().Tab(), 6);
  EXPECT_TRUE(replies->isVisible());
  EXPECT_EQ(replies->geometry(), window->Frame().Placed().sidePane);
  EXPECT_FALSE(window->People().UserCard()->isVisible());
  Click(window, kTabParticipants);
  EXPECT_FALSE(replies->isVisible());
  EXPECT_TRUE(window->People().UserCard()->isVisible());
  // The message manager opens on the visitor under the web-site visitors' kind.
  ASSERT_TRUE(window->Commands().OnCommand(40018));
  EXPECT_EQ(m_history.opened, (std::vector<RecordingHistory::Opened>{{9, kVisitor, false}}));
}

TEST_F(ChatRightTabsTest, TheVoiceTabClosesAfterItsQuestion) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  auto* voice = new QWidget(window);
  int ended = 0;
  VoicePageHooks hooks;
  hooks.question = [] { return VoicePageHooks::Question::HostedMeeting; };
  hooks.endOnClose = [&] { ++ended; };
  hooks.closePanel = [&] {
    delete window->Calls().VoiceCall().Page();
    window->Calls().VoiceCall().Detach();
    window->Panel().RightTabs().SetTab(1);
    window->Panel().RightTabs().Update();
  };
  window->Calls().VoiceCall().Attach(voice, std::move(hooks));
  window->Panel().RightTabs().SetTab(4);
  window->Panel().RightTabs().Update();
  EXPECT_EQ(ShownTabs(window), (std::vector<int>{1, 4}));
  EXPECT_EQ(window->Element(kTabVoice)->GetText(), QStringLiteral("语音"));
  EXPECT_TRUE(voice->isVisible());
  EXPECT_TRUE(window->Element(kCloseVoiceTab)->m_bVisible);
  m_prompts.answer = false;
  Click(window, kCloseVoiceTab);
  EXPECT_EQ(m_prompts.shown,
            QStringList{QStringLiteral("如果关闭窗口将会解散语音会议。是否关闭窗口？")});
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(ShownTabs(window), (std::vector<int>{1, 4}));
  m_prompts.answer = true;
  Click(window, kCloseVoiceTab);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(window->Calls().VoiceCall().Page(), nullptr);
  EXPECT_TRUE(ShownTabs(window).empty());
  EXPECT_TRUE(window->People().UserCard()->isVisible());
}

TEST_F(ChatRightTabsTest, TheWheelScrollsTheListUnderTheCursorNotTheFocusedInput) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  for (std::uint32_t id = 100; id < 112; ++id)
    OfferFile(window, id);
  QString text;
  for (int i = 0; i < 80; ++i)
    text += QStringLiteral("line %1\n").arg(i);
  window->InputBox()->setPlainText(text);
  window->InputBox()->setFocus();
  ProcessEvents();
  QScrollBar* files = window->Files().FilePage().FileList()->verticalScrollBar();
  QScrollBar* input = window->InputBox()->verticalScrollBar();
  ASSERT_GT(files->maximum(), 0);
  ASSERT_GT(input->maximum(), 0);
  files->setValue(0);
  input->setValue(input->maximum() / 2);
  const int inputAt = input->value();
  // The wheel arrives at the focused input, the cursor over the file list.
  const QPoint over = window->Files().FilePage().FileList()->mapToGlobal(
      window->Files().FilePage().FileList()->rect().center());
  QWheelEvent wheel(window->InputBox()->viewport()->mapFromGlobal(over), over, QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(window->InputBox()->viewport(), &wheel);
  EXPECT_GT(files->value(), 0);
  EXPECT_EQ(input->value(), inputAt);
  // Over the input, the input scrolls.
  const QPoint overInput = window->InputBox()->mapToGlobal(window->InputBox()->rect().center());
  QWheelEvent back(window->Files().FilePage().FileList()->viewport()->mapFromGlobal(overInput),
                   overInput, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  const int filesAt = files->value();
  QApplication::sendEvent(window->Files().FilePage().FileList()->viewport(), &back);
  EXPECT_GT(input->value(), inputAt);
  EXPECT_EQ(files->value(), filesAt);
}

}  // namespace
