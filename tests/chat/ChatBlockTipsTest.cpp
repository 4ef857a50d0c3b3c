// The block-tips command of a conversation window: the user confirms, the person or public
// group is muted or unmuted here and request 166 goes to the server; signed out the user is
// told to sign in first; and when the server's list names the conversation again, the main
// window's relay makes the open window show it as muted.

#include <gtest/gtest.h>

#include "AnsweringPrompts.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatTipsRelay.h"
#include "ChatWindows.h"
#include "ChatWindowsForMainWindow.h"
#include "ContactSettings.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "PendingNotices.h"
#include "QueuedRequests.h"
#include "SignedInAccount.h"

namespace {

class ChatBlockTipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SendQueue.Clear();
    NoHintList(0).clear();
    NoHintList(1).clear();
  }
  void TearDown() override {
    SendQueue.Clear();
    NoHintList(0).clear();
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  AnsweringPrompts m_prompts;
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatBlockTipsTest, TheCommandMutesAndUnmutesThePeerAfterAsking) {
  ChatDlgSetup setup;
  setup.peerId = kBob;
  setup.ownId = kAlice;
  CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
  ASSERT_NE(window, nullptr);
  CExControl* button = window->Element(ChatElement::kBlockTips);
  EXPECT_EQ(button->m_strTip, QStringLiteral("屏蔽此人"));
  struct Step {
    bool answer;
    const char* question;
    bool mutedAfter;
    const char* tip;
    int operation;  // -1: nothing sent
  };
  const Step steps[] = {
      {true, "您是否确认屏蔽该联系人的消息提示？", true, "取消屏蔽", 0},
      {false, "您是否确认取消对该联系人的屏蔽？", true, "取消屏蔽", -1},
      {true, "您是否确认取消对该联系人的屏蔽？", false, "屏蔽此人", 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.question);
    m_prompts.answers = {step.answer};
    window->OnControlClick(ChatElement::kBlockTips);
    EXPECT_EQ(m_prompts.shown, QStringList{u"question: "_qs + QString::fromUtf8(step.question)});
    m_prompts.shown.clear();
    EXPECT_EQ(IsMessageNoHint(0, kBob), step.mutedAfter);
    EXPECT_EQ(button->m_strTip, QString::fromUtf8(step.tip));
    const std::vector<PacketBytes> sent = TakeQueuedPackets();
    if (step.operation < 0) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    const JoinedParts request = JoinParts(sent);
    EXPECT_EQ(request.command, CMDG_NO_HINT_CHANGE);
    ASSERT_GE(request.data.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(request.data.begin() + 4, request.data.end()),
              BigEndian({static_cast<std::uint32_t>(step.operation), 1, kBob}));
  }

  // Signed out: only the notice.
  m_people.OwnRecord().m_nState = 0;
  window->OnControlClick(ChatElement::kBlockTips);
  EXPECT_EQ(m_prompts.shown, QStringList{QStringLiteral("notice: 请先登录再进行操作！")});
  EXPECT_FALSE(IsMessageNoHint(0, kBob));
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

TEST_F(ChatBlockTipsTest, TheServersListReachesTheOpenWindowThroughTheMainWindow) {
  PendingNotices pending;
  ChatWindows open(
      pending, [] { return kAlice; }, [] { return 1700000000; });
  ChatTipsRelay relay(open);
  open.OpenChatWindow(kBob, false);
  ASSERT_EQ(open.Entries().size(), 1u);
  CChatDlg* window = m_windows.Window(open.Entries().front().window);
  ASSERT_NE(window, nullptr);
  // What the list's handler does for each muted entry of the list.
  SetMessageNoHint(0, 0, kBob, 1700000000);
  ChatWindowCalls::Current().BlockChatTips(0, kBob);
  EXPECT_EQ(window->Element(ChatElement::kBlockTips)->m_strTip, QStringLiteral("取消屏蔽"));
  // Another person's entry leaves the window alone.
  NoHintList(0).clear();
  ChatWindowCalls::Current().BlockChatTips(0, kCarol);
  EXPECT_EQ(window->Element(ChatElement::kBlockTips)->m_strTip, QStringLiteral("取消屏蔽"));
}

}  // namespace
