// Closing a conversation window, and leaving a multi-person session, while files are in
// transfer, a call runs or a remote assistance is open, by the user's clicks and keys: the
// questions in their order, a refusal keeping the window, the transfers and the call, a
// confirmation telling the peers before the window goes, and a forced close (a tab container's)
// asking nothing but still ending what runs; the sizes a closed window leaves to the next one.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <set>
#include <utility>

#include "ChatCallFixture.h"
#include "ChatCalls.h"
#include "ChatElementIds.h"
#include "ChatFileCards.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "ChatFrame.h"
#include "ChatRemoteAssist.h"
#include "ChatWindowSizes.h"
#include "FileControl.h"
#include "FileTransferItem.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "UserSetup.h"
#include "WindowClicks.h"

namespace {

using namespace ChatElement;

const QString kFilesQuestion = QStringLiteral("关闭窗口将停止文件传输，确定关闭吗？");
const QString kCallQuestion = QStringLiteral("关闭窗口将会终止语音会话。是否关闭窗口？");
const QString kAssistQuestion = QStringLiteral("关闭窗口将会结束远程协助。是否关闭窗口？");
const QString kLeaveWithFiles = QStringLiteral("有文件正在传输，您确定要退出本次会话吗？");

class ChatCloseTest : public ChatCallFixture {
 protected:
  CChatDlg* Shown(CChatDlg* window) {
    if (window) ShowActive(window);
    return window;
  }
  // An offer of bob's, waiting for alice's answer.
  static void OfferFile(CChatDlg* window, std::uint32_t fileId) {
    window->Files().FileCards().AddIncomingFileItem(
        fileId, QStringLiteral("/home/bob/plan %1.txt").arg(fileId), 4096, kBob, kAlice, false,
        false);
  }
  // Whether the window closed: it is gone, or its deletion waits for the event loop.
  static bool Closed(const QPointer<CChatDlg>& window) { return !window || window->IsClosing(); }
  // A click on the element's middle, as the user makes it.
  static void Click(CChatDlg* window, int id) { ClickElement(window, id); }
  // The file ids of the cancels sent to bob (request 27: own id, peer, file id), in order,
  // and the other requests' commands.
  struct Requests {
    std::vector<std::uint32_t> cancelledFiles;
    std::vector<std::uint16_t> others;
  };
  static Requests TakeRequests() {
    Requests requests;
    for (const QueuedRequest& r : Sent()) {
      if (r.command == 27 && Field(r, 0) == static_cast<std::uint32_t>(kAlice) &&
          Field(r, 4) == static_cast<std::uint32_t>(kBob)) {
        requests.cancelledFiles.push_back(Field(r, 8));
      } else {
        requests.others.push_back(r.command);
      }
    }
    return requests;
  }
};

TEST_F(ChatCloseTest, EachWayOfClosingAsksBeforeStoppingTheFilesInTransfer) {
  struct Way {
    const char* name;
    std::function<void(CChatDlg*)> close;
  };
  const Way ways[] = {
      {"the close button", [](CChatDlg* w) { Click(w, kClose); }},
      {"the caption's close", [](CChatDlg* w) { Click(w, kCaptionClose); }},
      {"Escape in the input",
       [](CChatDlg* w) {
         w->InputBox()->setFocus();
         PressKey(w, Qt::Key_Escape);
       }},
  };
  for (const Way& way : ways) {
    for (const bool confirmed : {false, true}) {
      SCOPED_TRACE(testing::Message() << way.name << (confirmed ? ", confirmed" : ", refused"));
      const QPointer<CChatDlg> window = Shown(Open(kBob));
      ASSERT_NE(window, nullptr);
      OfferFile(window, 74);
      OfferFile(window, 75);
      Sent();
      m_prompts.shown.clear();
      m_prompts.answers = {confirmed};
      way.close(window);
      EXPECT_EQ(m_prompts.shown, QStringList{kFilesQuestion});
      ASSERT_EQ(Closed(window), confirmed);
      const Requests sent = TakeRequests();
      EXPECT_TRUE(sent.others.empty());
      if (confirmed) {
        // Bob learns that both offers end before the window goes.
        EXPECT_EQ(sent.cancelledFiles, (std::vector<std::uint32_t>{74, 75}));
      } else {
        EXPECT_TRUE(sent.cancelledFiles.empty());
        EXPECT_EQ(window->Files().FilePage().FileList()->GetCount(), 2);
        EXPECT_TRUE(window->isVisible());
        window->CloseChatWindow(true);
        Sent();
      }
    }
  }
}

TEST_F(ChatCloseTest, NothingInTransferClosesWithoutAQuestion) {
  const QPointer<CChatDlg> window = Shown(Open(kBob));
  ASSERT_NE(window, nullptr);
  OfferFile(window, 76);
  window->Files()
      .FilePage()
      .FileList()
      ->Record(window->Files().FilePage().FileList()->ItemsInOrder().front())
      ->state = FileItemState::kDone;
  Sent();
  Click(window, kClose);
  EXPECT_TRUE(m_prompts.shown.isEmpty());
  EXPECT_TRUE(Closed(window));
  EXPECT_TRUE(TakeRequests().cancelledFiles.empty());
}

// The partner's avatar the window gives the window system as its icon (the X integration asks
// the icon for a pixmap of each of its sizes) goes with the window: a pixmap icon kept a copy
// in Qt's pixmap cache, one for every conversation window ever opened.
TEST_F(ChatCloseTest, AClosedWindowLeavesNothingOfItsIconBehind) {
  QPointer<CChatDlg> window = Shown(Open(kBob));
  ASSERT_NE(window, nullptr);
  const QList<QSize> sizes = window->windowIcon().availableSizes();
  ASSERT_FALSE(sizes.isEmpty());
  const QPixmap handed = window->windowIcon().pixmap(sizes.front());
  ASSERT_FALSE(handed.isNull());
  Click(window, kClose);
  ASSERT_TRUE(Closed(window));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(window, nullptr);
  EXPECT_TRUE(handed.isDetached());
}

TEST_F(ChatCloseTest, ACallOrAnAssistanceIsAskedAboutBeforeTheFiles) {
  struct Case {
    const char* what;
    bool assistance;
    std::deque<bool> answers;
    QStringList asked;
    bool closes;
  };
  const Case cases[] = {
      {"call refused", false, {false}, {kCallQuestion}, false},
      {"call confirmed, files refused",
       false,
       {true, false},
       {kCallQuestion, kFilesQuestion},
       false},
      {"call and files confirmed", false, {true, true}, {kCallQuestion, kFilesQuestion}, true},
      // The assistance's question takes the place of the call's.
      {"assistance and files confirmed",
       true,
       {true, true},
       {kAssistQuestion, kFilesQuestion},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPointer<CChatDlg> window = Shown(Open(kBob));
    ASSERT_NE(window, nullptr);
    window->Calls().VoiceCall().StartVoiceSession(true);
    ASSERT_NE(window->Calls().VoiceCall().Panel(), nullptr);
    if (c.assistance) window->Calls().RemoteAssist().InviteRemoteAssist();
    OfferFile(window, 80);
    Sent();
    TakeCalls();
    m_prompts.shown.clear();
    m_prompts.answers = c.answers;
    Click(window, kClose);
    EXPECT_EQ(m_prompts.shown, c.asked);
    ASSERT_EQ(Closed(window), c.closes);
    const QStringList calls = TakeCalls();
    // A refusal ends nothing: the call, the assistance and the offer stay; a confirmation ends
    // the call through the server and hangs it up before the window goes.
    EXPECT_EQ(calls.contains(QStringLiteral("end the call")), c.closes);
    EXPECT_EQ(calls.contains(QStringLiteral("hang up")), c.closes);
    EXPECT_EQ(TakeRequests().cancelledFiles,
              c.closes ? std::vector<std::uint32_t>{80} : std::vector<std::uint32_t>{});
    if (!c.closes) {
      EXPECT_NE(window->Calls().VoiceCall().Panel(), nullptr);
      EXPECT_EQ(window->Calls().RemoteAssist().AssistPanel() != nullptr, c.assistance);
      EXPECT_EQ(window->Files().FilePage().FileList()->GetCount(), 1);
      window->CloseChatWindow(true);
      Sent();
      TakeCalls();
    }
  }
}

TEST_F(ChatCloseTest, AForcedCloseAsksNothingButEndsTheCallAndTheTransfers) {
  const QPointer<CChatDlg> window = Shown(Open(kBob));
  ASSERT_NE(window, nullptr);
  window->Calls().VoiceCall().StartVoiceSession(true);
  OfferFile(window, 81);
  Sent();
  TakeCalls();
  window->CloseChatWindow(true);
  EXPECT_TRUE(m_prompts.shown.isEmpty());
  EXPECT_TRUE(Closed(window));
  EXPECT_EQ(TakeRequests().cancelledFiles, std::vector<std::uint32_t>{81});
  EXPECT_EQ(TakeCalls(), (QStringList{QStringLiteral("end the call"), QStringLiteral("hang up"),
                                      QStringLiteral("destroy the voice panel")}));
}

TEST_F(ChatCloseTest, LeavingASessionWithFilesInTransferAsksOnceAndTellsTheServerAndThePeers) {
  for (const std::int32_t multiLogId : {-1, 12}) {
    for (const bool confirmed : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "log " << multiLogId << (confirmed ? ", confirmed" : ", refused"));
      const QPointer<CChatDlg> window = Shown(OpenMulti({kBob, kCarol}));
      ASSERT_NE(window, nullptr);
      window->Conversation().SetMultiLogId(multiLogId);
      OfferFile(window, 90);
      Sent();
      m_prompts.shown.clear();
      m_prompts.answers = {confirmed};
      Click(window, kLeave);
      EXPECT_EQ(m_prompts.shown, QStringList{kLeaveWithFiles});
      ASSERT_EQ(Closed(window), confirmed);
      const Requests sent = TakeRequests();
      EXPECT_EQ(sent.others, confirmed ? std::vector<std::uint16_t>{CMDG_MULTICHAT_LEAVE}
                                       : std::vector<std::uint16_t>{});
      EXPECT_EQ(sent.cancelledFiles,
                confirmed ? std::vector<std::uint32_t>{90} : std::vector<std::uint32_t>{});
      if (!confirmed) {
        window->CloseChatWindow(true);
        Sent();
      }
    }
  }
}

TEST_F(ChatCloseTest, LeavingALoggedSessionNamesTheMeetingItEnds) {
  const QPointer<CChatDlg> window = Shown(OpenMulti({kBob, kCarol}));
  ASSERT_NE(window, nullptr);
  window->Conversation().SetMultiLogId(12);
  window->Calls().VoiceCall().StartVoiceSession(true);
  window->Calls().VoiceCall().OnMeetingCreated(kAlice, true, 0x7F000001, 5060);
  ASSERT_NE(window->Calls().VoiceCall().Panel(), nullptr);
  ASSERT_TRUE(window->Calls().VoiceCall().Panel()->fields.connected);
  Sent();
  TakeCalls();
  m_prompts.shown.clear();
  m_prompts.answers = {false};
  Click(window, kLeave);
  const QStringList hosted{QStringLiteral("退出会话将会解散语音会议。您确定要退出本次会话吗？")};
  EXPECT_EQ(m_prompts.shown, hosted);
  ASSERT_FALSE(Closed(window));
  EXPECT_TRUE(Sent().empty());
  // Confirmed: the user leaves and the meeting ends, with no second question.
  m_prompts.shown.clear();
  Click(window, kLeave);
  EXPECT_EQ(m_prompts.shown, hosted);
  EXPECT_TRUE(Closed(window));
  EXPECT_EQ(TakeRequests().others, std::vector<std::uint16_t>{CMDG_MULTICHAT_LEAVE});
  EXPECT_TRUE(TakeCalls().contains(QStringLiteral("end the call")));
}

TEST_F(ChatCloseTest, RefusingTheCallQuestionOfAnUnloggedSessionKeepsTheUserInIt) {
  const QPointer<CChatDlg> window = Shown(OpenMulti({kBob, kCarol}));
  ASSERT_NE(window, nullptr);
  window->Conversation().SetMultiLogId(-1);
  window->Calls().VoiceCall().StartVoiceSession(true);
  window->Calls().VoiceCall().OnMeetingCreated(kAlice, true, 0x7F000001, 5060);
  Sent();
  m_prompts.shown.clear();
  m_prompts.answers = {false};
  Click(window, kLeave);
  EXPECT_EQ(m_prompts.shown,
            QStringList{QStringLiteral("关闭窗口将会解散语音会议。是否关闭窗口？")});
  ASSERT_FALSE(Closed(window));
  EXPECT_TRUE(Sent().empty());
  // A later close by the window's own button does not leave the session behind the user's back.
  m_prompts.answers = {true};
  Click(window, kClose);
  EXPECT_TRUE(Closed(window));
  EXPECT_EQ(std::ranges::count(TakeRequests().others, CMDG_MULTICHAT_LEAVE), 0);
}

}  // namespace

TEST_F(ChatCloseTest, AClosedWindowLeavesItsSizeAndInputHeightToTheNextOne) {
  const QString setup = SessionPaths::UserFolder() + QStringLiteral("/setup.ini");
  UserSetup::Instance().SetFilePath(setup);
  const auto saved = [&](const QString& key) {
    return ProfileIni::GetInt(setup, QStringLiteral("chatdlg"), key, -1);
  };
  // A window never shown keeps nothing; with nothing kept the next one opens at its own size.
  const QPointer<CChatDlg> hidden = Open(kCarol, true);
  ASSERT_NE(hidden, nullptr);
  hidden->CloseChatWindow(true);
  EXPECT_EQ(saved(QStringLiteral("nSendHeight")), -1);

  const QPointer<CChatDlg> first = Shown(Open(kBob));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), QSize(639, 556));
  first->resize(700, 580);
  ProcessEvents();
  // The user drags the splitter above the input 60 pixels up.
  const QRect view = first->Frame().Placed().view;
  const QPoint grip(view.center().x(), view.bottom() + 2);
  MoveMouse(first, grip);
  PressMouse(first, grip);
  MoveMouse(first, grip - QPoint(0, 60));
  ReleaseMouse(first, grip - QPoint(0, 60));
  ProcessEvents();
  const int input = first->Frame().Placed().inputHeight;
  EXPECT_GT(input, ChatSizes::kInputHeight);
  Click(first, kClose);
  ASSERT_TRUE(Closed(first));
  EXPECT_EQ(saved(QStringLiteral("xlen")), 700);
  EXPECT_EQ(saved(QStringLiteral("ylen")), 580);
  EXPECT_EQ(saved(QStringLiteral("nSendHeight")), input);

  // The next window opens at that size with that input; a visitor's keeps its greater width.
  struct Case {
    std::int32_t peer;
    QSize size;
  };
  for (const Case& c : {Case{kCarol, QSize(700, 580)}, Case{kVisitor, QSize(739, 580)}}) {
    SCOPED_TRACE(c.peer);
    const QPointer<CChatDlg> next = Shown(Open(c.peer));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->size(), c.size);
    EXPECT_EQ(next->Frame().Placed().inputHeight, saved(QStringLiteral("nSendHeight")));
    next->CloseChatWindow(true);
  }
  UserSetup::Instance().SetFilePath({});
}

// Conversations opened one after another (the message box's "打开全部") cascade over the
// screen's available area instead of all standing on one spot.
TEST_F(ChatCloseTest, WindowsOpenedOneAfterAnotherCascade) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  std::vector<QPointer<CChatDlg>> windows;
  for (const std::int32_t peer : {kBob, kCarol, kDave, kErin}) {
    windows.emplace_back(Open(peer));  // shown as the program shows it
    ASSERT_NE(windows.back(), nullptr);
  }
  std::set<std::pair<int, int>> places;
  for (const QPointer<CChatDlg>& window : windows) {
    const QRect frame = window->geometry();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
    places.insert({frame.x(), frame.y()});
  }
  EXPECT_EQ(places.size(), windows.size()) << "each window has a place of its own";
  EXPECT_EQ(windows[0]->pos(), ChatWindowSizes::OpeningPlace(area, windows[0]->size(), {}));
  for (const QPointer<CChatDlg>& window : windows)
    window->CloseChatWindow(true);
}

TEST(ChatWindowSizes, OpeningPlacesCascadeWithinTheAvailableArea) {
  const QRect area(0, 30, 1920, 1050);  // a panel above
  const QSize size(639, 556);
  const QPoint centre(640, 277);
  struct Case {
    const char* name;
    QRect area;
    std::vector<QPoint> taken;
    QPoint expected;
  };
  const Case cases[] = {
      {"nothing open: centred", area, {}, centre},
      {"another place taken: still centred", area, {QPoint(10, 40)}, centre},
      {"the centre taken: one step on", area, {centre}, centre + QPoint(30, 30)},
      {"two taken: two steps on", area, {centre + QPoint(30, 30), centre}, centre + QPoint(60, 60)},
      {"the next step would reach past the area: its corner",
       QRect(0, 0, 700, 600),
       {QPoint(30, 22)},
       QPoint(0, 0)},
      {"the corner taken too: a step from it",
       QRect(0, 0, 700, 600),
       {QPoint(30, 22), QPoint(0, 0)},
       QPoint(30, 30)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChatWindowSizes::OpeningPlace(c.area, size, c.taken), c.expected) << c.name;
  }
}

TEST(ChatWindowSizes, TheOpeningSizeGrowsToTheSavedOneWithinTheScreen) {
  struct Case {
    ChatKind kind;
    std::optional<QSize> saved;
    QSize screen;
    QSize expected;
  };
  const Case cases[] = {
      {ChatKind::OneToOne, std::nullopt, {1920, 1080}, {639, 556}},
      {ChatKind::Visitor, std::nullopt, {1920, 1080}, {739, 556}},
      {ChatKind::OneToOne, QSize(900, 700), {1920, 1080}, {900, 700}},
      // Smaller than the kind's own size: the own size stays.
      {ChatKind::MultiPerson, QSize(500, 400), {1920, 1080}, {639, 556}},
      {ChatKind::Visitor, QSize(700, 600), {1920, 1080}, {739, 600}},
      // Larger than the screen: bounded by it, never below the own size.
      {ChatKind::PublicGroup, QSize(3000, 2000), {1280, 720}, {1280, 720}},
      {ChatKind::OneToOne, QSize(3000, 2000), {600, 500}, {639, 556}},
      {ChatKind::OneToOne, QSize(900, 700), {}, {900, 700}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChatWindowSizes::OpeningSize(c.kind, c.saved, c.screen), c.expected)
        << static_cast<int>(c.kind) << " " << c.screen.width();
  }
}
