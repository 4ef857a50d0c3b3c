/*
 * Collects an e-mail address, a mobile number or an SMS code, depending on the mode given at
 * construction, and passes it to the owner window as a posted message. OnInitDialog builds the
 * elements and both edit boxes but shows only one box; OnConfirm checks the entry and posts it
 * with code 0, 1 or 2. Replies arrive in OnPageAnswer, which tells the user, ends the dialog or
 * changes the countdown. OnInitDialog, OnTimer and OnPageAnswer share m_countdown and one timer,
 * which together decide when the resend button works.
 */
#include "AccountBindTipDlg.h"

#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "AccountBindCalls.h"
#include "DialogForm.h"
#include "FormFaces.h"
#include "SetupPrompts.h"
#include "SkinFiles.h"
#include "contactviews/trees/ElementFaces.h"

namespace {

constexpr int kWidth = 340;
constexpr COLORREF kGrey = RGB(129, 129, 129);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kInk = RGB(51, 51, 51);

const char16_t* PromptOf(int mode) {
  switch (mode) {
    case CAccountBindTipDlg::kEmailMode:
      return u"请输入邮箱帐号：";
    case CAccountBindTipDlg::kMobileMode:
      return u"请输入手机号码：";
    default:
      return u"输入验证码：";
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CAccountBindTipDlg, CExDialog)
ON_MESSAGE(kMsgAccountBind.id, OnPageAnswer)
END_MESSAGE_MAP()

CAccountBindTipDlg::CAccountBindTipDlg(QWidget* parent, int mode, HWND owner)
    : CExDialog(parent), m_mode(mode), m_owner(owner) {
  // Closing the window must not delete the object; its lifetime stays with whoever created it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  m_bDisableOthers = true;
}

CAccountBindTipDlg::~CAccountBindTipDlg() = default;

bool CAccountBindTipDlg::IsValidEmail(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  // A range over a string literal includes its terminating NUL, so text with an embedded U+0000 is
  // refused as well.
  for (const char16_t banned : u" \t/'\\*\":?<>")
    if (trimmed.contains(QChar(banned))) return false;
  const qsizetype firstAt = trimmed.indexOf(u'@');
  const qsizetype lastAt = trimmed.lastIndexOf(u'@');
  const qsizetype lastDot = trimmed.lastIndexOf(u'.');
  const qsizetype last = trimmed.size() - 1;
  return firstAt >= 0 && firstAt == lastAt && firstAt != 0 && firstAt != last && lastAt < lastDot &&
         lastDot != last;
}

// Dashes count towards the 11 characters: "123-4567890" passes, while "123-4567-8901" has 13 and
// fails.
bool CAccountBindTipDlg::IsValidMobile(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.size() == 11 && std::all_of(trimmed.begin(), trimmed.end(), [](QChar ch) {
           return (ch >= u'0' && ch <= u'9') || ch == u'-';
         });
}

bool CAccountBindTipDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setWindowTitle(QStringLiteral("绑定帐号"));
  const bool code = m_mode == kCodeMode;
  // Code mode is 15 pixels taller to make room for the note line, so the confirm button moves down
  // by the same 15 and the error label goes below the note.
  const int height = code ? 200 : 185;
  setFixedSize(kWidth, height);
  const ElementFace faces[] = {
      {kClose, CExControl::kPushButton, u"", QRect(kWidth - 40, 0, 40, 40)},
      {kCaption, CExControl::kLabel, u"绑定帐号", QRect(12, 12, 200, 16)},
      {kPrompt, CExControl::kLabel, PromptOf(m_mode), QRect(22, 60, 200, 15)},
      {kNote, CExControl::kLabel, u"注：您每天可以免费获取三次短信验证码。",
       QRect(22, 110, 300, 15)},
      {kConfirm, CExControl::kPushButton, u"验证", QRect(246, code ? 158 : 143, 74, 27)},
      {kResend, CExControl::kPushButton, u"", QRect(232, 78, 88, 25)},
      {kError, CExControl::kLabel, u"", QRect(22, code ? 130 : 108, 300, 15)},
  };
  AddElementFaces(*this, m_elements, faces);
  m_elements[kCaption].SetFont(12, 400, false, QStringLiteral("宋体"));
  m_text = new QLineEdit(this);
  m_mobile = new QLineEdit(this);
  // The validator only limits which characters can be typed; it accepts any length, even none, so
  // IsValidMobile still has to check the entry on confirm.
  m_mobile->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), m_mobile));
  for (QLineEdit* box : {m_text, m_mobile}) {
    box->setFrame(false);
    box->hide();
  }
  LoadSkin();
  for (int id : {kNote, kResend, kError})
    m_elements[id].SetVisible(false);
  QLineEdit* shown = m_mode == kMobileMode ? m_mobile : m_text;
  // In code mode the box ends at x = 22 + 203 = 225, just left of the resend button at 232; the
  // other modes hide that button and use the wider box.
  shown->setGeometry(22, 82, code ? 203 : 275, 20);
  shown->setMaxLength(m_mode == kEmailMode ? 256 : m_mode == kMobileMode ? 20 : 6);
  shown->show();
  shown->setFocus();
  // The first tick comes a second after SetTimer, so the countdown is drawn once by hand before
  // it. Message 9 then gives the owner this dialog's window handle.
  if (code) {
    m_elements[kNote].SetVisible(true);
    m_elements[kResend].SetVisible(true);
    m_elements[kResend].m_bEnabled = false;
    ShowCountdown();
    SetTimer(kCountdownTimer, 1000);
    ::PostMessage(m_owner, kMsgAccountBind.id, 9, static_cast<LPARAM>(GetSafeHwnd()));
  }
  return true;
}

void CAccountBindTipDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  SetPrimaryButtonImage(m_elements[kConfirm], LoadSkinImage(QStringLiteral("V4_4_Btn_3.png")));
  SetPushButtonImage(m_elements[kResend], LoadSkinImage(QStringLiteral("V4_4_Btn_2.png")));
  // Text and hover colours are set as pairs so that the labels do not change under the mouse.
  m_elements[kCaption].m_clrText = m_elements[kCaption].m_clrHover = g_skinColors.qcolor[5];
  m_elements[kPrompt].m_clrText = m_elements[kPrompt].m_clrHover = kInk;
  m_elements[kNote].m_clrText = m_elements[kNote].m_clrHover = kGrey;
  m_elements[kError].m_clrText = m_elements[kError].m_clrHover = kRed;
  update();
}

// The edit boxes have their own frames turned off, so the border of the visible one is painted
// here, in a colour that follows the focus. Both boxes are dereferenced, so OnInitDialog must have
// run first.
void CAccountBindTipDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_form, true);
  for (QLineEdit* box : {m_text, m_mobile}) {
    if (!box->isVisible()) continue;
    DrawWindowBorder(box, dc, 3, 3, 3, 3,
                     box->hasFocus() ? g_skinColors.qcolor[13] : g_skinColors.qcolor[12],
                     RGB(255, 255, 255));
  }
  DrawControls(dc);
}

// Builds the button's face from three items so that the number can be red between grey brackets.
// The plain text is cleared first, since EnableResend may have set it.
void CAccountBindTipDlg::ShowCountdown() {
  CExControl& resend = m_elements[kResend];
  resend.m_strText.clear();
  resend.ClearItems();
  resend.AddItem(QStringLiteral("再次发送("), kGrey, 1);
  resend.AddNumberItem(m_countdown, kRed, 1);
  resend.AddItem(QStringLiteral(")"), kGrey, 1);
  resend.m_bEnabled = false;
  resend.Invalidate();
}

void CAccountBindTipDlg::EnableResend() {
  // Without stopping the timer, a code that expires in the middle of a countdown would enable the
  // button only until the next tick, when ShowCountdown disables it again.
  KillTimer(kCountdownTimer);
  CExControl& resend = m_elements[kResend];
  resend.ClearItems();
  resend.SetText(QStringLiteral("再次发送"));
  resend.m_bEnabled = true;
  resend.Invalidate();
}

void CAccountBindTipDlg::OnTimer(UINT_PTR id) {
  if (id != kCountdownTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  // The value is drawn before it is lowered: from 60, the first tick draws 60 again, the 61st
  // draws 0 and the 62nd finds -1 and enables the button.
  if (m_countdown >= 0)
    ShowCountdown();
  else
    EnableResend();
  --m_countdown;
}

void CAccountBindTipDlg::Tell(const QString& text) {
  SetupPrompts::Program().Tell(this, text, 0, 1);
}

// The text goes out as a heap string whose ownership travels with the message. An accepted address
// or number ends the dialog with 2, the same result as closing it, so the caller learns of the
// entry only from the message. A code leaves the dialog open to wait for the reply, and an empty
// code does nothing.
void CAccountBindTipDlg::OnConfirm() {
  const auto refuse = [this](const char16_t* text) {
    m_elements[kError].SetText(QString::fromUtf16(text));
    m_elements[kError].SetVisible(true);
    update();
  };
  if (m_mode == kEmailMode) {
    const QString typed = m_text->text();
    if (!IsValidEmail(typed)) return refuse(u"请输入正确的邮箱地址。");
    ::PostMessage(m_owner, kMsgAccountBind, 0, std::make_unique<QString>(typed));
    EndDialogEx(2);
  } else if (m_mode == kMobileMode) {
    const QString typed = m_mobile->text();
    if (!IsValidMobile(typed)) return refuse(u"请输入正确的手机号码。");
    ::PostMessage(m_owner, kMsgAccountBind, 1, std::make_unique<QString>(typed));
    EndDialogEx(2);
  } else if (!m_text->text().isEmpty()) {
    ::PostMessage(m_owner, kMsgAccountBind, 2, std::make_unique<QString>(m_text->text()));
  }
}

LRESULT CAccountBindTipDlg::OnPageAnswer(WPARAM wParam, LPARAM lParam) {
  // Taken before the switch so that the string is owned, and freed, whichever case runs.
  const std::unique_ptr<QString> text = kMsgAccountBind.Take(lParam);
  switch (wParam) {
    case 2002:
      Tell(QStringLiteral("该手机号码已经被绑定，您暂时不能使用。"));
      break;
    case 2007:
      Tell(QStringLiteral("您今天的验证码短信数量已经用尽。"));
      EndDialogEx(2);
      break;
    case 2010:
      Tell(QStringLiteral("短信验证码已过期。"));
      EnableResend();
      break;
    case kResendAccepted:
      // EnableResend has killed the timer by the time a resend can be clicked, so both the value
      // and the timer must be started anew.
      m_countdown = kCountdownStart;
      ShowCountdown();
      SetTimer(kCountdownTimer, 1000);
      break;
    case kCloseCodeDialog:
      EndDialogEx(2);
      break;
    default:
      // Any other code shows the text that came with it, or an empty message when there was none.
      Tell(text ? *text : QString());
      break;
  }
  return 0;
}

bool CAccountBindTipDlg::OnControlClick(int id) {
  if (id == kClose) {
    EndDialogEx(2);
  } else if (id == kConfirm) {
    OnConfirm();
  } else if (id == kResend && m_elements[kResend].m_bEnabled) {
    ::PostMessage(m_owner, kMsgAccountBind.id, 3, 0);
  }
  return true;
}

bool CAccountBindTipDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  // Handles Enter on the main keyboard and on the keypad, and consumes the key so that the base
  // dialog does not act on it too.
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    OnConfirm();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}
