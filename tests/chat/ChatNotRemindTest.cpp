// The message view's "不再提醒" links and new-message strip in a conversation window: a click
// on one link hides the peer's automatic replies from then on and greys every such link of the
// window, the view staying where it was; a message offered while the user has scrolled up
// shows in the strip, one offered at the end does not.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "ChatDlg.h"
#include "ChatViewHost.h"
#include "ChatWindowsForMainWindow.h"
#include "GeneratedSkin.h"
#include "HiddenAutoReplies.h"
#include "KnownPeople.h"
#include "RichContentTip.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "WcagContrast.h"

namespace {

const QString kStyle = QStringLiteral("0,0,0,0,200,0,宋体");

class ChatNotRemindTest : public ::testing::Test {
 protected:
  void TearDown() override { HiddenAutoReplies::Show(kBob); }

  CChatDlg* Open(std::int32_t peer) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = peer;
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    if (window) ShowActive(window);
    return window;
  }
  // The character formats of the "不再提醒" runs of the view, in order.
  static std::vector<QTextCharFormat> LinkFormats(CRichEditCtrlEx* view) {
    std::vector<QTextCharFormat> formats;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().text() == u"不再提醒") formats.push_back(it.fragment().charFormat());
      }
    }
    return formats;
  }
  // A real click on the middle of the view's last "不再提醒" link.
  static void ClickLastLink(CRichEditCtrlEx* view) {
    const QString text = view->toPlainText();
    QTextCursor at(view->document());
    at.setPosition(static_cast<int>(text.lastIndexOf(u"不再提醒")) + 2);
    const QPoint point = view->cursorRect(at).center();
    PressMouse(view->viewport(), point);
    ReleaseMouse(view->viewport(), point);
  }

  GeneratedSkin m_skin;
  KnownPeople m_people;
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatNotRemindTest, ALinkHidesThePeersRepliesAndGreysEveryLink) {
  HiddenAutoReplies::Show(kBob);
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  CRichEditCtrlEx* view = window->History();
  window->ViewHost().ShowNotRemindNotice(QStringLiteral("[自动回复]我在开会"), kStyle);
  for (int i = 0; i < 30; ++i)
    window->ViewHost().AppendHistoryLine(QStringLiteral("line %1\r\n").arg(i), 0x0066FF, 180);
  window->ViewHost().ShowNotRemindNotice(QStringLiteral("[自动回复]马上回来"), kStyle);
  ProcessEvents();
  ASSERT_EQ(LinkFormats(view).size(), 2u);
  for (const QTextCharFormat& format : LinkFormats(view))
    EXPECT_TRUE(format.isAnchor());
  const int kept = view->verticalScrollBar()->value();
  ASSERT_GT(kept, 0);

  ClickLastLink(view);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(HiddenAutoReplies::IsHidden(kBob));
  const std::vector<QTextCharFormat> after = LinkFormats(view);
  ASSERT_EQ(after.size(), 2u);
  for (const QTextCharFormat& format : after) {
    EXPECT_FALSE(format.isAnchor());
    EXPECT_FALSE(format.fontUnderline());
  }
  // The greyed link reads at 4.5:1 or more on the view.
  QTextCursor link(view->document());
  link.setPosition(static_cast<int>(view->toPlainText().lastIndexOf(u"不再提醒")));
  QRect area = view->cursorRect(link);
  link.setPosition(link.position() + 4);
  area = area.united(view->cursorRect(link));
  const TextColours grey = MeasureText(Grab(view->viewport()), area);
  EXPECT_NE(grey.ink, grey.paper);
  EXPECT_GE(grey.Contrast(), 4.5) << grey.ink.name().toStdString() << " on "
                                  << grey.paper.name().toStdString();
  EXPECT_EQ(view->verticalScrollBar()->value(), kept);
  EXPECT_FALSE(view->textCursor().hasSelection());
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-not-remind-clicked"));
}

TEST_F(ChatNotRemindTest, TheStripShowsAMessageOnlyWhileTheViewIsScrolledUp) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  CRichEditCtrlEx* view = window->History();
  for (int i = 0; i < 40; ++i)
    window->ViewHost().AppendHistoryLine(QStringLiteral("line %1\r\n").arg(i), 0x0066FF, 180);
  ProcessEvents();
  // At the end: the view follows, no strip.
  m_windows.ShowNewMessageTip(window->GetSafeHwnd(), kBob, QStringLiteral("at the end"));
  ASSERT_NE(view->m_newMessageStrip, nullptr);
  EXPECT_FALSE(view->m_newMessageStrip->m_bShown);
  // Scrolled up: the strip names bob and the message over the view's bottom.
  view->verticalScrollBar()->setValue(0);
  m_windows.ShowNewMessageTip(window->GetSafeHwnd(), kBob, QStringLiteral("你好"));
  ProcessEvents();
  CRichContentTip& strip = *view->m_newMessageStrip;
  EXPECT_TRUE(strip.m_bShown);
  EXPECT_TRUE(strip.isVisible());
  EXPECT_EQ(strip.m_nSenderId, kBob);
  EXPECT_EQ(strip.geometry().bottom(), view->geometry().bottom());
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-new-message-strip"));
  // Scrolling to the end hides it.
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  ReleaseMouse(view->viewport(), QPoint(5, 5));
  ProcessEvents();
  EXPECT_FALSE(strip.m_bShown);
}

}  // namespace
