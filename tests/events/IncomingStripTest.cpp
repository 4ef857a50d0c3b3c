// A message that arrives in a shown conversation window while the user has scrolled its history
// up shows in the window's new-message strip with its sender; the user's own message from his
// other terminal, and any message while the history is at its end, does not.

#include <gtest/gtest.h>

#include <QScrollBar>

#include "ChatDlg.h"
#include "ChatViewHost.h"
#include "ChatWindows.h"
#include "ChatWindowsForMainWindow.h"
#include "GeneratedSkin.h"
#include "IncomingMessages.h"
#include "MessageBoxCountsForChat.h"
#include "MessageBoxStore.h"
#include "ReceivedMessage.h"
#include "RecordingBoxHost.h"
#include "RecordingIncomingHost.h"
#include "RecordingSoundPlayer.h"
#include "RichContentTip.h"
#include "RichEditCtrlEx.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "UserSetup.h"

namespace {

constexpr std::int32_t kAlice = 1000;  // RecordingBoxHost's own id
constexpr std::int32_t kBob = 1002;

// Both ids are passed as decimal text, so 1002 becomes "1002". The caller owns the returned record
// and hands it on to the message handler.
std::unique_ptr<ReceivedMessage> Message(std::int32_t sender, std::int32_t receiver,
                                         const QString& text) {
  auto message = std::make_unique<ReceivedMessage>();
  message->kind = 1;
  message->chatType = 1;
  message->sender = QString::number(sender);
  message->receivers = QString::number(receiver);
  message->content = text;
  message->time = 1700000000;
  return message;
}

class IncomingStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    // The settings are one shared instance, so the whole object is copied before pop is changed,
    // and TearDown puts it back for the tests that follow.
    m_savedSetup = UserSetup::Instance();
    UserSetup::Instance().pop = 0;
  }
  void TearDown() override { UserSetup::Instance() = m_savedSetup; }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  UserSetup m_savedSetup;
  // Declaration order matters from here: the host takes the box's pending notices, the store takes
  // the box, and the message handler takes box, host and store, so each must be constructed after
  // what it refers to.
  RecordingBoxHost m_box;
  RecordingIncomingHost m_host{m_box.pending, kAlice};
  HostContactDirectory m_directory{m_host};
  CMessageBoxStore m_store{m_box};
  MessageBoxCountsForChat m_counts{m_store};
  CIncomingMessages m_messages{m_box, m_host, m_store};
  ChatWindowsForMainWindow m_chat;
  RecordingSoundPlayer m_sound;
};

TEST_F(IncomingStripTest, APeersMessageShowsInTheStripWhileTheHistoryIsScrolledUp) {
  ChatDlgSetup setup;
  setup.peerId = kBob;
  setup.ownId = kAlice;
  // The window is registered under the host before any message is delivered, so that a lookup by
  // peer id finds it.
  m_host.windows.Register(0, m_chat.CreateChatDlg(setup));
  const ChatWindowEntry* entry = m_host.windows.FindSingleChatWindow(kBob);
  ASSERT_NE(entry, nullptr);
  CChatDlg* window = m_chat.Window(entry->window);
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  CRichEditCtrlEx* view = window->History();
  // Forty lines are meant to overflow the view. Without a scroll range, 0 and maximum() would be
  // the same position and the steps could not differ.
  for (int i = 0; i < 40; ++i)
    window->ViewHost().AppendHistoryLine(QStringLiteral("line %1\r\n").arg(i), 0x0066FF, 180);
  ProcessEvents();
  ASSERT_NE(view->m_newMessageStrip, nullptr);
  CRichContentTip& strip = *view->m_newMessageStrip;

  struct Step {
    const char* what;
    bool scrolledUp;
    std::int32_t sender;
    bool shown;
  };
  // The steps share one window and one strip, with no reset between them. The step that shows the
  // strip therefore comes last, or its state could carry over into a step expecting false.
  const Step steps[] = {{"at the end", false, kBob, false},
                        {"the own other terminal", true, kAlice, false},
                        {"scrolled up", true, kBob, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(step.scrolledUp ? 0 : bar->maximum());
    // Both directions belong to the conversation with kBob: 1002 writes to 1000, or 1000 writes to
    // 1002 from elsewhere.
    const std::int32_t receiver = step.sender == kAlice ? kBob : kAlice;
    m_messages.OnIncomingMessage(Message(step.sender, receiver, QStringLiteral("在吗")));
    ProcessEvents();
    EXPECT_EQ(strip.m_bShown, step.shown);
    if (step.shown) {
      EXPECT_EQ(strip.m_nSenderId, kBob);
      // Still at 0, so the arriving message did not pull the reader down to the end.
      EXPECT_EQ(bar->value(), 0);
    }
  }
  SaveScreenshot(Grab(window), QStringLiteral("IncomingMessages-new-message-strip"));
}

}  // namespace
