// The mail notices: the unread count's caption (cut at 99, cleared by 0, kept by a negative
// count), the two forms of a new-mail event queued for the new-mail tip with the message sound
// only while both sound switches are on (and queued silently otherwise, also without a text),
// and a tip of the main window in the tray bubble.

#include <gtest/gtest.h>

#include <QStringList>

#include "ConnectionMessages.h"
#include "MailNotices.h"
#include "MainWindowMessages.h"
#include "RecordingSoundPlayer.h"
#include "RecordingTips.h"
#include "TipMessage.h"
#include "UserSetup.h"

namespace {

class MailNoticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = UserSetup::Instance();
    UserSetup::Instance().msgPath = QStringLiteral("/sound/msg.wav");
  }
  void TearDown() override { UserSetup::Instance() = m_saved; }

  UserSetup m_saved;
  RecordingSoundPlayer m_sounds;
  RecordingTips m_tips;
  MessageRoutes m_routes;
  QStringList m_captions;
  CMailNotices m_mail{[this](const QString& caption) { m_captions.append(caption); }, m_routes};
};

TEST_F(MailNoticesTest, TheUnreadCountSetsTheCaptionOfTheWebButton) {
  struct Case {
    std::int32_t count;
    QStringList captions;
  };
  const Case cases[] = {
      {98, {"98"}}, {1, {"1"}}, {99, {"99"}}, {100, {"99"}}, {0, {""}}, {-1, {}}, {-100, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.count);
    m_captions.clear();
    m_routes.Deliver(kMsgUnreadCount, static_cast<WPARAM>(static_cast<std::uint32_t>(test.count)),
                     0);
    EXPECT_EQ(m_captions, test.captions);
  }
}

TEST_F(MailNoticesTest, ANewMailEventIsQueuedAndSoundsOnlyWithBothSwitchesOn) {
  struct Case {
    UINT message;
    const char* text;  // null: posted without a text
    std::int32_t voiceOn, msgOpen;
    QString queued;
    bool sound;
  };
  const Case cases[] = {
      {kMsgNewMail, "收件箱 1", 1, 1, QStringLiteral("8 收件箱 1"), true},
      {kMsgNewMail2, "收件箱 2", 1, 1, QStringLiteral("9 收件箱 2"), true},
      {kMsgNewMail, "silent", 0, 1, QStringLiteral("8 silent"), false},
      {kMsgNewMail2, "no message sound", 1, 0, QStringLiteral("9 no message sound"), false},
      {kMsgNewMail, nullptr, 0, 1, QStringLiteral("8 "), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.queued.toStdString());
    UserSetup::Instance().voiceOn = test.voiceOn;
    UserSetup::Instance().msgOpen = test.msgOpen;
    m_tips.mailEvents.clear();
    m_sounds.played.clear();
    if (test.text) {
      PostedPayload payload(std::make_unique<QString>(QString::fromUtf8(test.text)));
      m_routes.Deliver(test.message, 0, reinterpret_cast<LPARAM>(&payload));
      EXPECT_FALSE(payload);  // the handler took its text
    } else {
      m_routes.Deliver(test.message, 0, 0);
    }
    EXPECT_EQ(m_tips.mailEvents, std::vector<QString>{test.queued});
    ASSERT_EQ(m_sounds.played.size(), test.sound ? 1u : 0u);
    if (test.sound) {
      EXPECT_EQ(m_sounds.played.front().path, QStringLiteral("/sound/msg.wav"));
    }
  }
}

TEST_F(MailNoticesTest, ATipOfTheMainWindowGoesToTheTrayBubble) {
  PostedPayload payload(
      std::make_unique<TipText>(TipText{QStringLiteral("提示"), QStringLiteral("文件夹过大")}));
  m_routes.Deliver(kMsgShowTip, 0, reinterpret_cast<LPARAM>(&payload));
  m_routes.Deliver(kMsgShowTip, 0, 0);
  EXPECT_EQ(m_tips.notices, std::vector<QString>{QStringLiteral("提示: 文件夹过大")});
}

}  // namespace
