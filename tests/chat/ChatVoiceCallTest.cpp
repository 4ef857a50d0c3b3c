// The voice call of a conversation window alone over a plain window: the panel it makes and
// shows as the voice page, what closing the page asks for each call or meeting, and how the
// panel and its page go.

#include <gtest/gtest.h>

#include <QPointer>

#include "ChatVoiceCall.h"
#include "FakeCallPanels.h"

namespace {

class ChatVoiceCallTest : public ::testing::Test {
 protected:
  VoicePanel::Fields OneToOne() const {
    VoicePanel::Fields fields;
    fields.ownId = 7;
    fields.peerId = 9;
    fields.initiator = true;
    fields.callStamp = 0x1122334455667788ULL;
    return fields;
  }

  FakeCallPanels m_panels;
  QWidget m_window;
  int m_pageClosed = 0;
  ChatVoiceCall m_call{m_window, [this] { ++m_pageClosed; }};
};

TEST_F(ChatVoiceCallTest, OpenMakesOnePanelWithTheFieldsAsTheWindowsPage) {
  ASSERT_TRUE(m_call.Open(OneToOne(), CallPanelHost{}));
  VoicePanel* panel = m_call.Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->fields.peerId, 9);
  EXPECT_EQ(panel->fields.callStamp, 0x1122334455667788ULL);
  EXPECT_EQ(m_call.Page(), panel->Widget());
  EXPECT_EQ(m_call.Page()->parentWidget(), &m_window);
  EXPECT_EQ(m_panels.calls, QStringList{QStringLiteral("start the request of the user")});
  // A second call while one runs makes nothing and sends nothing.
  EXPECT_FALSE(m_call.Open(OneToOne(), CallPanelHost{}));
  EXPECT_EQ(m_call.Panel(), panel);
  EXPECT_EQ(m_panels.openVoicePanels, 1);
  EXPECT_EQ(m_panels.calls.size(), 1);
}

TEST_F(ChatVoiceCallTest, ClosingAsksByWhatRuns) {
  using Question = VoicePageHooks::Question;
  struct Case {
    bool multi, connected, initiator;
    Question question;
  };
  const Case cases[] = {
      {false, false, true, Question::Call},         {false, true, false, Question::Call},
      {true, false, true, Question::None},          {true, true, true, Question::HostedMeeting},
      {true, true, false, Question::JoinedMeeting},
  };
  EXPECT_EQ(m_call.Question(), Question::None);
  for (const Case& c : cases) {
    VoicePanel::Fields fields = OneToOne();
    fields.multi = c.multi;
    fields.initiator = c.initiator;
    ASSERT_TRUE(m_call.Open(fields, CallPanelHost{}));
    // The answers that come later change what closing ends.
    m_call.Panel()->fields.connected = c.connected;
    EXPECT_EQ(m_call.Question(), c.question) << c.multi << " " << c.connected << " " << c.initiator;
    ASSERT_TRUE(m_call.Close());
  }
}

TEST_F(ChatVoiceCallTest, CloseHangsUpAndTheEndsRunNoMore) {
  ASSERT_TRUE(m_call.Open(OneToOne(), CallPanelHost{}));
  const QPointer<QWidget> page = m_call.Page();
  m_call.EndOnClose();
  m_call.ClosePage();
  EXPECT_EQ(m_pageClosed, 1);
  m_panels.calls.clear();
  ASSERT_TRUE(m_call.Close());
  EXPECT_EQ(m_panels.calls,
            (QStringList{QStringLiteral("hang up"), QStringLiteral("destroy the voice panel")}));
  EXPECT_TRUE(page.isNull());
  EXPECT_EQ(m_call.Panel(), nullptr);
  EXPECT_EQ(m_call.Page(), nullptr);
  EXPECT_EQ(m_call.Question(), VoicePageHooks::Question::None);
  // Nothing is left to end, close or hang up.
  m_panels.calls.clear();
  m_call.EndOnClose();
  m_call.ClosePage();
  EXPECT_FALSE(m_call.Close());
  EXPECT_TRUE(m_panels.calls.isEmpty());
  EXPECT_EQ(m_pageClosed, 1);
}

TEST_F(ChatVoiceCallTest, AnAttachedPageGoneWithItsOwnerIsNoPageAnyMore) {
  auto* page = new QWidget(&m_window);
  VoicePageHooks hooks;
  hooks.question = [] { return VoicePageHooks::Question::JoinedMeeting; };
  // The page's own close detaches it from within its hook.
  hooks.closePanel = [&] { m_call.Detach(); };
  m_call.Attach(page, std::move(hooks));
  EXPECT_EQ(m_call.Page(), page);
  EXPECT_EQ(m_call.Question(), VoicePageHooks::Question::JoinedMeeting);
  m_call.ClosePage();
  EXPECT_EQ(m_call.Page(), nullptr);
  EXPECT_EQ(m_call.Question(), VoicePageHooks::Question::None);
  m_call.Attach(page, {});
  delete page;
  EXPECT_EQ(m_call.Page(), nullptr);
  // No panel of its own: closing hangs nothing up.
  EXPECT_FALSE(m_call.Close());
  EXPECT_TRUE(m_panels.calls.isEmpty());
}

// A factory that makes no voice panel.
class NoVoicePanels final : public CallPanelFactory {
 public:
  NoVoicePanels() { CallPanelFactory::Register(this); }
  ~NoVoicePanels() override { CallPanelFactory::Register(nullptr); }
  std::unique_ptr<VoicePanel> CreateVoicePanel(QWidget*, CallPanelHost) override { return nullptr; }
};

TEST(ChatVoiceCallWithoutPanels, OpenFailsAndShowsNoPage) {
  NoVoicePanels factory;
  QWidget window;
  ChatVoiceCall call(window, [] {});
  EXPECT_FALSE(call.Open(VoicePanel::Fields{}, CallPanelHost{}));
  EXPECT_EQ(call.Panel(), nullptr);
  EXPECT_EQ(call.Page(), nullptr);
  EXPECT_EQ(call.Question(), VoicePageHooks::Question::None);
  EXPECT_FALSE(call.Close());
}

}  // namespace
