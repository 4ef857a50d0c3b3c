/*
 * Keeps the idle-status controls and a ReplySetupModel in step. The minutes text goes through the
 * model's SetMinutes on each edit and on each read, so the model decides which text stands. The
 * sendingDisabled flag is set at construction and overrules the auto-reply box in both enabling
 * and reading.
 */
#include "SetupReplayDlg.h"

#include <QComboBox>
#include <QLineEdit>

#include "UserSetup.h"

namespace {
constexpr COLORREF kTitle = RGB(169, 169, 169);
constexpr COLORREF kText = RGB(68, 68, 68);
}  // namespace

CSetupReplayDlg::CSetupReplayDlg(QWidget* frame, UserSetup& setup, bool sendingDisabled)
    : CSetupPageDlg(frame, kNumber), m_setup(setup) {
  m_model.sendingDisabled = sendingDisabled;
}

void CSetupReplayDlg::CreateElements() {
  AddElements({
      {kAutoState, CExControl::kCheckBox, u"自动切换状态", QRect(5, 8, 100, 15), kTitle},
      {kMinutesLabel, CExControl::kLabel, u"分钟鼠标键盘无动作时切换到", QRect(55, 44, 160, 15),
       kText},
      {kCancel, CExControl::kCheckBox, u"有鼠标键盘动作时自动取消离开/离线状态",
       QRect(5, 80, 280, 15), kText},
      {kAutoReply, CExControl::kCheckBox, u"离开时自动回复 (50字内)", QRect(5, 146, 150, 15),
       kText},
  });
  // Hidden but still created, because loading and reading go through its checked state.
  ElementAt(kAutoReply).SetVisible(false);
  m_rules = {QLine(100, 14, 0, 14)};
  m_minutes = AddEdit(QRect(6, 44, 43, 17), ReplySetupModel::kMinutesLength);
  // textEdited fires for the user's edits but not for setText, so putting the model's text back
  // does not call this again. The box is rewritten only when the model kept something else, as
  // setText would otherwise move the cursor during normal typing.
  connect(m_minutes, &QLineEdit::textEdited, this, [this](const QString& typed) {
    m_model.SetMinutes(typed);
    if (m_model.minutes != typed) {
      m_minutes->setText(m_model.minutes);
      m_minutes->setCursorPosition(static_cast<int>(m_model.minutes.size()));
    }
  });
  m_status = new QComboBox(this);
  // The order is relied on elsewhere: row 0 is away and row 1 offline, which toOffline is mapped
  // to and from.
  m_status->addItems({QStringLiteral("离开"), QStringLiteral("离线")});
  m_status->setGeometry(219, 38, 60, 25);
}

void CSetupReplayDlg::ApplyEnabling() {
  m_minutes->setEnabled(m_model.autoState);
  m_status->setEnabled(m_model.autoState);
  SetEnabled(kCancel, m_model.autoState);
  SetEnabled(kMinutesLabel, m_model.autoState);
  SetEnabled(kAutoReply, !m_model.sendingDisabled);
  update();
}

bool CSetupReplayDlg::LoadSettings() {
  m_model.Load(m_setup);
  SetChecked(kCancel, m_model.cancelOnActivity);
  SetChecked(kAutoState, m_model.autoState);
  m_minutes->setText(m_model.minutes);
  m_status->setCurrentIndex(m_model.toOffline ? 1 : 0);
  SetChecked(kAutoReply, m_model.autoReply);
  ApplyEnabling();
  return true;
}

void CSetupReplayDlg::ReadControls() {
  m_model.autoState = Checked(kAutoState);
  m_model.cancelOnActivity = Checked(kCancel);
  // With sendingDisabled true, even a checked box gives autoReply false.
  m_model.autoReply = Checked(kAutoReply) && !m_model.sendingDisabled;
  m_model.SetMinutes(m_minutes->text());
  m_model.toOffline = m_status->currentIndex() == 1;
}

void CSetupReplayDlg::OnElementClick(int) {
  ReadControls();
  ApplyEnabling();
}

bool CSetupReplayDlg::ValidateInput() {
  ReadControls();
  const QString refusal = m_model.Refusal();
  return refusal.isEmpty() || Refuse(refusal, 2, m_minutes);
}

bool CSetupReplayDlg::SaveSettings() {
  ReadControls();
  m_model.Save(m_setup);
  return true;
}
