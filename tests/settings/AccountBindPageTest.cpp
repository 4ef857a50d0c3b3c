// The account-binding page and its input dialog over the generated skin: the dialog's format
// checks and what it posts to its owner, its code mode driven by the page's answers; the page
// in the own profile frame running the dialog for an e-mail and for a mobile number, sending
// the forms, showing the answers (or handing them to the code dialog), unbinding after asking,
// and leaving the account when the name signed in with was unbound.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "AccountBindCalls.h"
#include "AccountBindDlg.h"
#include "AccountBindTipDlg.h"
#include "ConnectionMessages.h"
#include "GeneratedSkin.h"
#include "MessageRoutes.h"
#include "PersonalSetupDlg.h"
#include "ProfileEffects.h"
#include "ProgramModule.h"
#include "RecordingAccount.h"
#include "RecordingPrompts.h"
#include "SkinTestSupport.h"
#include "StatementFixture.h"
#include "SystemSettingsForMainWindow.h"

namespace {

using namespace Qt::StringLiterals;

// The contact row SetUp inserts, the id the frame is opened for and the id OwnEffects answers all
// use this number, so the frame counts as the user's own profile. Change it here, not in one of
// those places.
constexpr std::int32_t kOwnId = 42;
// The part before the "@" goes out as user_id and the part after it as org_id, so forms built for
// this account carry both ids.
const QString kAccount = u"ann@x.cn"_qs;

// The owner of a dialog under test: every kMsgAccountBind it gets, with its text.
class OwnerWindow : public CExDialog {
 public:
  struct Post {
    WPARAM wParam;
    QString text;
    LPARAM value;
  };
  std::vector<Post> posts;

 protected:
  // Codes 0, 1 and 2 carry a QString in lParam that must be taken over here; the other codes, such
  // as 9 with a window handle, carry a plain value. Taking a text from those would treat the
  // number as a pointer, so they are recorded as they come.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kMsgAccountBind.id) return CExDialog::WindowProc(message, wParam, lParam);
    const bool withText = wParam == 0 || wParam == 1 || wParam == 2;
    const std::unique_ptr<QString> text = withText ? kMsgAccountBind.Take(lParam) : nullptr;
    // A post with a text gets the value 0, since its lParam was used up by Take. A missing text is
    // recorded as an empty string.
    posts.push_back({wParam, text ? *text : QString(), withText ? 0 : lParam});
    return 0;
  }
};

// Tests open dialogs as locals, so they go before the fixture's members do. The owner is created
// in SetUp because its handle must exist before a dialog is told where to post.
class BindTipDialog : public ::testing::Test {
 protected:
  void SetUp() override { m_owner.Create(); }
  // A dialog of the mode, shown modeless.
  std::unique_ptr<CAccountBindTipDlg> Open(int mode) {
    // The dialog gets no parent widget, just the owner's handle: its answers travel as window
    // messages and are seen after events have run.
    auto dialog = std::make_unique<CAccountBindTipDlg>(nullptr, mode, m_owner.GetSafeHwnd());
    dialog->Create();
    ShowActive(dialog.get());
    return dialog;
  }
  // The owner's posts once they were delivered.
  std::vector<OwnerWindow::Post> Posts() {
    ProcessEvents();
    // The list is emptied as it is handed out, so a call returns what arrived since the last one,
    // and a later check for "nothing posted" is not upset by earlier posts.
    return std::exchange(m_owner.posts, {});
  }

  // Members are built in this order and destroyed in reverse, so the skin is there before the
  // owner window and outlives it.
  GeneratedSkin m_skin;
  RecordingPrompts m_prompts;
  OwnerWindow m_owner;
};

}  // namespace

TEST(BindTipChecks, AddressesAndNumbersAreCheckedOnTheirTrimmedText) {
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case c :
       {Case{"  a@b.cn  ", true}, Case{"a@b.c", true}, Case{"a@bcn", false}, Case{"a.b@cn", false},
        Case{"@b.cn", false}, Case{"a@b.cn.", false}, Case{"a@", false}, Case{"a@b@c.cn", false},
        Case{"a b@c.cn", false}, Case{"a:b@c.cn", false}, Case{"   ", false}, Case{"", false}}) {
    EXPECT_EQ(CAccountBindTipDlg::IsValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
  }
  // Dashes count towards the length of 11: "138-1234-56" has 9 digits and 2 dashes and passes,
  // while "138-1234-567" has 12 characters and fails. The padded number passes because it is 11
  // long once trimmed.
  for (const Case c :
       {Case{"13812345678", true}, Case{"138-1234-56", true}, Case{"138-1234-567", false},
        Case{" 13812345678 ", true}, Case{"1381234567", false}, Case{"138123456789", false},
        Case{"1381234567a", false}, Case{"", false}}) {
    EXPECT_EQ(CAccountBindTipDlg::IsValidMobile(QString::fromUtf8(c.text)), c.valid) << c.text;
  }
}

TEST_F(BindTipDialog, AnEntryIsPostedAsTypedOnlyWhenItsFormatHolds) {
  struct Case {
    int mode;
    QString typed;
    QString error;  // empty: posted
  };
  // The first row is valid once trimmed, yet the post must still hold its spaces: trimming serves
  // the check and leaves the text alone. The last row fails for having 10 digits.
  const Case cases[] = {
      {CAccountBindTipDlg::kEmailMode, u"  ann@mail.cn "_qs, {}},
      {CAccountBindTipDlg::kEmailMode, u"ann@mailcn"_qs, u"请输入正确的邮箱地址。"_qs},
      {CAccountBindTipDlg::kMobileMode, u"13812345678"_qs, {}},
      {CAccountBindTipDlg::kMobileMode, u"1381234567"_qs, u"请输入正确的手机号码。"_qs},
  };
  for (const Case& c : cases) {
    auto dialog = Open(c.mode);
    QLineEdit* box =
        c.mode == CAccountBindTipDlg::kEmailMode ? dialog->TextBox() : dialog->MobileBox();
    EXPECT_TRUE(box->isVisible());
    box->setText(c.typed);
    PressKey(dialog.get(), Qt::Key_Return);
    const auto posts = Posts();
    if (c.error.isEmpty()) {
      ASSERT_EQ(posts.size(), 1u) << c.typed.toStdString();
      // The mode doubles as the message code, which is how the owner tells an e-mail address from
      // a number.
      EXPECT_EQ(posts[0].wParam, static_cast<WPARAM>(c.mode));
      EXPECT_EQ(posts[0].text, c.typed);
      EXPECT_FALSE(dialog->isVisible());
    } else {
      EXPECT_TRUE(posts.empty()) << c.typed.toStdString();
      EXPECT_TRUE(dialog->ElementAt(CAccountBindTipDlg::kError).m_bVisible);
      EXPECT_EQ(dialog->ElementAt(CAccountBindTipDlg::kError).m_strText, c.error);
      EXPECT_TRUE(dialog->isVisible());
      // The element's state alone would not prove that the message is drawn, so the picture is
      // searched for pure red where the error line belongs.
      const QImage face = Grab(dialog.get());
      EXPECT_TRUE(HasInk(face, QRect(22, 105, 300, 30), QColor(255, 0, 0)));
      if (c.mode == CAccountBindTipDlg::kEmailMode)
        SaveScreenshot(face, u"bind-tip-email-error"_qs);
    }
  }
  // The number box takes digits and dashes only.
  auto dialog = Open(CAccountBindTipDlg::kMobileMode);
  // TypeText is given no widget, so the box needs the focus first. Typing matters here: the filter
  // is on what the user enters, and the "a" must vanish while the rest stays.
  dialog->MobileBox()->setFocus();
  TypeText(u"138a-1"_qs);
  EXPECT_EQ(dialog->MobileBox()->text(), u"138-1"_qs);
}

TEST_F(BindTipDialog, TheCodeModeFollowsThePagesAnswers) {
  auto dialog = Open(CAccountBindTipDlg::kCodeMode);
  EXPECT_EQ(dialog->size(), QSize(340, 200));
  // This first call also clears the handle's post away, so the counts further down start from
  // nothing.
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);  // the dialog tells the page its handle
  EXPECT_EQ(posts[0].wParam, 9u);
  EXPECT_EQ(static_cast<HWND>(posts[0].value), dialog->GetSafeHwnd());
  CExControl& resend = dialog->ElementAt(CAccountBindTipDlg::kResend);
  EXPECT_FALSE(resend.m_bEnabled);
  // The first tick shows 60 again, so a real tick while the dialog opens does not change this
  // text.
  EXPECT_EQ(resend.GetText(), u"再次发送(60)"_qs);
  SaveScreenshot(Grab(dialog.get()), u"bind-tip-code"_qs);

  // An empty code does nothing; a code is posted and the dialog waits.
  PressKey(dialog.get(), Qt::Key_Return);
  EXPECT_TRUE(Posts().empty());
  dialog->TextBox()->setText(u"123456"_qs);
  PressKey(dialog.get(), Qt::Key_Return);
  posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].wParam, 2u);
  EXPECT_EQ(posts[0].text, u"123456"_qs);
  // Unlike the e-mail and mobile modes, which close once they have posted, this mode stays open
  // because the code may still be refused.
  EXPECT_TRUE(dialog->isVisible());

  // A press on the running countdown posts nothing.
  const QPoint button = resend.ClientRect().center();
  PressMouse(dialog.get(), button);
  ReleaseMouse(dialog.get(), button);
  EXPECT_TRUE(Posts().empty());

  const HWND window = dialog->GetSafeHwnd();
  // Sends the dialog what the page would pass on. The prompts are cleared first so that one answer
  // is judged by itself, and events run before it returns, so checks can follow directly. An empty
  // text is sent as a zero lParam; otherwise the message takes over the string.
  const auto answer = [&](WPARAM code, const QString& text) {
    m_prompts.told.clear();
    if (text.isEmpty())
      ::PostMessage(window, kMsgAccountBind.id, code, 0);
    else
      ::PostMessage(window, kMsgAccountBind, code, std::make_unique<QString>(text));
    ProcessEvents();
  };
  answer(2002, {});
  // 2002 came without a text, so the wording is the dialog's own, while 2008 below shows the text
  // it was sent.
  EXPECT_EQ(m_prompts.told, QStringList{u"该手机号码已经被绑定，您暂时不能使用。"_qs});
  answer(2008, u"验证码错误"_qs);
  EXPECT_EQ(m_prompts.told, QStringList{u"验证码错误"_qs});
  EXPECT_TRUE(dialog->isVisible());
  // An expired code makes "再次发送" usable at once; its press asks the page for a new code.
  answer(2010, u"短信验证码已过期"_qs);
  // The text was sent without a closing "。" and is told with one.
  EXPECT_EQ(m_prompts.told, QStringList{u"短信验证码已过期。"_qs});
  EXPECT_TRUE(resend.m_bEnabled);
  EXPECT_EQ(resend.GetText(), u"再次发送"_qs);
  PressMouse(dialog.get(), button);
  ReleaseMouse(dialog.get(), button);
  posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  // 3 asks for a new code and has no text, so the owner records it as a plain value.
  EXPECT_EQ(posts[0].wParam, 3u);
  // The page accepted the resend: the countdown starts again.
  answer(kResendAccepted, {});
  EXPECT_FALSE(resend.m_bEnabled);
  EXPECT_EQ(dialog->Countdown(), CAccountBindTipDlg::kCountdownStart);
  // The day's quota is used up: told, and the dialog ends.
  answer(2007, {});
  EXPECT_EQ(m_prompts.told, QStringList{u"您今天的验证码短信数量已经用尽。"_qs});
  EXPECT_FALSE(dialog->isVisible());
}

namespace {

// The code dialog with its countdown's ticks driven by the test.
class TickedTipDlg : public CAccountBindTipDlg {
 public:
  using CAccountBindTipDlg::CAccountBindTipDlg;
  // Runs the timer handler directly, so the whole countdown passes without waiting for the clock.
  void Tick() { OnTimer(kCountdownTimer); }
};

}  // namespace

TEST_F(BindTipDialog, TheResendIsUsableOnTheTickAfterTheCountdownReachedZero) {
  TickedTipDlg dialog(nullptr, CAccountBindTipDlg::kCodeMode, m_owner.GetSafeHwnd());
  dialog.Create();
  ShowActive(&dialog);
  // Drops the post with the dialog's handle; otherwise the check for no posts after the early
  // press would fail.
  Posts();
  CExControl& resend = dialog.ElementAt(CAccountBindTipDlg::kResend);
  const QPoint button = resend.ClientRect().center();
  // 60 at the start and again at the first tick, then down to 0.
  dialog.Tick();
  EXPECT_EQ(resend.GetText(), u"再次发送(60)"_qs);
  // Tick n shows 61 - n: tick 1 shows 60, tick 2 shows 59 and tick 61 shows 0. The button is still
  // disabled at 0 and becomes usable on tick 62, which also ends the timer.
  for (int tick = 2; tick <= 61; ++tick)
    dialog.Tick();
  EXPECT_EQ(resend.GetText(), u"再次发送(0)"_qs);
  EXPECT_FALSE(resend.m_bEnabled);
  PressMouse(&dialog, button);
  ReleaseMouse(&dialog, button);
  EXPECT_TRUE(Posts().empty());
  dialog.Tick();
  EXPECT_TRUE(resend.m_bEnabled);
  EXPECT_EQ(resend.GetText(), u"再次发送"_qs);
  EXPECT_FALSE(dialog.HasTimer(CAccountBindTipDlg::kCountdownTimer));
  PressMouse(&dialog, button);
  ReleaseMouse(&dialog, button);
  const auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].wParam, 3u);
}

namespace {

// Stands in for the main window's side of the profile: the user is online, and a saved profile has
// no further effect.
class OwnEffects : public ProfileEffects {
 public:
  std::int32_t OwnId() const override { return kOwnId; }
  bool OwnOffline() const override { return false; }
  void OwnProfileSaved() override {}
};

class BindingPage : public StatementFixture {
 protected:
  struct Sent {
    BindCall call;
    QString form;
  };

  void SetUp() override {
    // The base fixture is set up first and torn down last, so the frame exists only while the
    // base's set-up is in force.
    StatementFixture::SetUp();
    ProgramModule::SetFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_qs);
    // The row has an e-mail address on purpose: the page must still start as unbound, because a
    // contact's address is not a bound sign-in name.
    Exec(
        u"INSERT INTO contact(id,type,account,nickname,name,sex,avatar,email) "
        "VALUES(?,2,'ann@x.cn','Ann','Ann Li',2,3,'ann@x.cn')"_qs,
        {kOwnId});
    m_frame = new CPersonalSetupDlg(m_effects, kOwnId, CPersonalSetupDlg::Mode::kOwn);
    m_frame->Create();
    ShowActive(m_frame);
    m_frame->ShowPage(CPersonalSetupDlg::kBindingPage);
    // The sender takes the place of the web call. Forms are kept instead of sent, and no answer
    // comes by itself: a test posts it with Answer or Refuse.
    Page().SetSender([this](BindCall call, const QString& form) {
      m_sent.push_back({call, form});
    });
    ProcessEvents();
  }
  void TearDown() override {
    // The QPointer turns null if the frame was already destroyed, and deleting null does nothing.
    delete m_frame.data();
    StatementFixture::TearDown();
  }
  CAccountBindDlg& Page() {
    // Casting to a reference throws when the page is of another type, so the test stops there
    // instead of going on with a null pointer.
    return dynamic_cast<CAccountBindDlg&>(*m_frame->Page(CAccountBindDlg::kNumber));
  }
  HWND PageWindow() { return Page().GetSafeHwnd(); }
  // Once a dialog of the mode runs on the page, the action runs on it (from its own loop).
  void WhenDialog(int mode, std::function<void(CAccountBindTipDlg&)> action) {
    // Must be called before the step that opens the dialog, since that step does not return until
    // the dialog ends. The timer then fires inside the dialog's own loop. Its parent is the frame,
    // so a poll that never finds its dialog goes with the frame.
    auto* poll = new QTimer(m_frame);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, mode, action] {
      for (QWidget* child : Page().findChildren<QWidget*>()) {
        auto* dialog = dynamic_cast<CAccountBindTipDlg*>(child);
        // Mode and visibility are both checked because a dialog that has ended, or one of another
        // mode, may still be among the page's children.
        if (!dialog || dialog->Mode() != mode || !dialog->isVisible()) continue;
        // Stopped before the action, which may run events itself; a poll still ticking would then
        // start the action a second time.
        poll->stop();
        poll->deleteLater();
        action(*dialog);
        return;
      }
    });
    poll->start(5);
  }
  void ClickRow(int button) {
    const QPoint at = Page().ElementAt(button).ClientRect().center();
    PressMouse(&Page(), at);
    ReleaseMouse(&Page(), at);
    ProcessEvents();
  }
  // What the web call would post back.
  void Answer(BindCall kind) {
    ::PostMessage(PageWindow(), kMsgAccountBind.id, 6, static_cast<LPARAM>(kind));
    // When the answer opens a dialog, as kBindMobile does, this call returns only after that
    // dialog has ended. Whatever should happen in it must be arranged with WhenDialog beforehand.
    ProcessEvents();
  }
  void Refuse(WPARAM ret, const QString& msg) {
    ::PostMessage(PageWindow(), kMsgAccountBindError, ret, std::make_unique<QString>(msg));
    // The code travels in wParam and the text is owned by the message, so msg can be a temporary
    // at the call.
    ProcessEvents();
  }
  // Empties the list, so the next call returns just the forms sent since this one.
  std::vector<Sent> TakeSent() { return std::exchange(m_sent, {}); }

  GeneratedSkin m_skin;
  RecordingPrompts m_prompts;
  RecordingAccount m_account{kAccount, u"demo1234"_qs};
  OwnEffects m_effects;
  QPointer<CPersonalSetupDlg> m_frame;
  std::vector<Sent> m_sent;
};

}  // namespace

TEST_F(BindingPage, AnEmailIsBoundOnlyOnceTheContactListReportsIt) {
  EXPECT_TRUE(m_frame->TabVisible(CPersonalSetupDlg::kBindingPage));
  EXPECT_EQ(Page().ElementAt(CAccountBindDlg::kEmailValue).m_strText, u"未绑定"_qs);
  SaveScreenshot(Grab(m_frame), u"profile-binding-unbound"_qs);
  WhenDialog(CAccountBindTipDlg::kEmailMode, [](CAccountBindTipDlg& dialog) {
    dialog.TextBox()->setText(u"ann@mail.cn"_qs);
    PressKey(&dialog, Qt::Key_Return);
  });
  ClickRow(CAccountBindDlg::kEmailButton);
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].call, BindCall::kBindEmail);
  // The expected form comes from the same builder the client has; its exact text is pinned by
  // fixed strings in the AccountBindCalls test. What counts here is which call, account, digest
  // and address the page passes in.
  EXPECT_EQ(sent[0].form,
            BuildBindForm(BindCall::kBindEmail, kAccount, m_account.digest, {u"ann@mail.cn"_qs}));
  Answer(BindCall::kBindEmail);
  EXPECT_EQ(
      m_prompts.told,
      QStringList{u"为保证您的帐户安全，我们发送了一封邮件给您，请登录您的邮箱进行验证。"_qs});
  // The server's yes means just that a mail went out. The address counts as bound when message 10
  // reports it, which the next step posts.
  EXPECT_FALSE(Page().EmailBound());

  ::PostMessage(PageWindow(), kMsgAccountBind, 10, std::make_unique<QString>(u"ann@mail.cn"_qs));
  ProcessEvents();
  EXPECT_TRUE(Page().EmailBound());
  EXPECT_EQ(Page().ElementAt(CAccountBindDlg::kEmailValue).m_strText, u"ann@mail.cn"_qs);
  EXPECT_EQ(Page().ElementAt(CAccountBindDlg::kEmailButton).m_strText, u"解除绑定"_qs);
  const QImage bound = Grab(m_frame);
  // Looks for the value's dark grey in the frame's picture, to show that the address was painted
  // and not merely stored in the element.
  EXPECT_TRUE(HasInk(bound, QRect(190 + 95, 60 + 36, 200, 20), QColor(51, 51, 51)));
  SaveScreenshot(bound, u"profile-binding-email-bound"_qs);
}

TEST_F(BindingPage, AMobileIsBoundWithTheCodeAndAnswersGoToTheCodeDialog) {
  WhenDialog(CAccountBindTipDlg::kMobileMode, [](CAccountBindTipDlg& dialog) {
    dialog.MobileBox()->setText(u"13812345678"_qs);
    PressKey(&dialog, Qt::Key_Return);
  });
  ClickRow(CAccountBindDlg::kMobileButton);
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].call, BindCall::kBindMobile);

  // The code was sent: the code dialog runs; a wrong code's answer and a refused resend go to
  // it, the right one binds the number and closes it.
  bool dialogClosed = false;
  // Arranged before Answer(kBindMobile) opens the code dialog. Capturing the locals by reference
  // is sound because that Answer returns after the action has run.
  WhenDialog(CAccountBindTipDlg::kCodeMode, [&](CAccountBindTipDlg& dialog) {
    QPointer<CAccountBindTipDlg> watched(&dialog);
    dialog.TextBox()->setText(u"111111"_qs);
    PressKey(&dialog, Qt::Key_Return);
    ProcessEvents();
    Refuse(2008, u"验证码错误"_qs);
    // One prompt in all: the page hands the refusal to the open dialog and does not tell it a
    // second time itself.
    EXPECT_EQ(m_prompts.told, QStringList{u"验证码错误"_qs});
    m_prompts.told.clear();
    dialog.TextBox()->setText(u"222222"_qs);
    PressKey(&dialog, Qt::Key_Return);
    ProcessEvents();
    // Accepting the code ends the dialog from the page's side, so its visibility is read right
    // after this.
    Answer(BindCall::kCheckCode);
    dialogClosed = !dialog.isVisible();
  });
  Answer(BindCall::kBindMobile);
  EXPECT_TRUE(dialogClosed);
  sent = TakeSent();
  // The wrong code and the right one were both sent; the bindMobile form was already taken above.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].call, BindCall::kCheckCode);
  // The number is the one entered in the first dialog: the page has to keep it, since the code
  // dialog supplies nothing but the code.
  EXPECT_EQ(sent[1].form, BuildBindForm(BindCall::kCheckCode, kAccount, m_account.digest,
                                        {{}, u"13812345678"_qs, u"222222"_qs}));
  EXPECT_EQ(m_prompts.told, QStringList{u"您已成功绑定手机！"_qs});
  EXPECT_TRUE(Page().MobileBound());
  EXPECT_EQ(Page().ElementAt(CAccountBindDlg::kMobileValue).m_strText, u"13812345678"_qs);
}

TEST_F(BindingPage, RefusalsWithoutTheCodeDialogAreToldByThePage) {
  struct Case {
    WPARAM ret;
    QString msg;
    QStringList told;
  };
  // For 2000, 2002 and 2007 the page has its own wording and the "x" must not show. Code 4 shows
  // the server's text as it came, and 2010 says nothing here, although the code dialog does tell
  // it.
  const Case cases[] = {
      {2000, u"x"_qs, {u"该邮箱已经被绑定，您暂时不能使用。"_qs}},
      {2002, u"x"_qs, {u"该手机号码已经被绑定，您暂时不能使用。"_qs}},
      {2007, u"x"_qs, {u"您今天的验证码短信数量已经用尽。"_qs}},
      {2010, u"短信验证码已过期"_qs, {}},
      {4, u"服务器的说法"_qs, {u"服务器的说法"_qs}},
  };
  for (const Case& c : cases) {
    m_prompts.told.clear();
    Refuse(c.ret, c.msg);
    EXPECT_EQ(m_prompts.told, c.told) << c.ret;
  }
  // A refusal without a text shows nothing.
  m_prompts.told.clear();
  ::PostMessage(PageWindow(), kMsgAccountBindError.id, 4, 0);
  ProcessEvents();
  EXPECT_TRUE(m_prompts.told.isEmpty());
  // Not signed in: nothing is sent.
  m_account.signedIn = false;
  m_prompts.told.clear();
  ::PostMessage(PageWindow(), kMsgAccountBind, 0, std::make_unique<QString>(u"a@b.cn"_qs));
  ProcessEvents();
  // The posted message is the one the e-mail dialog sends for a valid address, so it is the
  // missing sign-in that stops the form.
  EXPECT_EQ(m_prompts.told, QStringList{u"您还未登录！"_qs});
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(BindingPage, UnbindingAsksFirstAndTheSignInNameLeavesTheAccount) {
  struct Case {
    const char* name;
    QString entered;  // the name typed at sign-in
    int answer;       // to the question
    std::vector<int> left;
  };
  // Answer 1 goes on and 2 declines. The account is left just in the last row, where the name
  // typed at sign-in equals the address being unbound; in the second row the unbinding works but
  // the user stays signed in.
  const Case cases[] = {
      {"declined", kAccount, 2, {}},
      {"another name", kAccount, 1, {}},
      {"the sign-in name", u"ann@mail.cn"_qs, 1, {2}},
  };
  for (const Case& c : cases) {
    m_account.entered = c.entered;
    m_account.left.clear();
    ::PostMessage(PageWindow(), kMsgAccountBind, 10, std::make_unique<QString>(u"ann@mail.cn"_qs));
    ProcessEvents();
    // The address is reported anew in each round, because the round before may have unbound it. An
    // assert is used since the click below would otherwise open the binding dialog instead of
    // asking.
    ASSERT_TRUE(Page().EmailBound()) << c.name;
    // With the e-mail bound and no mobile number the count is already 2, so it takes in one more
    // than the bound names.
    EXPECT_EQ(Page().CountLoginMethods(), 2) << c.name;
    m_prompts.told.clear();
    // The reply is queued before the click, because the question is asked and answered while the
    // click is being handled.
    m_prompts.answers = {c.answer};
    ClickRow(CAccountBindDlg::kEmailButton);
    EXPECT_EQ(m_prompts.told, QStringList{u"您正在进行的操作是 解除绑定，确定继续吗？"_qs})
        << c.name;
    const auto sent = TakeSent();
    if (c.answer != 1) {
      EXPECT_TRUE(sent.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.name;
    // Unbinding sends the address that was bound, although the user typed nothing in this round.
    EXPECT_EQ(sent[0].form, BuildBindForm(BindCall::kUnbindEmail, kAccount, m_account.digest,
                                          {u"ann@mail.cn"_qs}));
    m_prompts.told.clear();
    Answer(BindCall::kUnbindEmail);
    EXPECT_EQ(m_prompts.told, QStringList{u"您已成功解除绑定！"_qs}) << c.name;
    EXPECT_FALSE(Page().EmailBound()) << c.name;
    EXPECT_EQ(Page().ElementAt(CAccountBindDlg::kEmailButton).m_strText, u"绑定"_qs) << c.name;
    EXPECT_EQ(m_account.left, c.left) << c.name;
  }
}

TEST_F(BindingPage, TheNamesTheContactListReportsReachTheOwnProfilesPage) {
  // Made before the first report: the names are delivered through the main window's routes,
  // without naming this object, and it has to keep them until a profile is opened.
  SystemSettingsForMainWindow settings;
  settings.SetProfileEffects(&m_effects);
  const auto report = [](const QString& email, const QString& mobile) {
    // The payload is a local whose address goes out as lParam, so the delivery has to finish
    // before the lambda returns. Posting the message for later would leave a dangling pointer.
    PostedPayload payload(std::make_unique<OwnLoginNames>(OwnLoginNames{email, mobile}));
    MainWindowRoutes().Deliver(kMsgOwnLoginNames.id, 0, reinterpret_cast<LPARAM>(&payload));
  };
  // Reported before the frame opens: shown when it does.
  report(u"ann@mail.cn"_qs, QString());
  settings.OpenPersonalSetupPage(CPersonalSetupDlg::kBindingPage);
  ASSERT_NE(settings.OwnProfile(), nullptr);
  auto& page =
      dynamic_cast<CAccountBindDlg&>(*settings.OwnProfile()->Page(CAccountBindDlg::kNumber));
  EXPECT_TRUE(page.EmailBound());
  // The empty mobile number in the report means "not bound", not a bound number without text.
  EXPECT_FALSE(page.MobileBound());
  EXPECT_EQ(page.ElementAt(CAccountBindDlg::kEmailValue).m_strText, u"ann@mail.cn"_qs);
  // A later list with the mobile number bound too.
  report(u"ann@mail.cn"_qs, u"13812345678"_qs);
  // The same page object is checked again: a report that comes while the profile is open must
  // update it in place, without reopening.
  EXPECT_TRUE(page.MobileBound());
  EXPECT_EQ(page.ElementAt(CAccountBindDlg::kMobileValue).m_strText, u"13812345678"_qs);
}
