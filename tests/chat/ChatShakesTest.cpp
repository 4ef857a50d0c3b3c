// The shakes alone, over a plain window: a shake received is told in the view once the window
// was shown, else kept for it, and only a shown window whose user shows shakes jumps; a send
// the service bars goes no further.

#include <gtest/gtest.h>

#include <QWidget>

#include "ChatConversation.h"
#include "ChatShakes.h"
#include "KnownPeople.h"
#include "SignedInAccount.h"
#include "TestSupport.h"
#include "UserSetup.h"

namespace {

class ChatShakesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    m_keptSetup = UserSetup::Instance();
    m_chat.SetPeer(kBob);
    m_window.resize(300, 200);
    m_window.show();
  }
  void TearDown() override { UserSetup::Instance() = m_keptSetup; }

  SignedInAccount m_account;
  KnownPeople m_people;
  UserSetup m_keptSetup;
  QWidget m_window;
  ChatConversation m_chat{ChatKind::OneToOne, kAlice};
  QStringList m_lines;
  QStringList m_kept;
  int m_toEnd = 0;
  bool m_barred = false;
  ChatShakes m_shakes{
      m_window, m_chat,
      ChatShakes::WindowCalls{
          [this](const QString& text) { m_lines << text; },
          [this](const QString& line) { m_lines << line; },
          [this](const QString& text) { m_lines << text; }, [this] { return m_barred; }, [] {},
          [this](const PendingChatItem& item) { m_kept << item.text; }, [this] { ++m_toEnd; }}};
};

TEST_F(ChatShakesTest, AReceivedShakeIsToldOrKeptAndJumpsOnlyAShownWindow) {
  struct Case {
    const char* what;
    bool created;
    int shown;  // the user's setting: 1 shows shakes
    bool jumps;
    QString text;
  };
  const Case cases[] = {
      {"shown window, shakes shown", true, 1, true, QStringLiteral("bob 给您发送了一个窗口抖动")},
      {"shown window, shakes hidden", true, 0, false,
       QStringLiteral("bob 给您发送了一个窗口抖动，已为您屏蔽")},
      {"never shown", false, 1, false, QStringLiteral("bob 给您发送了一个窗口抖动")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_lines.clear();
    m_kept.clear();
    m_toEnd = 0;
    ASSERT_TRUE(WaitUntil([&] { return !m_shakes.Shaking(); }, 10000));
    m_chat.State().created = c.created;
    UserSetup::Instance().shake = c.shown;
    m_shakes.OnShakeReceived();
    const QStringList& told = c.created ? m_lines : m_kept;
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(c.text));
    EXPECT_TRUE((c.created ? m_kept : m_lines).isEmpty());
    EXPECT_EQ(m_shakes.Shaking(), c.jumps);
    EXPECT_EQ(m_toEnd, c.jumps ? 1 : 0);
  }
}

TEST_F(ChatShakesTest, ABarredSendGoesNoFurther) {
  m_chat.State().created = true;
  m_barred = true;
  m_shakes.SendShake();
  EXPECT_TRUE(m_lines.isEmpty());
  EXPECT_FALSE(m_shakes.Shaking());
}

}  // namespace
