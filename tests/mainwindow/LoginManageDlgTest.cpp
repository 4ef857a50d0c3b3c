#include <QPointer>

#include <gtest/gtest.h>

#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactRequests.h"
#include "GeneratedSkin.h"
#include "LoginManageDlg.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "ServiceFixture.h"
#include "SignInValues.h"
#include "SkinTestSupport.h"
#include "TerminalRecords.h"

namespace {

void Click(CLoginManageDlg& dlg, int id) {
  const QPoint at = dlg.ElementAt(id).ClientRect().center();
  MoveMouse(&dlg, at);
  PressMouse(&dlg, at);
  ReleaseMouse(&dlg, at);
  ProcessEvents();  // the click runs from a posted message
}

class LoginManageDlgTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    m_previousTitle = SignInValues::ProductDisplayName();
    SignInValues::SetProductDisplayName(QStringLiteral("Pelquardo"));
    LoginTerminals::ReplaceOthers({});
  }
  void TearDown() override {
    LoginTerminals::ReplaceOthers({});
    SignInValues::SetProductDisplayName(m_previousTitle);
    ServiceFixture::TearDown();
  }

  GeneratedSkin m_skin;
  QString m_previousTitle;
};

TEST_F(LoginManageDlgTest, ListsThePhoneAndTakesItOffline) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  int closed = 0;
  QPointer<CLoginManageDlg> dlg;
  dlg = new CLoginManageDlg([&] {
    ++closed;
    dlg->deleteLater();
  });
  dlg->Create();
  // Only this computer: the count is 1 and no row is shown.
  EXPECT_EQ(dlg->ElementAt(CLoginManageDlg::kTitle).GetText(),
            QStringLiteral("多处登录管理(共1处登录)"));
  EXPECT_EQ(dlg->ElementAt(CLoginManageDlg::kOwnName).GetText(), QStringLiteral("PC Pelquardo"));
  EXPECT_FALSE(dlg->RowShown(0));

  // The phone signs in: the list changes on the connection's thread and the window follows.
  RawSession phone(m_service->LoginPort(), kDemoAccount, kDemoPassword,
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone.SignedIn());
  RequestLoginTerminals();
  ASSERT_TRUE(WaitUntil([&] { return dlg->RowShown(0); }, 10000));
  EXPECT_EQ(dlg->ElementAt(CLoginManageDlg::kTitle).GetText(),
            QStringLiteral("多处登录管理(共2处登录)"));
  EXPECT_TRUE(dlg->ElementAt(CLoginManageDlg::RowName(0))
                  .GetText()
                  .startsWith(QStringLiteral("手机Pelquardo")));
  EXPECT_TRUE(dlg->ElementAt(CLoginManageDlg::RowName(0)).GetText().endsWith(u"(Android)"));
  EXPECT_FALSE(dlg->RowShown(1));
  ShowActive(dlg);
  const QImage shot = Grab(dlg);
  EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(300, 215));
  EXPECT_TRUE(
      HasInk(shot, dlg->ElementAt(CLoginManageDlg::RowName(0)).ClientRect(), QColor(42, 42, 42)));
  SaveScreenshot(shot, QStringLiteral("login-manager"));

  // Offline, the button does nothing; back online, "下线" reaches the service, which takes the
  // phone offline, and the window shows the computer alone again.
  dlg->SetRowButtonsEnabled(false);
  Click(*dlg, CLoginManageDlg::RowButton(0));
  EXPECT_TRUE(phone.Silent(CMDG_LOGOFF, 500));
  dlg->SetRowButtonsEnabled(true);
  Click(*dlg, CLoginManageDlg::RowButton(0));
  EXPECT_TRUE(phone.Receive(CMDG_LOGOFF, 10000));
  ASSERT_TRUE(WaitUntil([&] { return !dlg->RowShown(0); }, 10000));
  EXPECT_EQ(dlg->ElementAt(CLoginManageDlg::kTitle).GetText(),
            QStringLiteral("多处登录管理(共1处登录)"));

  // The close button tells the owner, who deletes the window.
  Click(*dlg, CLoginManageDlg::kClose);
  ASSERT_TRUE(WaitUntil([&] { return dlg.isNull(); }));
  EXPECT_EQ(closed, 1);
}

}  // namespace
