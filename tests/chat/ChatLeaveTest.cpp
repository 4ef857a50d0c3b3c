// Leaving a multi-person session from its window: the server is told that the user alone
// leaves (request 23 with the user's id), whether or not the session is kept in the log, and
// the window closes; a session in the log asks first; signed out, the window only says so;
// a one-to-one window's leave command just closes it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextDocument>

#include <deque>

#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatWindowsForMainWindow.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "QueuedRequests.h"
#include "RecordingPrompts.h"
#include "RichEditCtrlEx.h"

namespace {

// Runs the leave command on real chat windows and checks what it leaves behind: the requests
// waiting in the shared SendQueue, the questions recorded by m_prompts, and the window's own
// closing state. Each test builds a window from a ChatDlgSetup, leaves by the kLeave click or by
// LeaveSession, then takes the queue. The queue outlives a single test, so it is emptied on both
// sides of each one. Closes must come last, because the window may be gone after it.
class ChatLeaveTest : public ::testing::Test {
 protected:
  void SetUp() override { SendQueue.Clear(); }
  void TearDown() override { SendQueue.Clear(); }

  // A multiLogId of -1 stands for a session without a log row; another value, such as 12, makes
  // leaving ask first.
  CChatDlg* OpenSession(std::int32_t multiLogId) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.multiPerson = true;
    setup.creatorId = kBob;
    setup.chatId = 9;
    // The list starts with the creator and the chat id; the participants follow, here bob and
    // carol.
    setup.members = {kBob, 9, kBob, kCarol};
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    if (window) window->Conversation().SetMultiLogId(multiLogId);
    return window;
  }

  // Whether the window went (its deletion delivered).
  static bool Closes(CChatDlg* window) {
    // The guard ends the connection on return, so a window that survives cannot later write to the
    // dead local flag.
    QObject guard;
    bool gone = false;
    QObject::connect(window, &QObject::destroyed, &guard, [&] { gone = true; });
    // No event loop runs here, so a posted deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gone;
  }

  GeneratedSkin m_skin;
  KnownPeople m_people;
  RecordingPrompts m_prompts{true};
  // Declared last and so destroyed first, while the skin, people and prompts its windows use still
  // exist.
  ChatWindowsForMainWindow m_windows;
};

const std::vector<std::uint8_t> kAliceLeaves = BigEndian({kBob, 9, 1, kAlice});

TEST_F(ChatLeaveTest, TheUserAloneLeavesWhetherOrNotTheSessionIsInTheLog) {
  struct Case {
    const char* what;
    std::int32_t multiLogId;
    QStringList asked;
  };
  const Case cases[] = {
      {"not in the log", -1, {}},
      {"in the log", 12, {QStringLiteral("您确定要退出本次会话吗？")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_prompts.shown.clear();
    CChatDlg* window = OpenSession(c.multiLogId);
    ASSERT_NE(window, nullptr);
    window->OnControlClick(ChatElement::kLeave);
    EXPECT_EQ(m_prompts.shown, c.asked);
    // Taking the requests also empties the queue, which is why each case can expect exactly one.
    const std::vector<QueuedRequest> sent = TakeQueuedRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, CMDG_MULTICHAT_LEAVE);
    EXPECT_TRUE(window->IsClosing());
    EXPECT_FALSE(window->Conversation().State().askOnTransfers);
    EXPECT_TRUE(Closes(window));
  }
}

TEST_F(ChatLeaveTest, TheRequestNamesTheSessionAndTheUser) {
  CChatDlg* window = OpenSession(-1);
  ASSERT_NE(window, nullptr);
  window->LeaveSession();
  const JoinedParts request = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(request.command, CMDG_MULTICHAT_LEAVE);
  EXPECT_EQ(request.data, kAliceLeaves);
}

TEST_F(ChatLeaveTest, RefusingOrBeingSignedOutKeepsTheWindowAndSendsNothing) {
  CChatDlg* window = OpenSession(12);
  ASSERT_NE(window, nullptr);
  m_prompts.answer = false;
  window->LeaveSession();
  EXPECT_FALSE(window->IsClosing());
  m_prompts.answer = true;
  m_people.OwnRecord().m_nState = 0;
  window->LeaveSession();
  EXPECT_FALSE(window->IsClosing());
  // Covers both attempts: the refused one and the signed-out one.
  EXPECT_TRUE(TakeQueuedPackets().empty());
  // The whole text is compared, so the refused attempt must not have added a line either.
  EXPECT_EQ(window->History()->document()->toPlainText(), QStringLiteral("您还未登录！"));
}

TEST_F(ChatLeaveTest, AOneToOneWindowJustCloses) {
  ChatDlgSetup setup;
  setup.ownId = kAlice;
  setup.peerId = kBob;
  CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
  ASSERT_NE(window, nullptr);
  window->LeaveSession();
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_TRUE(Closes(window));
}

}  // namespace
