/*
 * Builds the profile page with a contact's basic data and, outside view mode, writes the edits
 * back to the record. CreateElements makes the boxes and the hidden value texts, so LoadSettings,
 * which fills the boxes from m_record, has to come after it. A chosen sex or a chooser result
 * changes only the page's own state and the shown picture; the record gets them in SaveSettings.
 * SetViewMode copies the boxes' contents into the value texts and therefore belongs after
 * LoadSettings. SetVisitorMode may come before or after SetViewMode and leads to the same visible
 * rows.
 */
#include "PersonalBaseDlg.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "BuiltInAvatars.h"
#include "SignatureEdit.h"
#include "StatementSupport.h"
#include "UserSetup.h"

namespace {

constexpr COLORREF kLabel = RGB(137, 137, 137);
constexpr COLORREF kValue = RGB(57, 57, 57);

}  // namespace

// Scaling, repainting and drawing all use this place. The line in DrawDialog has its own numbers
// and starts at this square's right edge, 69 + 85 = 154, so the two must be moved together.
const QRect CPersonalBaseDlg::kAvatarPlace(69, 4, 85, 85);

CPersonalBaseDlg::CPersonalBaseDlg(QWidget* frame, ProfileRecord& record, bool otherContact)
    : CProfilePageDlg(frame, kNumber, record),
      m_otherContact(otherContact),
      m_runChooser(&CHeaderSetupDlg::Choose) {}

void CPersonalBaseDlg::CreateElements() {
  // Some rows share a place: the remark lies on the account row (y 102) and the region on the
  // full-name label's row (y 222), so only one of each pair may be visible at a time.
  AddElements({
      {kChangeAvatar, CExControl::kPushButton, u"更改", QRect(214, 32, 80, 29), kLabel},
      {kAvatarLabel, CExControl::kLabel, u"头像：", QRect(5, 39, 60, 15), kLabel},
      {kAccountLabel, CExControl::kLabel, u"帐号：", QRect(5, 102, 70, 15), kLabel},
      {kNicknameLabel, CExControl::kLabel, u"昵称：", QRect(5, 142, 70, 15), kLabel},
      {kSexLabel, CExControl::kLabel, u"性别：", QRect(5, 180, 70, 15), kLabel},
      {kFullNameLabel, CExControl::kLabel, u"真实姓名：", QRect(5, 222, 70, 15), kLabel},
      {kSignatureLabel, CExControl::kLabel, u"个人签名：", QRect(5, 261, 70, 15), kLabel},
      {kRemarkLabel, CExControl::kLabel, u"备注：", QRect(5, 102, 70, 15), kLabel},
      {kRemarkText, CExControl::kLabel, u"", QRect(80, 102, 309, 15), kValue},
      {kRegionLabel, CExControl::kLabel, u"地区：", QRect(5, 222, 70, 15), kLabel},
      {kRegionText, CExControl::kLabel, u"", QRect(80, 222, 309, 60), kValue},
      {kNicknameText, CExControl::kLabel, u"", QRect(164, 14, 225, 24), kValue},
      {kAccountText, CExControl::kLabel, u"", QRect(80, 102, 309, 15), kValue},
      {kFullNameText, CExControl::kLabel, u"", QRect(80, 142, 309, 15), kValue},
      {kSexText, CExControl::kLabel, u"", QRect(80, 182, 309, 15), kValue},
      {kSignatureText, CExControl::kLabel, u"", QRect(80, 222, 309, 132), kValue},
  });
  // The nickname stands in bold as an item of the element's alternate font.
  ElementAt(kNicknameText).SetAltFont(16, 600, false, QStringLiteral("宋体"));
  // At 22 pixels a line, the 132-pixel place holds six lines of the wrapped signature.
  CExControl& signature = ElementAt(kSignatureText);
  signature.m_bMultiLine = true;
  signature.m_bWrapText = true;
  signature.m_nLineHeight = 22;
  for (int id : {kRemarkLabel, kRemarkText, kRegionLabel, kRegionText, kNicknameText, kAccountText,
                 kFullNameText, kSexText, kSignatureText})
    ElementAt(id).SetVisible(false);
  m_account = AddEdit(QRect(80, 100, 309, 20), 256);
  m_account->setReadOnly(true);
  m_nickname = AddEdit(QRect(80, 140, 309, 20), 64);
  m_nickname->setReadOnly(true);
  m_fullName = AddEdit(QRect(80, 220, 309, 20), 60);
  m_sex = new QComboBox(this);
  m_sex->setGeometry(77, 172, 80, 30);
  connect(m_sex, &QComboBox::currentIndexChanged, this, [this](int index) { OnSexChosen(index); });
  m_signature = new QPlainTextEdit(this);
  m_signature->setGeometry(80, 259, 308, 92);
  // Removing the surplus fires textChanged again; that second pass finds the text within the limit
  // and returns. The cut is made at the end, so 75 pasted characters lose the last 15, and an
  // insertion into a full box pushes out its tail.
  connect(m_signature, &QPlainTextEdit::textChanged, this, [this] {
    if (m_signature->toPlainText().size() <= kMaxSignature) return;
    QTextCursor cursor(m_signature->document());
    cursor.setPosition(kMaxSignature);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  });
}

bool CPersonalBaseDlg::LoadSettings() {
  // Filling the list and selecting an item change the current index, which would run OnSexChosen
  // and could set m_sexAvatar; SaveSettings would then replace the stored avatar though the user
  // chose nothing.
  const QSignalBlocker quiet(m_sex);
  m_sex->clear();
  // The positions in this list are the stored sex values (0 none, 1 男, 2 女), and SaveSettings
  // writes the index itself, so the order must stay.
  m_sex->addItems({m_otherContact ? QStringLiteral("未选择") : QStringLiteral("请选择"),
                   QStringLiteral("男"), QStringLiteral("女")});
  m_account->setText(m_record.account);
  m_nickname->setText(m_record.ShownNickname());
  m_fullName->setText(m_record.fullName);
  m_signature->setPlainText(m_record.signature);
  m_sex->setCurrentIndex(m_record.sex == 1 || m_record.sex == 2 ? m_record.sex : 0);
  // For id 42 the names are avatar_42 and avatar_42_big; the big picture is taken when it exists.
  // The path counts only when the record's avatar is kOwnPicture.
  const QString folder = UserFolderPath() + QStringLiteral("/avatar/avatar_%1");
  const QString small = folder.arg(m_record.id);
  const QString big = small + QStringLiteral("_big");
  ShowAvatar(m_record.avatar, QFile::exists(big) ? big : small);
  return true;
}

// Falls back to built-in picture 0 when the wanted one gives no image; if that is null too,
// m_avatar stays null and DrawDialog leaves the place empty. The picture is stretched to the
// square without keeping its proportions.
void CPersonalBaseDlg::ShowAvatar(int avatar, const QString& picturePath) {
  QImage picture = avatar == CHeaderSetupDlg::kOwnPicture ? AvatarPictureFile(picturePath)
                                                          : BuiltInAvatarPicture(avatar);
  if (picture.isNull()) picture = BuiltInAvatarPicture(0);
  m_avatar = picture.isNull() ? QImage()
                              : picture.scaled(kAvatarPlace.size(), Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation);
  update(kAvatarPlace);
}

bool CPersonalBaseDlg::SaveSettings() {
  if (ViewMode()) return true;
  m_record.fullName = m_fullName->text();
  m_record.signature = CSignatureEdit::CleanSignature(m_signature->toPlainText());
  m_record.sex =
      m_sex->currentIndex() == 1 || m_sex->currentIndex() == 2 ? m_sex->currentIndex() : 0;
  // A chooser result outranks a sex's default avatar; with neither, the record keeps the avatar it
  // had.
  if (m_newAvatar)
    m_record.avatar = m_newAvatar->avatar;
  else if (m_sexAvatar)
    m_record.avatar = *m_sexAvatar;
  return true;
}

void CPersonalBaseDlg::OnSexChosen(int index) {
  if (ViewMode() || m_newAvatar || UserSetup::Instance().headSelect != 0) return;
  // List positions and avatar numbers run crosswise: position 1 gives avatar 2, position 2 gives
  // avatar 1. Going back to position 0 stores a 0 instead of emptying the optional, so
  // SaveSettings then writes avatar 0.
  m_sexAvatar = index == 1 ? 2 : index == 2 ? 1 : 0;
  ShowAvatar(*m_sexAvatar, QString());
}

void CPersonalBaseDlg::ChooseAvatar() {
  if (ViewMode() || !m_runChooser) return;
  // The chooser is handed the latest choice of this page, or the record's avatar before there is
  // one. An empty result leaves the earlier choice and the shown picture untouched.
  const std::optional<AvatarChoice> choice =
      m_runChooser(this, m_record.id, m_newAvatar ? m_newAvatar->avatar : m_record.avatar);
  if (!choice) return;
  m_newAvatar = choice;
  ShowAvatar(choice->avatar, choice->bigPath);
}

void CPersonalBaseDlg::OnElementClick(int id) {
  if (id == kChangeAvatar) ChooseAvatar();
}

void CPersonalBaseDlg::SetViewMode() {
  CProfilePageDlg::SetViewMode();
  m_fullName->setReadOnly(true);
  m_signature->setReadOnly(true);
  m_sex->setEnabled(false);
  ElementAt(kChangeAvatar).SetVisible(false);
  ElementAt(kFullNameLabel).m_strText = QStringLiteral("姓名：");
  ShowValueTexts();
  update();
}

void CPersonalBaseDlg::ShowValueTexts() {
  for (QWidget* box : {static_cast<QWidget*>(m_account), static_cast<QWidget*>(m_nickname),
                       static_cast<QWidget*>(m_fullName), static_cast<QWidget*>(m_sex),
                       static_cast<QWidget*>(m_signature)})
    box->hide();
  ElementAt(kNicknameLabel).SetVisible(false);
  CExControl& nickname = ElementAt(kNicknameText);
  // This method can run twice, from SetViewMode and again from SetVisitorMode; without the
  // clearing the nickname would be added a second time.
  nickname.ClearItems();
  nickname.AddItem(m_nickname->text(), kValue, 2);
  // Position 0 is the prompt, not a value, so it must not appear as text.
  ElementAt(kSexText).m_strText = m_sex->currentIndex() == 0 ? QString() : m_sex->currentText();
  nickname.SetVisible(true);
  ElementAt(kSexText).SetVisible(true);
  if (m_visitor) {
    // A visitor has no account, full name or signature; its sex row stays between the remark
    // and the region.
    for (int id : {kAccountText, kFullNameText, kSignatureText})
      ElementAt(id).SetVisible(false);
    // An earlier pass for an ordinary contact may have moved the sex label to y 182, so label and
    // text both get fixed places here.
    ElementAt(kSexLabel).MoveTo(QRect(5, 180, 70, 15));
    ElementAt(kSexText).MoveTo(QRect(80, 180, 309, 15));
    return;
  }
  ElementAt(kAccountText).m_strText = m_account->text();
  ElementAt(kFullNameText).m_strText = m_fullName->text();
  ElementAt(kSignatureText).m_strText = m_signature->toPlainText();
  // Each label takes the height of its value text and keeps its own x and size. With the nickname
  // row gone the others move up: the full-name label goes from y 222 to 142, the signature label
  // from 261 to 222.
  for (const auto& [label, text] : {std::pair{kAccountLabel, kAccountText},
                                    {kFullNameLabel, kFullNameText},
                                    {kSexLabel, kSexText},
                                    {kSignatureLabel, kSignatureText}}) {
    const QRect value = ElementAt(text).ClientRect();
    const QRect place = ElementAt(label).ClientRect();
    ElementAt(label).MoveTo(QRect(place.x(), value.y(), place.width(), place.height()));
    ElementAt(text).SetVisible(true);
  }
}

void CPersonalBaseDlg::SetVisitorMode(const VisitorTexts& texts) {
  m_visitor = true;
  for (QWidget* box : {static_cast<QWidget*>(m_account), static_cast<QWidget*>(m_signature),
                       static_cast<QWidget*>(m_fullName)})
    box->hide();
  for (int id : {kAccountLabel, kSignatureLabel, kFullNameLabel})
    ElementAt(id).SetVisible(false);
  ElementAt(kRemarkText).m_strText = texts.remark;
  ElementAt(kRegionText).m_strText = texts.region;
  for (int id : {kRemarkLabel, kRemarkText, kRegionLabel, kRegionText})
    ElementAt(id).SetVisible(true);
  // In view mode the rows already stand as for an ordinary contact and must be laid out again;
  // otherwise a later SetViewMode does it and finds m_visitor set.
  if (ViewMode()) ShowValueTexts();
  update();
}

void CPersonalBaseDlg::DrawDialog(QPainter* dc) {
  // The base page paints first, so that the line and the avatar end up on top of it.
  CProfilePageDlg::DrawDialog(dc);
  dc->setPen(QColor(237, 237, 237));
  dc->drawLine(154, 46, width(), 46);
  if (!m_avatar.isNull()) dc->drawImage(kAvatarPlace.topLeft(), m_avatar);
}
