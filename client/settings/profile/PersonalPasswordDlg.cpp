/*
 * Takes the old password and a new one twice, rates the new one while it is typed and queues the
 * change. The change handlers keep forbidden characters out and update the strength picture and
 * message. On confirmation the order is HasChanges, CheckInput, Submit: Submit doesn't compare the
 * old password or the confirmation itself and relies on CheckInput having done so. Old passwords
 * are compared as MD5 digests with the one held for the signed-in account.
 */
#include "PersonalPasswordDlg.h"

#include <QLineEdit>
#include <QPainter>

#include "AccountEffects.h"
#include "ContactRequests.h"
#include "Log.h"
#include "Md5.h"
#include "PasswordScramble.h"
#include "SetupPrompts.h"

namespace {

constexpr COLORREF kLabel = RGB(137, 137, 137);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kStrengthFrames = 10;
// Both corners belong to the rectangle, so the message wraps within 245 by 49 pixels.
const QRect kMessagePlace(QPoint(76, 202), QPoint(320, 250));

QString Md5HexOf(const QString& text) {
  QString digest;
  Md5HexUtf8(text, digest);
  return digest;
}

QLineEdit* MaskBox(QLineEdit* box) {
  box->setEchoMode(QLineEdit::Password);
  return box;
}

}  // namespace

CPersonalPasswordDlg::CPersonalPasswordDlg(QWidget* frame, ProfileRecord& record)
    : CProfilePageDlg(frame, kNumber, record) {}

CPersonalPasswordDlg::~CPersonalPasswordDlg() {
  m_lastAccepted.fill(u'\0');
}

// Accepts the codes 0x21 to 0x7E. An empty text passes as well, which lets the handlers empty a
// box without being refused again.
bool CPersonalPasswordDlg::HasOnlyAllowedCharacters(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar ch) { return ch.unicode() > 0x20 && ch.unicode() < 0x7F; });
}

void CPersonalPasswordDlg::CreateElements() {
  AddElements({
      {kOldLabel, CExControl::kLabel, u"旧密码：", QRect(5, 42, 60, 15), kLabel},
      {kNewLabel, CExControl::kLabel, u"新密码：", QRect(5, 82, 60, 15), kLabel},
      {kConfirmLabel, CExControl::kLabel, u"确认密码：", QRect(5, 162, 60, 15), kLabel},
      {kLengthNote, CExControl::kLabel, u"6-25位", QRect(297, 82, 50, 15), kRed},
      {kStrength, CExControl::kPicture, u"", QRect(78, 114, 214, 30), 0},
  });
  m_old = MaskBox(AddEdit(QRect(80, 42, 211, 20), kMaxLength));
  m_new = MaskBox(AddEdit(QRect(80, 82, 211, 20), kMaxLength));
  m_confirm = MaskBox(AddEdit(QRect(80, 162, 211, 20), kMaxLength));
  connect(m_new, &QLineEdit::textChanged, this, [this] { OnNewPasswordChanged(); });
  connect(m_confirm, &QLineEdit::textChanged, this, [this] { OnConfirmChanged(); });
}

void CPersonalPasswordDlg::LoadSkin() {
  CSetupPageDlg::LoadSkin();
  if (const QImage* strip = LoadSkinImage(QStringLiteral("kiv_pwd_strength.gif"))) {
    ElementAt(kStrength).SetImage(strip, kStrengthFrames);
    // The current frame is set again, so the picture agrees with the text already in the box when
    // the skin is loaded later.
    ElementAt(kStrength).SetImageFrame(m_strengthFrame);
  }
}

StringPair CPersonalPasswordDlg::RuleRecord() const {
  // The own record keeps no separate mailbox name: the signed-in account is the user word.
  return StringPair{AccountEffects::Program().SignInAccount(), QString()};
}

void CPersonalPasswordDlg::ShowStrength(int frame, const QString& message) {
  m_strengthFrame = frame;
  m_strengthMessage = message;
  ElementAt(kStrength).SetImageFrame(frame);
  update();
}

void CPersonalPasswordDlg::OnNewPasswordChanged() {
  const QString text = m_new->text();
  // Refused text never reaches m_lastAccepted, so the box can go back to the last good one. The
  // nested call made by setText has updated the strength by the time the prompt appears, hence the
  // return.
  if (!HasOnlyAllowedCharacters(text)) {
    m_new->setText(m_lastAccepted);  // comes back here with an allowed text
    SetupPrompts::Program().Tell(this, QStringLiteral("新密码不能包含非法字符"), 0, 1);
    m_new->setCursorPosition(static_cast<int>(m_new->text().size()));
    return;
  }
  if (text.isEmpty()) {
    ShowStrength(0, QString());
  } else {
    StringPair record = RuleRecord();
    const int level = CheckPasswordStrength(record, text);
    // The strip has ten frames, 0 to 9, three to a level: level 2 shows frame 6. The message is
    // read from the record after the check has run.
    ShowStrength(3 * level, record.message);
  }
  m_lastAccepted = text;
}

void CPersonalPasswordDlg::OnConfirmChanged() {
  if (HasOnlyAllowedCharacters(m_confirm->text())) return;
  // Emptying the box comes back here once with an allowed text, before the prompt is shown.
  m_confirm->clear();
  SetupPrompts::Program().Tell(this, QStringLiteral("新密码不能包含非法字符"), 0, 1);
}

bool CPersonalPasswordDlg::HasChanges() const {
  const QString current = m_old->text();
  if (current.isEmpty() && m_new->text().isEmpty() && m_confirm->text().isEmpty()) return false;
  // A wrong old password counts as a change even if both boxes are equal, so that CheckInput gets
  // to report it. An old password typed alone counts too and is then refused for the empty new
  // one.
  return !(!current.isEmpty() && current == m_new->text() &&
           Md5HexOf(current) == AccountEffects::Program().PasswordDigest());
}

QString CPersonalPasswordDlg::CheckInput() {
  const QString current = m_old->text();
  const QString next = m_new->text();
  const auto refuse = [](QLineEdit* box, const char16_t* text) {
    if (box) box->setFocus();
    return QString::fromUtf16(text);
  };
  if (current.isEmpty()) return refuse(m_old, u"对不起，旧密码不能为空！");
  // The old password is settled before the new one is looked at. A mismatch passes no box, so the
  // focus stays where it was.
  if (Md5HexOf(current) != AccountEffects::Program().PasswordDigest())
    return refuse(nullptr, u"对不起，旧密码错误！");
  if (next.isEmpty()) return refuse(m_new, u"对不起，新密码不能为空！");
  // Both limits are allowed lengths: 6 and 25 characters pass, 5 and 26 don't.
  if (next.size() < kMinLength || next.size() > kMaxLength)
    return refuse(m_new, u"对不起，新密码长度必须为6-25位！");
  if (m_confirm->text() != next) return refuse(m_confirm, u"对不起，新密码和确认密码不一致！");
  return QString();
}

bool CPersonalPasswordDlg::Submit() {
  const QString current = m_old->text();
  const QString next = m_new->text();
  if (current.isEmpty() && next.isEmpty() && m_confirm->text().isEmpty()) return false;
  StringPair record = RuleRecord();
  // While typing, a weak password only changes the display; here it stops the change, and the
  // boxes keep their contents for another try.
  if (CheckPasswordStrength(record, next) == kPasswordRejected) {
    SetupPrompts::Program().Tell(
        this,
        QStringLiteral("密码强度过弱（您可能只使用纯数字/字母/特殊字符，或与邮箱名/帐号相同），"
                       "为了保证您的帐号安全，请重设密码！"),
        0, 1);
    m_new->setFocus();
    return false;
  }
  const auto scrambled = ScrambleNewPassword(next);
  if (!scrambled) {  // only printable ASCII reaches here, whose form always fits
    LogError(__FILE__, __LINE__, u"password: the new password's form does not fit\r\n");
    return false;
  }
  // The new password's digest goes first, the old one's second. The boxes are emptied only after
  // the request is queued, so a failure above leaves the input in place.
  ChangePassword(Md5HexOf(next), Md5HexOf(current), *scrambled);
  ClearBoxes();
  return true;
}

void CPersonalPasswordDlg::ClearBoxes() {
  // Emptying a filled new box also runs OnNewPasswordChanged, which resets the strength picture to
  // frame 0 and removes the message.
  for (QLineEdit* box : {m_old, m_new, m_confirm})
    box->clear();
  m_lastAccepted.fill(u'\0');
  m_lastAccepted.clear();
}

void CPersonalPasswordDlg::DrawDialog(QPainter* dc) {
  CSetupPageDlg::DrawDialog(dc);
  if (m_strengthMessage.isEmpty()) return;
  dc->setPen(QColor(255, 0, 0));
  dc->setFont(font());
  dc->drawText(kMessagePlace, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_strengthMessage);
}
