// The tips as the program registers them: an OA message is always logged and shown only when
// it was not read elsewhere; a system message read elsewhere is logged and never shown; the
// offer pop-up shows a file offer and an invitation, and hides only for the key and kinds the
// caller names; the timed tip and the notice bubble open at the corner.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "AppTipDlg.h"
#include "BubbleTipDlg.h"
#include "GeneratedSkin.h"
#include "PopupTestSupport.h"
#include "SkinTestSupport.h"
#include "StatementFixture.h"
#include "TipsForMainWindow.h"

namespace {

template <typename Window>
std::vector<Window*> OpenWindows() {
  std::vector<Window*> open;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = dynamic_cast<Window*>(widget)) open.push_back(window);
  return open;
}

class TipsForMainWindowTest : public StatementFixture {
 protected:
  void TearDown() override {
    for (CBubbleTipDlg* bubble : OpenWindows<CBubbleTipDlg>())
      delete bubble;
    for (CAppTipDlg* tip : OpenWindows<CAppTipDlg>())
      delete tip;
    SendQueue.Clear();
    StatementFixture::TearDown();
  }

  GeneratedSkin m_skin;
  StampModel m_stamps;
  TipsForMainWindow m_tips;
};

BubbleMessage Message(BubbleMessage::Kind kind, bool read) {
  BubbleMessage message;
  message.kind = kind;
  message.title = kind == BubbleMessage::Kind::Oa ? QStringLiteral("来自OA系统消息")
                                                  : QStringLiteral("系统消息");
  message.subject = QStringLiteral("通知");
  message.text = QStringLiteral("<p>正文</p>");
  message.time = 1700000000;
  message.oaName = QStringLiteral("流程");
  message.alreadyRead = read;
  return message;
}

TEST_F(TipsForMainWindowTest, TheProgramsTipsAreRegistered) {
  EXPECT_EQ(&TipsCalls::Current(), &m_tips);
}

TEST_F(TipsForMainWindowTest, MessagesReadElsewhereAreLoggedWithoutABubble) {
  m_tips.ShowMessageBubble(Message(BubbleMessage::Kind::Oa, true));
  EXPECT_EQ(QueryInt("SELECT count(*) FROM oa_message"), 1);
  EXPECT_TRUE(OpenWindows<CBubbleTipDlg>().empty());

  m_tips.ShowMessageBubble(Message(BubbleMessage::Kind::System, true));
  ASSERT_TRUE(WaitUntil([&] { return m_tips.WaitingBubbles() == 0; }));
  ASSERT_EQ(OpenWindows<CBubbleTipDlg>().size(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return OpenWindows<CBubbleTipDlg>().empty(); }));
  EXPECT_EQ(QueryInt("SELECT count(*) FROM systemlog"), 1);

  // Not read elsewhere: logged (OA at once) and shown.
  m_tips.ShowMessageBubble(Message(BubbleMessage::Kind::Oa, false));
  EXPECT_EQ(QueryInt("SELECT count(*) FROM oa_message"), 2);
  ASSERT_TRUE(WaitUntil([&] { return m_tips.WaitingBubbles() == 0; }));
  ASSERT_EQ(OpenWindows<CBubbleTipDlg>().size(), 1u);
  CBubbleTipDlg* bubble = OpenWindows<CBubbleTipDlg>().front();
  EXPECT_EQ(bubble->Mode(), CBubbleTipDlg::kOaMessage);
  EXPECT_TRUE(WaitUntil([&] { return bubble->isVisible(); }));
}

// A burst of system messages: their bubbles are made one a turn of the event loop, after the
// burst, and every message is logged.
TEST_F(TipsForMainWindowTest, ABurstOfSystemMessagesIsQueuedAndAllLogged) {
  for (int i = 0; i < 100; ++i) {
    BubbleMessage message = Message(BubbleMessage::Kind::System, false);
    message.subject = QStringLiteral("通知 %1").arg(i);
    m_tips.ShowMessageBubble(message);
  }
  EXPECT_EQ(m_tips.WaitingBubbles(), 100u);
  EXPECT_TRUE(OpenWindows<CBubbleTipDlg>().empty());
  ASSERT_TRUE(WaitUntil([&] { return QueryInt("SELECT count(*) FROM systemlog") == 100; }, 20000));
  EXPECT_EQ(OpenWindows<CBubbleTipDlg>().size(), 100u);
  EXPECT_EQ(QueryInt("SELECT count(DISTINCT subject) FROM systemlog"), 100);
}

TEST_F(TipsForMainWindowTest, TheOfferPopupHidesOnlyForItsKeyAndKinds) {
  CRcvFileTipDlg& tip = m_tips.OfferTip();
  FileTipOffer offer;
  offer.path = QStringLiteral("/tmp/报告.pdf");
  offer.senderId = 1002;
  m_tips.ShowFileOffer(QStringLiteral("k1"), {}, offer);
  ASSERT_TRUE(tip.isVisible());
  EXPECT_EQ(tip.Offer().kind, 0);
  EXPECT_EQ(tip.Offer().senderText, QStringLiteral("1002"));  // an unknown sender by id
  // A file offer is no invitation.
  m_tips.HideInvitation(QString(), {1, 2});
  EXPECT_TRUE(tip.isVisible());

  m_tips.ShowInvitation(5, 1002, QStringLiteral("k2"), 9, 1700000000);
  EXPECT_EQ(tip.Offer().kind, 5);
  EXPECT_EQ(tip.Offer().callStamp, 9u);
  struct Case {
    const char* what;
    QString key;
    std::vector<int> kinds;
    bool hidden;
  };
  const Case cases[] = {{"another conversation", "k1", {5, 6}, false},
                        {"other kinds", "k2", {1}, false},
                        {"its key and kind", "k2", {5, 6}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_tips.HideInvitation(c.key, c.kinds);
    EXPECT_EQ(!tip.isVisible(), c.hidden);
  }
  m_tips.ShowInvitation(1, 1002, QStringLiteral("k3"), 0, 1700000000);
  m_tips.HideInvitation(QString(), {1});  // any key
  EXPECT_FALSE(tip.isVisible());
}

TEST_F(TipsForMainWindowTest, TheTimedTipAndTheNoticeOpenAtTheCorner) {
  m_tips.ShowAppTip(CAppTipDlg::kBulletin, QStringLiteral("您的公告板上有新内容。"));
  ASSERT_EQ(OpenWindows<CAppTipDlg>().size(), 1u);
  EXPECT_TRUE(OpenWindows<CAppTipDlg>().front()->isVisible());
  m_tips.ShowNoticeBubble(QStringLiteral("提示"), QStringLiteral("磁盘空间不足，数据库打开失败！"));
  ASSERT_EQ(OpenWindows<CBubbleTipDlg>().size(), 1u);
  CBubbleTipDlg* notice = OpenWindows<CBubbleTipDlg>().front();
  EXPECT_EQ(notice->Mode(), CBubbleTipDlg::kNotice);
  EXPECT_EQ(notice->Title(), QStringLiteral("提示"));
  EXPECT_TRUE(WaitUntil([&] { return notice->isVisible(); }));
}

}  // namespace
