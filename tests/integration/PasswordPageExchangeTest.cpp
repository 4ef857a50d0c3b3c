// The own profile's password page against the stand-in: each change typed into the page and
// confirmed reaches the service, which decodes the new password from the request, signs the
// client off, and from then on takes the new password and refuses the old one.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "AccountEffects.h"
#include "ConnectionMessages.h"
#include "GeneratedSkin.h"
#include "PersonalPasswordDlg.h"
#include "PersonalSetupDlg.h"
#include "ProfileEffects.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "SetupPrompts.h"
#include "SkinTestSupport.h"
#include "UserFolderFixture.h"

namespace {

using namespace Qt::StringLiterals;

class OwnEffects : public ProfileEffects {
 public:
  std::int32_t OwnId() const override { return 1001; }
  bool OwnOffline() const override { return false; }
  void OwnProfileSaved() override {}
};

// The demo account with the password it has now.
class ChangingAccount : public AccountEffects {
 public:
  ChangingAccount() { SetProgram(this); }
  ~ChangingAccount() override { SetProgram(nullptr); }
  QString SignInAccount() const override { return QString::fromLatin1(kDemoAccount); }
  QString PasswordDigest() const override { return ::PasswordDigest(password); }
  bool SignedIn() const override { return true; }
  QString EnteredAccount() const override { return SignInAccount(); }
  void LeaveChangedAccount(int) override {}
  QString password = QString::fromLatin1(kDemoPassword);
};

// The settings' message boxes, answered "确定" and recorded.
class TellingPrompts : public SetupPrompts {
 public:
  TellingPrompts() { SetProgram(this); }
  ~TellingPrompts() override { SetProgram(nullptr); }
  int Tell(QWidget*, const QString& text, int, int) override {
    told << text;
    return 1;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return {}; }
  std::optional<QString> ChooseWaveFile(QWidget*, const QString&) override { return {}; }
  std::optional<Senders> ChooseSenders(QWidget*, const QString&) override { return {}; }
  QStringList told;
};

class PasswordPageWithService : public UserFolderFixture {
 protected:
  bool SignsIn(const QString& password) {
    return RawSession(m_service->LoginPort(), kDemoAccount, password.toStdString(),
                      RawSession::Terminal::kPhone)
        .SignedIn();
  }

  GeneratedSkin m_skin;
  TellingPrompts m_prompts;
  ChangingAccount m_account;
  OwnEffects m_effects;
};

}  // namespace

TEST_F(PasswordPageWithService, TheTypedPasswordIsTheOneThatSignsInAfterTheChange) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  const QString passwords[] = {
      u"Tq7#vLm2!x"_qs,
      u"aB3~!@#$%^&*()_+-={}|[]\\:"_qs,  // symbols of every kind, 25 characters
      u"Zz9;'<>?,./`Zz9;'<>?,./`Z"_qs,   // the rest of them, 25 characters
  };
  for (const QString& password : passwords) {
    QPointer<CPersonalSetupDlg> frame =
        new CPersonalSetupDlg(m_effects, 1001, CPersonalSetupDlg::Mode::kOwn);
    frame->Create();
    ShowActive(frame);
    frame->ShowPage(CPersonalSetupDlg::kPasswordPage);
    auto& page = dynamic_cast<CPersonalPasswordDlg&>(*frame->Page(CPersonalPasswordDlg::kNumber));
    page.OldBox()->setText(m_account.password);
    page.NewBox()->setText(password);
    page.ConfirmBox()->setText(password);
    m_main->window().Clear();
    EXPECT_TRUE(frame->Confirm()) << password.toStdString();
    EXPECT_TRUE(m_prompts.told.isEmpty()) << m_prompts.told.join(u'|').toStdString();
    const auto signedOff = m_main->window().WaitFor(kMsgForcedOffline, {}, 10000);
    ASSERT_TRUE(signedOff) << password.toStdString();
    EXPECT_EQ(signedOff->text, u"密码修改成功，请重新登录！"_qs);
    EXPECT_TRUE(SignsIn(password)) << password.toStdString();
    EXPECT_FALSE(SignsIn(m_account.password)) << password.toStdString();
    m_account.password = password;
    EXPECT_TRUE(WaitUntil([&] { return frame.isNull(); }));
  }
}
