/*
 * Shows the sound settings through a SoundSetupModel and reads them back before each check, save
 * or change of enabling. A click is handled in a fixed order: the radio pair or the file chooser
 * changes the controls, ReadControls copies them into the model, and ApplyEnabling derives from it
 * what can be used.
 */
#include "SetupVoiceDlg.h"

#include <QLineEdit>

#include "AppPaths.h"
#include "SetupPrompts.h"
#include "UserSetup.h"

namespace {
constexpr COLORREF kTitleColour = RGB(169, 169, 169);
constexpr COLORREF kText = RGB(68, 68, 68);
}  // namespace

CSetupVoiceDlg::CSetupVoiceDlg(QWidget* frame, UserSetup& setup)
    : CSetupPageDlg(frame, kNumber), m_setup(setup) {}

void CSetupVoiceDlg::CreateElements() {
  AddElements({
      {kTitle, CExControl::kLabel, u"声音设置", QRect(5, 8, 60, 15), kTitleColour},
      {kSoundOff, CExControl::kRadioButton, u"关闭声音", QRect(5, 38, 90, 15), kText},
      {kSoundOn, CExControl::kRadioButton, u"开启声音", QRect(5, 68, 90, 15), kText},
      {kMessage, CExControl::kCheckBox, u"消息声音", QRect(5, 98, 90, 15), kText},
      {kBrowseMessage, CExControl::kPushButton, u"浏览", QRect(230, 127, 70, 25), kText},
      {kOnline, CExControl::kCheckBox, u"上线通知", QRect(5, 190, 90, 15), kText},
      {kBrowseOnline, CExControl::kPushButton, u"浏览", QRect(230, 217, 70, 25), kText},
  });
  m_rules = {QLine(60, 14, 0, 14)};
  m_messageBox = AddEdit(QRect(28, 132, 193, 19), 1024);
  m_onlineBox = AddEdit(QRect(28, 222, 193, 19), 1024);
}

// Enabling has two levels: the master switch frees the two check boxes, and each of those frees
// its own path box and browse button. With soundOn true, messageOn true and onlineOn false, the
// message path can be edited while the online path stays grey.
void CSetupVoiceDlg::ApplyEnabling() {
  SetEnabled(kMessage, m_model.soundOn);
  SetEnabled(kOnline, m_model.soundOn);
  const bool message = m_model.soundOn && m_model.messageOn;
  const bool online = m_model.soundOn && m_model.onlineOn;
  SetEnabled(kBrowseMessage, message);
  SetEnabled(kBrowseOnline, online);
  m_messageBox->setEnabled(message);
  m_onlineBox->setEnabled(online);
  update();
}

bool CSetupVoiceDlg::LoadSettings() {
  m_model.Load(m_setup);
  m_messageBox->setText(m_model.messagePath);
  m_onlineBox->setText(m_model.onlinePath);
  ChooseRadio(m_model.soundOn ? kSoundOn : kSoundOff, {kSoundOn, kSoundOff});
  SetChecked(kMessage, m_model.messageOn);
  SetChecked(kOnline, m_model.onlineOn);
  ApplyEnabling();
  return true;
}

// Paths are read from disabled boxes too, so a sound switched off and on again still has its path.
void CSetupVoiceDlg::ReadControls() {
  m_model.soundOn = Checked(kSoundOn);
  m_model.messageOn = Checked(kMessage);
  m_model.onlineOn = Checked(kOnline);
  m_model.messagePath = m_messageBox->text();
  m_model.onlinePath = m_onlineBox->text();
}

void CSetupVoiceDlg::Browse(QLineEdit& box) {
  const std::optional<QString> file =
      SetupPrompts::Program().ChooseWaveFile(this, AppPaths::ProgramPath(QStringLiteral("sound")));
  // Without a chosen file the box keeps its old path.
  if (file) box.setText(*file);
}

void CSetupVoiceDlg::OnElementClick(int id) {
  if (id == kSoundOn || id == kSoundOff) ChooseRadio(id, {kSoundOn, kSoundOff});
  if (id == kBrowseMessage) Browse(*m_messageBox);
  if (id == kBrowseOnline) Browse(*m_onlineBox);
  // Has to follow Browse, so that the model picks up the path just chosen.
  ReadControls();
  ApplyEnabling();
}

bool CSetupVoiceDlg::ValidateInput() {
  ReadControls();
  const QString refusal = m_model.Refusal();
  return refusal.isEmpty() || Refuse(refusal, 0, nullptr);
}

bool CSetupVoiceDlg::SaveSettings() {
  ReadControls();
  m_model.Save(m_setup);
  return true;
}
