/*
 * Drives the binding page by posted messages. A row button opens the input dialog or sends an
 * unbind form; the dialog's text comes back to OnBindMessage, which stores it and sends the bind
 * form, and the answer arrives later as a success kind or a refusal. m_boundEmail and
 * m_boundMobile may hold a name whose binding is still pending, so the two bound flags say whether
 * it counts. m_inputDialog decides whether an answer goes to the code dialog or is told here, and
 * is tested with IsWindow because that dialog can close in between.
 */
#include "AccountBindDlg.h"

#include <QPainter>

#include "AccountBindTipDlg.h"
#include "AccountEffects.h"
#include "AppPaths.h"
#include "SetupPrompts.h"
#include "SignInValues.h"
#include "Wnd.h"

namespace {

constexpr COLORREF kCaption = RGB(169, 169, 169);
constexpr COLORREF kValue = RGB(51, 51, 51);
const QString kUnbound = QStringLiteral("未绑定");

}  // namespace

BEGIN_MESSAGE_MAP(CAccountBindDlg, CProfilePageDlg)
ON_MESSAGE(kMsgAccountBind.id, OnBindMessage)
ON_MESSAGE(kMsgAccountBindError.id, OnBindError)
END_MESSAGE_MAP()

CAccountBindDlg::CAccountBindDlg(QWidget* frame, ProfileRecord& record)
    : CProfilePageDlg(frame, kNumber, record), m_send([this](BindCall call, const QString& form) {
        // The handle is fetched at each send, so the answer goes to the window that exists then.
        StartBindCall(call, form, GetSafeHwnd());
      }) {}

CAccountBindDlg::~CAccountBindDlg() = default;

void CAccountBindDlg::CreateElements() {
  AddElements({
      {kEmailValue, CExControl::kLabel, u"未绑定", QRect(95, 39, 200, 15), kValue},
      {kMobileValue, CExControl::kLabel, u"未绑定", QRect(95, 76, 200, 15), kValue},
      {kEmailButton, CExControl::kPushButton, u"绑定", QRect(311, 31, 82, 26), kCaption},
      {kMobileButton, CExControl::kPushButton, u"绑定", QRect(311, 68, 82, 26), kCaption},
      {kEmailCaption, CExControl::kLabel, u"绑定邮箱：", QRect(13, 39, 80, 15), kCaption},
      {kMobileCaption, CExControl::kLabel, u"绑定手机：", QRect(13, 76, 80, 15), kCaption},
      {kTitle, CExControl::kLabel, u"帐号绑定", QRect(3, 9, 100, 15), kCaption},
  });
}

void CAccountBindDlg::LoadSkin() {
  CSetupPageDlg::LoadSkin();
  // A null image is tolerated: the buttons are then given none, and DrawDialog likewise leaves out
  // the hint's icon.
  const QImage* button = LoadSkinImage(QStringLiteral("head_btn2.png"));
  for (int id : {kEmailButton, kMobileButton})
    if (button) ElementAt(id).SetImage(button, 4);
  m_hint =
      LoadSkinImage(AppPaths::ProgramPath(QStringLiteral("skin/other/code_hint.png")), false, true);
}

// Painted in layers: the base page, the note's band with its icon and text, and the controls last,
// so that the band can't cover them.
void CAccountBindDlg::DrawDialog(QPainter* dc) {
  CSetupPageDlg::DrawDialog(dc);
  // Two lines high, so that the note wraps instead of running past the page.
  const QRect hint(QPoint(3, 131), QPoint(423, 175));
  dc->fillRect(hint, QColor(253, 246, 218));
  dc->setPen(QColor(243, 231, 193));
  dc->drawRect(hint);
  // Takes the 24 by 24 cell that starts at x = 24 in the image and scales it to 16 by 16.
  if (m_hint) dc->drawImage(QRect(14, 137, 16, 16), *m_hint, QRect(24, 0, 24, 24));
  dc->setPen(QColor(51, 51, 51));
  QFont common = font();
  common.setPixelSize(12);
  dc->setFont(common);
  dc->drawText(QRect(QPoint(35, 137), QPoint(418, 175)),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("注：绑定邮箱或手机后，您可以直接使用邮箱帐号或手机号码登录%1。")
                   .arg(SignInValues::ProductDisplayName()));
  DrawControls(dc);
}

// A stored name alone is not enough, since it is set before the binding is confirmed. With account
// "12@3", a bound e-mail and a mobile number still waiting for its code, the count is 2.
int CAccountBindDlg::CountLoginMethods() const {
  int count = AccountEffects::Program().SignInAccount().size() > 1 ? 1 : 0;
  if (m_emailBound && m_boundEmail.size() > 1) ++count;
  if (m_mobileBound && m_boundMobile.size() > 1) ++count;
  return count;
}

void CAccountBindDlg::Tell(const QString& text, int buttons) {
  SetupPrompts::Program().Tell(this, text, buttons, 1);
}

// Changes the flag and the row's texts but not the stored name; the value is ignored when bound is
// false.
void CAccountBindDlg::ShowRow(bool email, bool bound, const QString& value) {
  (email ? m_emailBound : m_mobileBound) = bound;
  ElementAt(email ? kEmailValue : kMobileValue).SetText(bound ? value : kUnbound);
  ElementAt(email ? kEmailButton : kMobileButton)
      .SetText(bound ? QStringLiteral("解除绑定") : QStringLiteral("绑定"));
  update();
}

// An empty name leaves its row as it was, so this can mark a row bound but never unbound.
void CAccountBindDlg::ShowBoundNames(const QString& email, const QString& mobile) {
  if (!email.isEmpty()) {
    m_boundEmail = email;
    ShowRow(true, true, email);
  }
  if (!mobile.isEmpty()) {
    m_boundMobile = mobile;
    ShowRow(false, true, mobile);
  }
}

void CAccountBindDlg::OnElementClick(int id) {
  if (id == kEmailButton || id == kMobileButton) OnRowButton(id == kEmailButton);
}

void CAccountBindDlg::OnRowButton(bool email) {
  if (!(email ? m_emailBound : m_mobileBound)) {
    RunInputDialog(email ? CAccountBindTipDlg::kEmailMode : CAccountBindTipDlg::kMobileMode);
    return;
  }
  // Removing the only method would leave no name to sign in with.
  if (CountLoginMethods() < 2) {
    Tell(QStringLiteral("您的帐号当前只有一种登录方式，暂时不能解除绑定。"), 1);
    return;
  }
  // Any answer other than 1 ends here without a request.
  if (SetupPrompts::Program().Tell(
          this, QStringLiteral("您正在进行的操作是 解除绑定，确定继续吗？"), 1, 1) != 1) {
    return;
  }
  if (email)
    Send(BindCall::kUnbindEmail, {m_boundEmail, {}, {}});
  else
    Send(BindCall::kUnbindMobile, {{}, m_boundMobile, {}});
}

// DoModal returns only when the dialog closes, but posted messages still reach this page
// meanwhile, which is how codes and resends are handled. Clearing the handle and the flag
// afterwards lets the next accepted mobile request open a new code dialog.
void CAccountBindDlg::RunInputDialog(int mode) {
  CAccountBindTipDlg dialog(this, mode, GetSafeHwnd());
  dialog.DoModal();
  if (mode == CAccountBindTipDlg::kCodeMode) {
    m_resendPending = false;
    m_inputDialog = HWND{};
  }
}

void CAccountBindDlg::Send(BindCall call, const BindValues& values) {
  AccountEffects& account = AccountEffects::Program();
  if (!account.SignedIn()) {
    Tell(QStringLiteral("您还未登录！"));
    return;
  }
  m_send(call, BuildBindForm(call, account.SignInAccount(), account.PasswordDigest(), values));
}

LRESULT CAccountBindDlg::OnBindMessage(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 0:
    case 1:
    case 2:
    case 10: {
      // The text kinds carry an owned QString in lparam, which Take puts into a unique_ptr. Kinds
      // 6 and 9 carry a number or handle there instead and must not be taken this way.
      const std::unique_ptr<QString> text = kMsgAccountBind.Take(lParam);
      if (!text) break;
      if (wParam == 0) {
        // Stored before sending because the success message brings back only the kind of call, not
        // the name. The mobile number is kept for the same reason, and the code check and a resend
        // use it again.
        m_boundEmail = *text;
        Send(BindCall::kBindEmail, {m_boundEmail, {}, {}});
      } else if (wParam == 1) {
        m_boundMobile = *text;
        Send(BindCall::kBindMobile, {{}, m_boundMobile, {}});
      } else if (wParam == 2) {
        Send(BindCall::kCheckCode, {{}, m_boundMobile, *text});
      } else {
        ShowBoundNames(*text, QString());
      }
      break;
    }
    case 3:
      // A resend is the same call as the first request; this flag, which stays set until the code
      // dialog closes, tells OnBindResult to report it to that dialog.
      m_resendPending = true;
      Send(BindCall::kBindMobile, {{}, m_boundMobile, {}});
      break;
    case 6:
      OnBindResult(static_cast<int>(lParam));
      break;
    case 9:
      m_inputDialog = static_cast<HWND>(lParam);
      break;
    default:
      break;
  }
  return 0;
}

void CAccountBindDlg::OnBindResult(int kind) {
  switch (static_cast<BindCall>(kind)) {
    case BindCall::kBindEmail:
      Tell(QStringLiteral("为保证您的帐户安全，我们发送了一封邮件给您，请登录您的邮箱进行验证。"));
      break;
    case BindCall::kBindMobile:
      // No open code dialog means the first request was accepted, so the dialog for the SMS code
      // opens now. With one open, the success belongs to a resend and is passed on to it.
      if (IsWindow(m_inputDialog)) {
        if (m_resendPending) ::PostMessage(m_inputDialog, kMsgAccountBind.id, kResendAccepted, 0);
      } else {
        RunInputDialog(CAccountBindTipDlg::kCodeMode);
      }
      break;
    case BindCall::kCheckCode:
      // The close request is posted before Tell, so it is already queued when the success text
      // appears.
      if (IsWindow(m_inputDialog))
        ::PostMessage(m_inputDialog, kMsgAccountBind.id, kCloseCodeDialog, 0);
      ShowRow(false, true, m_boundMobile);
      Tell(QStringLiteral("您已成功绑定手机！"));
      break;
    case BindCall::kUnbindEmail:
    case BindCall::kUnbindMobile: {
      const bool email = static_cast<BindCall>(kind) == BindCall::kUnbindEmail;
      Tell(QStringLiteral("您已成功解除绑定！"));
      // ShowRow leaves the stored name in place, and the comparison with the name entered at
      // sign-in needs it.
      const QString unbound = email ? m_boundEmail : m_boundMobile;
      ShowRow(email, false, QString());
      // The name the user signed in with no longer names the account.
      if (!unbound.isEmpty() && unbound == AccountEffects::Program().EnteredAccount())
        AccountEffects::Program().LeaveChangedAccount(email ? 2 : 1);
      break;
    }
    default:
      break;
  }
}

LRESULT CAccountBindDlg::OnBindError(WPARAM wParam, LPARAM lParam) {
  // Taken before the routing, so the text is freed on every path; a refusal without one ends here.
  const std::unique_ptr<QString> text = kMsgAccountBindError.Take(lParam);
  if (!text) return 0;
  const bool dialog = IsWindow(m_inputDialog);
  switch (wParam) {
    case 2000:
      Tell(QStringLiteral("该邮箱已经被绑定，您暂时不能使用。"));
      break;
    // These two are passed on without the server's text; with no code dialog open, the page tells
    // them in its own words.
    case 2002:
    case 2007:
      if (dialog)
        ::PostMessage(m_inputDialog, kMsgAccountBind.id, wParam, 0);
      else
        Tell(wParam == 2002 ? QStringLiteral("该手机号码已经被绑定，您暂时不能使用。")
                            : QStringLiteral("您今天的验证码短信数量已经用尽。"));
      break;
    case 2008:
    case 2009:
    case 2010:
      // The dialog gets its own copy, because the original is freed when this handler returns.
      // With no dialog open nothing is shown.
      if (dialog)
        ::PostMessage(m_inputDialog, kMsgAccountBind, wParam, std::make_unique<QString>(*text));
      break;
    default:
      Tell(*text);
      break;
  }
  return 0;
}
