// Shakes and automatic replies of a conversation window: one shake per partner every 10
// seconds, an offline partner told and not counted, a received shake shown (and the window
// jumping 14 steps back to where it stood when the user shows shakes), and the automatic reply
// marked as one in a one-to-one conversation only and never shown in the own view.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QEvent>

#include <set>

#include "ChatClock.h"
#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ChatViewHost.h"
#include "ChatWindowsForMainWindow.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "NoSharkDlg.h"
#include "QueuedRequests.h"
#include "RestrictionState.h"
#include "RichEditCtrlEx.h"
#include "SignInValues.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "StatementSupport.h"
#include "UserSetup.h"

namespace {

// The places a window was moved to.
class MoveRecorder : public QObject {
 public:
  explicit MoveRecorder(QWidget* window) : m_window(window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Move) places.push_back(m_window->pos());
    return false;
  }
  std::vector<QPoint> places;

 private:
  QWidget* m_window;
};

struct PointOrder {
  bool operator()(const QPoint& a, const QPoint& b) const {
    return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y());
  }
};

class ChatShakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    SendQueue.Clear();
    LoginResultCode.store(1);
    // Each test starts far from the shakes of the tests before it.
    static std::int64_t base = 2'000'000'000;
    base += 1000;
    m_now = base;
    ChatClock::Set([this] { return m_now; });
  }
  void TearDown() override {
    ChatClock::Set({});
    SendQueue.Clear();
    LoginResultCode.store(0);
    UserSetup::Instance().shake = 0;
  }

  CChatDlg* Open(std::int32_t peer) {
    ChatDlgSetup setup;
    setup.peerId = peer;
    setup.ownId = kAlice;
    return m_windows.Window(m_windows.CreateChatDlg(setup));
  }
  static std::vector<std::uint16_t> SentCommands() {
    std::vector<std::uint16_t> commands;
    for (const QueuedRequest& request : TakeQueuedRequests())
      commands.push_back(request.command);
    return commands;
  }
  static QString ViewText(CChatDlg* window) { return window->History()->toPlainText(); }

  std::int64_t m_now = 0;
  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatShakeTest, OneShakePerPartnerEveryTenSeconds) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  struct Step {
    int after;  // seconds after the test's start
    bool sent;
  };
  const Step steps[] = {{0, true}, {9, false}, {10, true}, {19, false}, {20, true}};
  const std::int64_t start = m_now;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.after);
    m_now = start + step.after;
    window->Composer().SendShake();
    const std::vector<std::uint16_t> sent = SentCommands();
    if (step.sent) {
      EXPECT_EQ(sent, std::vector<std::uint16_t>{CMDG_WINDOW_SHAKE});
      EXPECT_TRUE(ViewText(window).endsWith(QStringLiteral("您发送了一个窗口抖动")));
    } else {
      EXPECT_TRUE(sent.empty());
      ASSERT_NE(window->ViewHost().NoShakeTip(), nullptr);
      EXPECT_EQ(window->ViewHost().NoShakeTip()->TipText(),
                QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。"));
    }
  }
  EXPECT_EQ(SignedInAccount::QueryInt(
                MainDatabasePath(),
                QStringLiteral("SELECT count(*) FROM singlelog WHERE chat_type=2 AND recver=? AND "
                               "logtime>=?"),
                {kBob, start}),
            3);
}

TEST_F(ChatShakeTest, AnOfflinePartnerIsToldAndTheLimitStaysFree) {
  CChatDlg* window = Open(kErin);  // offline
  ASSERT_NE(window, nullptr);
  window->Composer().SendShake();
  EXPECT_TRUE(SentCommands().empty());
  EXPECT_TRUE(ViewText(window).endsWith(QStringLiteral("对方不在线，窗口抖动未发送。")));
  // Erin comes online a moment later: the shake goes at once.
  m_people.Person(kErin).m_nState = 2;
  m_now += 1;
  window->Composer().SendShake();
  EXPECT_EQ(SentCommands(), std::vector<std::uint16_t>{CMDG_WINDOW_SHAKE});
}

TEST_F(ChatShakeTest, AReceivedShakeIsShownAndTheWindowJumpsBackToWhereItStood) {
  struct Case {
    int setting;
    const char* text;
    bool animates;
  };
  const Case cases[] = {{1, "bob 给您发送了一个窗口抖动", true},
                        {0, "bob 给您发送了一个窗口抖动，已为您屏蔽", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    UserSetup::Instance().shake = c.setting;
    CChatDlg* window = Open(kBob);
    ASSERT_NE(window, nullptr);
    window->move(300, 200);
    const QPoint origin = window->pos();
    ChatDlgCalls::Current().OnShakeReceived(window->GetSafeHwnd());
    EXPECT_TRUE(ViewText(window).endsWith(QString::fromUtf8(c.text)));
    EXPECT_EQ(SignedInAccount::QueryText(
                  MainDatabasePath(),
                  QStringLiteral("SELECT content FROM singlelog WHERE chat_type=2 AND logtime=?"),
                  {m_now}),
              QString::fromUtf8(c.text));
    EXPECT_EQ(window->Composer().Shaking(), c.animates);
    if (!c.animates) {
      window->CloseChatWindow(true);
      ++m_now;
      continue;
    }
    MoveRecorder moves(window);
    ASSERT_TRUE(WaitUntil([&] { return !window->Composer().Shaking(); }));
    // Fourteen moves: six places besides its own, twice, each round back where it stood.
    EXPECT_EQ(moves.places.size(), 14u);
    const std::set<QPoint, PointOrder> distinct(moves.places.begin(), moves.places.end());
    EXPECT_EQ(distinct.size(), 7u);
    EXPECT_EQ(window->pos(), origin);
    window->CloseChatWindow(true);
    ++m_now;
  }
}

TEST_F(ChatShakeTest, TheAutomaticReplyIsMarkedOnlyInAOneToOneConversation) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  ChatDlgCalls::Current().SendAutoReply(window->GetSafeHwnd(), QStringLiteral("I'm away"));
  JoinedParts reply = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(reply.command, CMDG_CHAT);
  // Kind 1 to bob: the font record starts after {kind, sender, 1, bob, reserved, 80}.
  ASSERT_GT(reply.data.size(), 24u + 80u + 4u);
  EXPECT_EQ(reply.data[24], 1);
  const std::uint32_t length = LoadU32BE(reply.data.data() + 104);
  EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(reply.data.data() + 108), length),
            QStringLiteral("[自动回复]I'm away"));
  EXPECT_FALSE(ViewText(window).contains(QStringLiteral("自动回复")));
  EXPECT_EQ(SignedInAccount::QueryText(
                MainDatabasePath(), QStringLiteral("SELECT content FROM singlelog WHERE sender=?"),
                {kAlice}),
            QStringLiteral("[自动回复]I'm away"));

  ChatDlgSetup setup;
  setup.ownId = kAlice;
  setup.multiPerson = true;
  setup.creatorId = kAlice;
  setup.chatId = 77;
  setup.members = {kAlice, 77, kBob};
  CChatDlg* multi = m_windows.Window(m_windows.CreateChatDlg(setup));
  ASSERT_NE(multi, nullptr);
  multi->Composer().SendAutoReply(QStringLiteral("away"));
  reply = JoinParts(TakeQueuedPackets());
  // Kind 2 to {creator, chat, bob}: the record starts after three receivers.
  ASSERT_GT(reply.data.size(), 32u);
  EXPECT_EQ(LoadU32BE(reply.data.data()), 2u);
  EXPECT_EQ(reply.data[32], 0);
}

}  // namespace
