/*
 * Shows and edits a contact's e-mail address and telephone numbers, and shows the postal address
 * in view mode only. LoadSettings fills the boxes from the record; ValidateInput judges them and
 * SaveSettings copies them back without a check of its own, so validation has to come first.
 * SetViewMode takes its texts from the boxes, not from the record, and therefore needs a completed
 * load.
 */
#include "PersonalContactDlg.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "ContactInputCheck.h"

namespace {

constexpr COLORREF kLabel = RGB(137, 137, 137);
constexpr COLORREF kValue = RGB(57, 57, 57);

// Replaces the box's text by what a number may hold, the caret at the end.
void FilterNumberBox(QLineEdit* box, bool allowDash) {
  const QString kept = KeepPhoneCharacters(box->text(), allowDash);
  // setText fires textChanged and so brings the already filtered text back here, where the
  // comparison ends the round. Returning early also leaves the caret in place while permitted
  // characters are typed in the middle of a number.
  if (kept == box->text()) return;
  box->setText(kept);
  box->setCursorPosition(static_cast<int>(kept.size()));
}

}  // namespace

CPersonalContactDlg::CPersonalContactDlg(QWidget* frame, ProfileRecord& record)
    : CProfilePageDlg(frame, kNumber, record) {}

void CPersonalContactDlg::CreateElements() {
  AddElements({
      {kEmailLabel, CExControl::kLabel, u"电子邮件：", QRect(5, 42, 70, 15), kLabel},
      {kMobileLabel, CExControl::kLabel, u"移动电话：", QRect(5, 82, 70, 15), kLabel},
      {kTelLabel, CExControl::kLabel, u"办公电话：", QRect(5, 122, 70, 15), kLabel},
      {kAddressLabel, CExControl::kLabel, u"联系地址：", QRect(5, 162, 70, 15), kLabel},
      {kEmailText, CExControl::kLabel, u"", QRect(80, 42, 341, 15), kValue},
      {kMobileText, CExControl::kLabel, u"", QRect(80, 82, 341, 15), kValue},
      {kTelText, CExControl::kLabel, u"", QRect(80, 122, 341, 15), kValue},
      {kAddressText, CExControl::kLabel, u"", QRect(80, 162, 341, 120), kValue},
  });
  // The 120-pixel place has room for five full lines of 22 pixels.
  CExControl& address = ElementAt(kAddressText);
  address.m_bMultiLine = true;
  address.m_bWrapText = true;
  address.m_nLineHeight = 22;
  for (int id : {kEmailText, kMobileText, kTelText, kAddressText})
    ElementAt(id).SetVisible(false);
  m_email = AddEdit(QRect(80, 40, 280, 20), 256);
  m_mobile = AddEdit(QRect(80, 80, 280, 20), 64);
  m_tel = AddEdit(QRect(80, 120, 280, 20), 64);
  // A dash is let through in the office number only.
  connect(m_mobile, &QLineEdit::textChanged, this, [this] { FilterNumberBox(m_mobile, false); });
  connect(m_tel, &QLineEdit::textChanged, this, [this] { FilterNumberBox(m_tel, true); });
  // While the page is editable the address stays out of sight and SaveSettings leaves it alone;
  // the hidden box merely holds the text until SetViewMode copies it.
  m_address = new QPlainTextEdit(this);
  m_address->setGeometry(80, 160, 280, 120);
  m_address->setReadOnly(true);
  m_address->hide();
  ElementAt(kAddressLabel).SetVisible(false);
}

bool CPersonalContactDlg::LoadSettings() {
  m_email->setText(m_record.email);
  // The filters are already connected, so stored numbers pass through them too: what is shown, and
  // later saved, is the filtered form.
  m_mobile->setText(m_record.mobile);
  m_tel->setText(m_record.tel);
  m_address->setPlainText(m_record.address);
  return true;
}

bool CPersonalContactDlg::ValidateInput() {
  if (ViewMode()) return true;
  const ContactInputRefusal refusal =
      CheckContactInput(m_email->text(), m_mobile->text(), m_tel->text());
  if (refusal.field == ContactInputRefusal::kNone) return true;
  // kNone has been ruled out above, so the last branch stands for the office telephone.
  QLineEdit* box = refusal.field == ContactInputRefusal::kEmail    ? m_email
                   : refusal.field == ContactInputRefusal::kMobile ? m_mobile
                                                                   : m_tel;
  return Refuse(refusal.message, 2, box);
}

bool CPersonalContactDlg::SaveSettings() {
  if (ViewMode()) return true;
  m_record.email = m_email->text();
  m_record.mobile = m_mobile->text();
  m_record.tel = m_tel->text();
  return true;
}

void CPersonalContactDlg::SetViewMode() {
  CProfilePageDlg::SetViewMode();
  for (QLineEdit* box : {m_email, m_mobile, m_tel}) {
    box->setReadOnly(true);
    box->hide();
  }
  m_address->hide();
  ElementAt(kEmailText).m_strText = m_email->text();
  ElementAt(kMobileText).m_strText = m_mobile->text();
  ElementAt(kTelText).m_strText = m_tel->text();
  ElementAt(kAddressText).m_strText = m_address->toPlainText();
  for (int id : {kAddressLabel, kEmailText, kMobileText, kTelText, kAddressText})
    ElementAt(id).SetVisible(true);
  update();
}
