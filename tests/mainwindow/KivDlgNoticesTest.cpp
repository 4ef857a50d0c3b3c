// The main window's notices of sign-ins and its conversation windows: a phone's sign-in shows
// the last-login notice in its second mode, the manager of sign-ins exists once, and a muted
// conversation's open window is told.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ChatWindowCalls.h"
#include "ConnectionMessages.h"
#include "FakeChatDlgs.h"
#include "GeneratedSkin.h"
#include "KivDlg.h"
#include "KnownContacts.h"
#include "LastLoginDlg.h"
#include "MainWindowDesktop.h"
#include "MainWindowStandIns.h"
#include "OwnPresence.h"
#include "SignInValues.h"
#include "SkinTestSupport.h"
#include "TerminalRecords.h"
#include "TestSupport.h"

namespace {

// Drives a main window by posted terminal events and by direct calls, and checks the last-login
// notice, the login manager and the chat window that answer. The facts of the last sign-in are
// kept in SignInValues, outside the window, so the fixture saves them when it is built and puts
// them back when it is destroyed. The order of calls matters for the notice: a terminal event acts
// only on a notice that already exists, while ShowLastLoginNotice makes one itself when there was
// a sign-in to show.
class KivDlgNoticesTest : public ::testing::Test {
 protected:
  KivDlgNoticesTest() : m_previousFacts(SignInValues::LastLoginInfo()) {}
  ~KivDlgNoticesTest() override { SignInValues::SetLastLoginInfo(m_previousFacts); }

  void PostTerminalEvent(std::uint32_t state, std::uint32_t flag) {
    TerminalNotice notice;
    notice.state = state;
    notice.kind = 2;
    notice.flag = flag;
    PostMessage(m_window.GetSafeHwnd(), kMsgTerminalEvent, 0,
                std::make_unique<TerminalNotice>(notice));
    // The event has been handled when this returns. A failed ASSERT leaves only this helper, not
    // the test that called it.
    ASSERT_TRUE(DrainPostedMessages());
  }

  GeneratedSkin m_skin;
  MainWindowStandIns m_standIns;
  CKivDlg m_window;

 private:
  LastLoginRecord m_previousFacts;
};

TEST_F(KivDlgNoticesTest, APhoneSignInShowsTheNoticeUnlessQuiet) {
  // Before the notice exists a terminal event changes nothing.
  PostTerminalEvent(2, 0);
  EXPECT_EQ(m_window.Logins().LastLoginNotice(), nullptr);

  m_window.Logins().CreateLastLoginNotice();
  CLastLoginDlg* notice = m_window.Logins().LastLoginNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->isVisible());

  PostTerminalEvent(2, 1);  // quiet: not even the texts change
  EXPECT_TRUE(notice->Notice().terminalTitle.isEmpty());
  PostTerminalEvent(0, 0);
  // The drain only ensures that the message was handled, so visibility is waited for. State 0 with
  // flag 0 is the case that shows the notice, with the title checked below.
  ASSERT_TRUE(WaitUntil([&] { return notice->isVisible(); }));
  EXPECT_EQ(notice->Notice().CurrentMode(), LastLoginNotice::kTerminal);
  EXPECT_EQ(notice->ElementAt(CLastLoginDlg::kTerminalTitle).GetText(),
            QStringLiteral("其它终端下线"));
}

TEST_F(KivDlgNoticesTest, TheLastSignInIsShownOnlyWhenThereWasOne) {
  // A default record counts as no earlier sign-in: the call returns false and makes no window.
  LastLoginRecord never;
  SignInValues::SetLastLoginInfo(never);
  EXPECT_FALSE(m_window.Logins().ShowLastLoginNotice());
  EXPECT_EQ(m_window.Logins().LastLoginNotice(), nullptr);

  LastLoginRecord before;
  before.address = 0x0A000001;
  before.currentAddress = 0x0A000001;
  SignInValues::SetLastLoginInfo(before);
  m_window.OwnRecord().m_nAvatar = 3;
  m_window.OwnRecord().m_nState = 2;
  // The avatar and state set above take effect in the picture only through this update, so it
  // comes before the picture is read for the later comparison.
  ASSERT_TRUE(m_window.Desktop().OwnPresence().UpdateOwnAvatar());
  const QImage own = m_window.Desktop().OwnPresence().Avatar();
  ASSERT_FALSE(own.isNull());
  EXPECT_TRUE(m_window.Logins().ShowLastLoginNotice());
  CLastLoginDlg* notice = m_window.Logins().LastLoginNotice();
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return notice->isVisible(); }));
  EXPECT_EQ(notice->Notice().CurrentMode(), LastLoginNotice::kLastLogin);
  // The notice shows the own picture in its ring: the ring's middle is the picture's middle.
  const QImage shot = notice->grab().toImage();
  // ClientRect is in window units and the grabbed image in device pixels: at a ratio of 2, a
  // centre of (30, 40) is read at pixel (60, 80).
  const QColor shown = shot.pixelColor(
      notice->ElementAt(CLastLoginDlg::kAvatar).ClientRect().center() * shot.devicePixelRatio());
  const QColor middle = own.pixelColor(own.width() / 2, own.height() / 2);
  // The differences of the three channels are added, so a shift of 8 in each one, 24 in all, still
  // passes.
  EXPECT_LE(std::abs(shown.red() - middle.red()) + std::abs(shown.green() - middle.green()) +
                std::abs(shown.blue() - middle.blue()),
            24)
      << shown.name().toStdString() << " " << middle.name().toStdString();
  SaveScreenshot(shot, QStringLiteral("last-login-notice-own-picture"));
}

TEST_F(KivDlgNoticesTest, TheLoginManagerExistsOnce) {
  m_window.Logins().OpenLoginManager();
  CLoginManageDlg* first = m_window.Logins().LoginManager();
  ASSERT_NE(first, nullptr);
  // Minimised so that the second request has something to undo: it must restore this same window,
  // not make another.
  first->showMinimized();
  m_window.Logins().OpenLoginManager();
  EXPECT_EQ(m_window.Logins().LoginManager(), first);
  EXPECT_FALSE(first->isMinimized());

  first->close();  // the system close
  // The manager is forgotten as soon as it is closed, so the old pointer must not be used from
  // here on.
  EXPECT_EQ(m_window.Logins().LoginManager(), nullptr);
  m_window.Logins().OpenLoginManager();
  EXPECT_NE(m_window.Logins().LoginManager(), nullptr);
}

TEST_F(KivDlgNoticesTest, MutingAConversationReachesItsOpenWindow) {
  KnownContacts contacts;
  contacts.Add(7);
  FakeChatDlgs chat;
  m_window.OpenChatWindows().OpenChatWindow(7, false);
  // Drops the calls made by opening the window, leaving only those of the muting.
  chat.calls.clear();
  ChatWindowCalls::Current().BlockChatTips(0, 7);
  ChatWindowCalls::Current().BlockChatTips(0, 8);  // no window
  ChatWindowCalls::Current().BlockChatTips(1, 7);  // a group with the same number: none
  EXPECT_EQ(chat.calls, QStringList{QStringLiteral("block 1")});
}

}  // namespace
