// A conversation window of the in-process client (alice) against the stand-in service, bob as
// a raw session. Muting bob from his window's block-tips command goes to the service, whose
// answer and new list come back and, handed to the list's routine as the main window does,
// leave bob muted in the store and in the window; unmuting empties the list again. Leaving a
// conversation bob brought alice into tells the service that alice leaves, and bob hears it.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "AnsweringPrompts.h"
#include "ByteOrder.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatTipsRelay.h"
#include "ChatWindows.h"
#include "ChatWindowsForMainWindow.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactSettings.h"
#include "CopyFields.h"
#include "GeneratedSkin.h"
#include "MultiChatRecords.h"
#include "NoHintRoutines.h"
#include "PeopleDirectory.h"
#include "PendingNotices.h"
#include "QueuedRequests.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "UserFolderFixture.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
constexpr int kAnswerMs = 10000;

class ChatWindowExchange : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    NoHintList(0).clear();
    m_people.Add(kBob, QStringLiteral("bob"), 2);
  }
  void TearDown() override {
    NoHintList(0).clear();
    UserFolderFixture::TearDown();
  }

  GeneratedSkin m_skin;
  PeopleDirectory m_people{kAlice, QStringLiteral("alice")};
  AnsweringPrompts m_prompts;
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatWindowExchange, MutingBobFromHisWindowComesBackFromTheService) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  PendingNotices pending;
  ChatWindows open(
      pending, [] { return kAlice; }, [] { return std::int64_t{1700000000}; });
  ChatTipsRelay relay(open);
  open.OpenChatWindow(kBob, false);
  ASSERT_EQ(open.Entries().size(), 1u);
  CChatDlg* window = m_windows.Window(open.Entries().front().window);
  ASSERT_NE(window, nullptr);
  CExControl* button = window->Element(ChatElement::kBlockTips);
  ASSERT_NE(button, nullptr);

  struct Step {
    const char* question;
    bool muted;
    const char* tip;
  };
  const Step steps[] = {
      {"您是否确认屏蔽该联系人的消息提示？", true, "取消屏蔽"},
      {"您是否确认取消对该联系人的屏蔽？", false, "屏蔽此人"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.question);
    m_main->window().Clear();
    m_prompts.shown.clear();
    window->OnControlClick(ChatElement::kBlockTips);
    EXPECT_EQ(m_prompts.shown, QStringList{u"question: "_qs + QString::fromUtf8(step.question)});
    // The service accepts the change (result 0) and sends the whole list again.
    const auto answer =
        m_main->window().WaitFor(kMsgSyncResult, CMDG_NO_HINT_CHANGE_ANSWER, kAnswerMs);
    ASSERT_TRUE(answer);
    ASSERT_GE(answer->bytes.size(), 18u);
    EXPECT_EQ(CopyU16(PacketCopy{answer->bytes}, 16), 0);
    const auto list = m_main->window().WaitFor(kMsgSyncResult, CMDG_NO_HINT_LIST, kAnswerMs);
    ASSERT_TRUE(list);
    // What the user did here is forgotten: the store and the window follow the list alone.
    NoHintList(0).clear();
    OnMessageNoHintList(PacketCopy{list->bytes});
    EXPECT_EQ(NoHintList(0), step.muted ? std::vector<std::uint32_t>{kBob}
                                        : std::vector<std::uint32_t>{});
    EXPECT_EQ(IsMessageNoHint(0, kBob), step.muted);
    EXPECT_EQ(button->m_strTip, QString::fromUtf8(step.tip));
  }
}

TEST_F(ChatWindowExchange, LeavingBobsConversationTellsBob) {
  m_main->window().AcceptRecord(kMsgMultiChatJoined);
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());

  // Bob starts conversation 9 and brings alice in; her client hears of it.
  bob.Send(CMDG_MULTICHAT_INVITE, BigEndian({kBob, 9, 1, kBob, 1, kAlice}));
  const auto joined = m_main->window().WaitFor(kMsgMultiChatJoined, {}, kAnswerMs);
  ASSERT_TRUE(joined);
  const auto invitation = std::any_cast<MultiChatInviteRecord>(joined->payload);
  EXPECT_EQ(invitation.creatorId.trimmed().toInt(), kBob);
  EXPECT_EQ(invitation.chatId, 9u);

  ChatDlgSetup setup;
  setup.ownId = kAlice;
  setup.multiPerson = true;
  setup.creatorId = kBob;
  setup.chatId = 9;
  setup.members = {kBob, 9, kBob};
  CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
  ASSERT_NE(window, nullptr);
  QObject guard;
  bool gone = false;
  QObject::connect(window, &QObject::destroyed, &guard, [&] { gone = true; });
  window->OnControlClick(ChatElement::kLeave);

  // Bob's notice names the conversation and alice as the one who left.
  const auto left = bob.Receive(CMDG_MULTICHAT_LEAVE, kAnswerMs);
  ASSERT_TRUE(left);
  ASSERT_GE(left->BodySize(), 24u);
  EXPECT_EQ(LoadU32BE(left->Body() + 12), static_cast<std::uint32_t>(kBob));
  EXPECT_EQ(LoadU32BE(left->Body() + 16), 9u);
  EXPECT_EQ(LoadU32BE(left->Body() + 20), static_cast<std::uint32_t>(kAlice));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone);
}

}  // namespace
