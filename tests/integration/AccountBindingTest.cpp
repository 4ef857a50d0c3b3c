// The account-binding page against the stand-in's web interface, through the real web calls:
// an e-mail bound after its verification mail and reported by the next contact list; a mobile
// number bound with the code the service sent (a wrong code first); an expired code, a resend
// and a fourth code in a day refused in the code dialog.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "AccountBindDlg.h"
#include "AccountBindTipDlg.h"
#include "AccountEffects.h"
#include "ConnectionMessages.h"
#include "ContactRequests.h"
#include "GeneratedSkin.h"
#include "PersonalSetupDlg.h"
#include "ProfileEffects.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RecvThread.h"
#include "SetupPrompts.h"
#include "SignInValues.h"
#include "SkinTestSupport.h"
#include "UserFolderFixture.h"

namespace {

using namespace Qt::StringLiterals;

constexpr std::int32_t kOwnId = 1001;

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

class OwnEffects : public ProfileEffects {
 public:
  std::int32_t OwnId() const override { return kOwnId; }
  bool OwnOffline() const override { return false; }
  void OwnProfileSaved() override {}
};

// The fixture's sign-in: the demo account and its password's digest.
class DemoAccount : public AccountEffects {
 public:
  DemoAccount() { SetProgram(this); }
  ~DemoAccount() override { SetProgram(nullptr); }
  QString SignInAccount() const override { return QString::fromLatin1(kDemoAccount); }
  QString PasswordDigest() const override {
    return ::PasswordDigest(QString::fromLatin1(kDemoPassword));
  }
  bool SignedIn() const override { return ConnectionState == 2 || ConnectionState == 3; }
  QString EnteredAccount() const override { return SignInAccount(); }
  void LeaveChangedAccount(int mark) override { left.push_back(mark); }
  std::vector<int> left;
};

class AccountBindingWithService : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    const QString file = ServerSettingsFile();
    ProfileIni::WriteString(file, u"web"_qs, u"AccountApiHost"_qs, u"127.0.0.1"_qs);
    ProfileIni::WriteString(file, u"web"_qs, u"WebPort"_qs, QString::number(m_service->HttpPort()));
    m_main->window().AcceptRecord(kMsgOwnLoginNames);
  }
  void TearDown() override {
    delete m_frame.data();
    UserFolderFixture::TearDown();
  }
  CAccountBindDlg& OpenPage() {
    m_frame = new CPersonalSetupDlg(m_effects, kOwnId, CPersonalSetupDlg::Mode::kOwn);
    m_frame->Create();
    ShowActive(m_frame);
    m_frame->ShowPage(CPersonalSetupDlg::kBindingPage);
    return dynamic_cast<CAccountBindDlg&>(*m_frame->Page(CAccountBindDlg::kNumber));
  }
  // What the input dialog posts when an entry is confirmed in it.
  static void Enter(CAccountBindDlg& page, WPARAM kind, const QString& text) {
    ::PostMessage(page.GetSafeHwnd(), kMsgAccountBind, kind, std::make_unique<QString>(text));
  }
  bool Told(const QString& text) {
    return WaitUntil([&] { return m_prompts.told.contains(text); }, 10000);
  }
  std::string Code() {
    const std::string answer = Hook("bind code alice@demo.pelquardo");
    return answer.starts_with("ok ") ? answer.substr(3) : answer;
  }
  // Once the code dialog runs on the page, the action runs on it from the dialog's own loop.
  void WhenCodeDialog(CAccountBindDlg& page, std::function<void(CAccountBindTipDlg&)> action) {
    auto* poll = new QTimer(&page);
    QObject::connect(poll, &QTimer::timeout, poll, [&page, poll, action] {
      for (QWidget* child : page.findChildren<QWidget*>()) {
        auto* dialog = dynamic_cast<CAccountBindTipDlg*>(child);
        if (!dialog || dialog->Mode() != CAccountBindTipDlg::kCodeMode || !dialog->isVisible())
          continue;
        poll->stop();
        poll->deleteLater();
        action(*dialog);
        return;
      }
    });
    poll->start(5);
  }
  static void TypeCode(CAccountBindTipDlg& dialog, const std::string& code) {
    dialog.TextBox()->setText(QString::fromStdString(code));
    PressKey(&dialog, Qt::Key_Return);
  }
  static void ClickResend(CAccountBindTipDlg& dialog) {
    const QPoint at = dialog.ElementAt(CAccountBindTipDlg::kResend).ClientRect().center();
    PressMouse(&dialog, at);
    ReleaseMouse(&dialog, at);
  }

  GeneratedSkin m_skin;
  TellingPrompts m_prompts;
  DemoAccount m_account;
  OwnEffects m_effects;
  QPointer<CPersonalSetupDlg> m_frame;
};

}  // namespace

TEST_F(AccountBindingWithService, AnEmailIsBoundAfterItsMailAndTheNextListReportsIt) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  CAccountBindDlg& page = OpenPage();
  Enter(page, 0, u"alice@mail.example"_qs);
  ASSERT_TRUE(Told(u"为保证您的帐户安全，我们发送了一封邮件给您，请登录您的邮箱进行验证。"_qs));
  EXPECT_FALSE(page.EmailBound());
  ASSERT_EQ(Hook("bind confirm alice@demo.pelquardo"), "ok alice@mail.example");

  m_main->window().Clear();
  RequestContactList(0);
  const auto names = m_main->window().WaitFor(kMsgOwnLoginNames, {}, 10000);
  ASSERT_TRUE(names);
  const auto& reported = std::any_cast<const OwnLoginNames&>(names->payload);
  EXPECT_EQ(reported.email, u"alice@mail.example"_qs);
  page.ShowBoundNames(reported.email, reported.mobile);
  EXPECT_TRUE(page.EmailBound());
  // The same address again is refused by the service.
  Enter(page, 0, u"alice@mail.example"_qs);
  EXPECT_TRUE(Told(u"该邮箱已经被绑定，您暂时不能使用。"_qs));
}

TEST_F(AccountBindingWithService, MobileCodesAreCheckedExpireAndRunOutAfterThreeADay) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  CAccountBindDlg& page = OpenPage();
  // Each step runs from the code dialog's own loop; the result is read after it ended.
  bool bound = false;
  WhenCodeDialog(page, [&](CAccountBindTipDlg& dialog) {
    const std::string code = Code();
    TypeCode(dialog, code == "111111" ? "222222" : "111111");
    ASSERT_TRUE(Told(u"验证码错误"_qs));
    TypeCode(dialog, code);
    bound = true;
  });
  Enter(page, 1, u"13812345678"_qs);  // code 1 of today
  ASSERT_TRUE(Told(u"您已成功绑定手机！"_qs));
  EXPECT_TRUE(bound);
  EXPECT_TRUE(page.MobileBound());

  // Another number: its code expires, a resend brings code 3, which expires too; the fourth
  // is refused and ends the dialog.
  m_prompts.told.clear();
  bool ranOut = false;
  WhenCodeDialog(page, [&](CAccountBindTipDlg& shown) {
    CAccountBindTipDlg* dialog = &shown;
    for (int round = 0; round < 2; ++round) {
      const std::string code = Code();
      ASSERT_EQ(Hook("bind expire alice@demo.pelquardo"), "ok");
      m_prompts.told.clear();
      TypeCode(*dialog, code);
      ASSERT_TRUE(Told(u"短信验证码已过期。"_qs)) << round;
      ASSERT_TRUE(dialog->ElementAt(CAccountBindTipDlg::kResend).m_bEnabled);
      ClickResend(*dialog);
      if (round == 0) {
        // The resend was accepted: the countdown runs again.
        ASSERT_TRUE(WaitUntil(
            [&] { return !dialog->ElementAt(CAccountBindTipDlg::kResend).m_bEnabled; }, 10000));
        EXPECT_NE(Code(), code);
      }
    }
    ranOut = Told(u"您今天的验证码短信数量已经用尽。"_qs);
  });
  Enter(page, 1, u"13900000000"_qs);  // code 2
  ASSERT_TRUE(WaitUntil([&] { return ranOut; }, 30000));
  // The quota's message ended the dialog.
  EXPECT_TRUE(WaitUntil([&] {
    for (QWidget* child : page.findChildren<QWidget*>())
      if (dynamic_cast<CAccountBindTipDlg*>(child)) return false;
    return true;
  }));
  EXPECT_EQ(page.ElementAt(CAccountBindDlg::kMobileValue).m_strText, u"13812345678"_qs);
}
