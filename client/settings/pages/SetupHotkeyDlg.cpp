/*
 * Carries the hot-key values between the user setup, a HotKeySetupModel and the page's controls.
 * Loading fills the model first and the controls from it; a click, the check and the save each go
 * the other way, reading the controls back before the model is used. Enabling is worked out from
 * the model alone, so ApplyEnabling has to follow whatever changed the model.
 */
#include "SetupHotkeyDlg.h"

#include "HotKeyEdit.h"
#include "UserSetup.h"

namespace {
constexpr COLORREF kTitle = RGB(169, 169, 169);
constexpr COLORREF kText = RGB(68, 68, 68);
}  // namespace

CSetupHotkeyDlg::CSetupHotkeyDlg(QWidget* frame, UserSetup& setup)
    : CSetupPageDlg(frame, kNumber), m_setup(setup) {}

void CSetupHotkeyDlg::CreateElements() {
  AddElements({
      {kUseKey, CExControl::kCheckBox, u"使用热键", QRect(5, 8, 100, 15), kTitle},
      {kMainLabel, CExControl::kLabel, u"主窗口热键：", QRect(5, 44, 75, 15), kText},
      {kMainDefault, CExControl::kRadioButton, u"默认热键       Ctrl+Alt+Y", QRect(81, 41, 180, 15),
       kText},
      {kMainCustom, CExControl::kRadioButton, u"自定义热键", QRect(81, 77, 85, 15), kText},
      {kCaptureLabel, CExControl::kLabel, u"截图热键：", QRect(5, 116, 75, 15), kText},
      {kCaptureDefault, CExControl::kRadioButton, u"默认热键       Ctrl+Alt+M",
       QRect(81, 113, 180, 15), kText},
      {kCaptureCustom, CExControl::kRadioButton, u"自定义热键", QRect(81, 149, 85, 15), kText},
  });
  m_rules = {QLine(80, 15, 0, 15)};
  m_mainBox = new HotKeyEdit(this);
  m_mainBox->setFrame(false);
  m_mainBox->setGeometry(171, 78, 100, 19);
  m_captureBox = new HotKeyEdit(this);
  m_captureBox->setFrame(false);
  m_captureBox->setGeometry(171, 150, 100, 19);
  FrameEdit(m_mainBox);
  FrameEdit(m_captureBox);
}

// A key box takes keys only while hot keys are on and its own row is set to custom. With useKey
// true and mainDefault false the main box is enabled and captures; with mainDefault true it does
// neither. One value drives both calls, so the two can't disagree.
void CSetupHotkeyDlg::ApplyEnabling() {
  for (int id : {kMainDefault, kMainCustom, kCaptureDefault, kCaptureCustom})
    SetEnabled(id, m_model.useKey);
  const bool mainCaptures = m_model.useKey && !m_model.mainDefault;
  const bool captureCaptures = m_model.useKey && !m_model.captureDefault;
  m_mainBox->setEnabled(mainCaptures);
  m_mainBox->SetCapture(mainCaptures);
  m_captureBox->setEnabled(captureCaptures);
  m_captureBox->SetCapture(captureCaptures);
  update();
}

bool CSetupHotkeyDlg::LoadSettings() {
  m_model.Load(m_setup);
  SetChecked(kUseKey, m_model.useKey);
  ChooseRadio(m_model.mainDefault ? kMainDefault : kMainCustom, {kMainDefault, kMainCustom});
  ChooseRadio(m_model.captureDefault ? kCaptureDefault : kCaptureCustom,
              {kCaptureDefault, kCaptureCustom});
  m_mainBox->setText(m_model.mainKey);
  m_captureBox->setText(m_model.captureKey);
  ApplyEnabling();
  return true;
}

// The custom buttons are not read, since each is the opposite of the default button it is paired
// with. The key texts are taken even while the default is chosen.
void CSetupHotkeyDlg::ReadControls() {
  m_model.useKey = Checked(kUseKey);
  m_model.mainDefault = Checked(kMainDefault);
  m_model.captureDefault = Checked(kCaptureDefault);
  m_model.mainKey = m_mainBox->text();
  m_model.captureKey = m_captureBox->text();
}

void CSetupHotkeyDlg::OnElementClick(int id) {
  switch (id) {
    case kMainDefault:
    case kMainCustom:
      ChooseRadio(id, {kMainDefault, kMainCustom});
      break;
    case kCaptureDefault:
    case kCaptureCustom:
      ChooseRadio(id, {kCaptureDefault, kCaptureCustom});
      break;
    default:
      break;
  }
  ReadControls();
  ApplyEnabling();
  // Focus comes after ApplyEnabling because Qt gives none to a disabled widget, and the box may
  // have been enabled only by this click.
  if (id == kMainCustom) m_mainBox->setFocus();
  if (id == kCaptureCustom) m_captureBox->setFocus();
}

bool CSetupHotkeyDlg::ValidateInput() {
  ReadControls();
  const QString refusal = m_model.Refusal();
  if (refusal.isEmpty()) return true;
  Refuse(refusal, 2, m_captureBox);
  m_captureBox->setCursorPosition(static_cast<int>(m_captureBox->text().size()));
  return false;
}

bool CSetupHotkeyDlg::SaveSettings() {
  ReadControls();
  m_model.Save(m_setup);
  return true;
}

void CSetupHotkeyDlg::OnShown() {
  // Later showings leave the focus alone, as the flag is never set again.
  if (!m_firstShow) return;
  m_firstShow = false;
  RestoreFocus();
  ElementAt(kUseKey).SetFocusMark();
}
