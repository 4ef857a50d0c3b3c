/*
 * Connects the chat page's check boxes with its model and opens the two muted lists. Its data has
 * two homes: the pop-up and shake switches go through the user settings, the refusal of temporary
 * sessions through the contact settings. Both are read in LoadSettings and written in
 * SaveSettings, while the muted lists open straight from a click.
 */
#include "SetupChatDlg.h"

#include "ContactSettings.h"
#include "FriendFollowUps.h"
#include "NohintDlg.h"
#include "UserSetup.h"

namespace {
constexpr COLORREF kTitle = RGB(169, 169, 169);
constexpr COLORREF kText = RGB(68, 68, 68);
}  // namespace

// The default opener runs the window modally, so the click returns only when it is closed.
// SetOpenMuted can replace it.
CSetupChatDlg::CSetupChatDlg(QWidget* frame, UserSetup& setup)
    : CSetupPageDlg(frame, kNumber), m_setup(setup), m_openMuted([](QWidget* parent, int mode) {
        CNohintDlg dialog(parent, mode);
        dialog.DoModal();
      }) {}

void CSetupChatDlg::CreateElements() {
  AddElements({
      {kMessageTitle, CExControl::kLabel, u"消息设置", QRect(5, 8, 200, 15), kTitle},
      {kPopUp, CExControl::kCheckBox, u"自动弹出消息", QRect(5, 44, 200, 15), kText},
      {kShakeTitle, CExControl::kLabel, u"抖动设置", QRect(5, 80, 200, 15), kTitle},
      {kShake, CExControl::kCheckBox, u"允许接收窗口抖动", QRect(5, 116, 200, 15), kText},
      {kTempTitle, CExControl::kLabel, u"临时会话", QRect(), kTitle},
      {kRefuseTemp, CExControl::kCheckBox, u"不接收任何临时会话消息", QRect(), kText},
      {kMuteTitle, CExControl::kLabel, u"屏蔽消息提示", QRect(5, 152, 200, 15), kTitle},
      {kMutedPeople, CExControl::kPushButton, u"屏蔽会话管理", QRect(5, 188, 100, 25), kText},
      {kMutedGroups, CExControl::kPushButton, u"屏蔽群会话管理", QRect(120, 188, 100, 25), kText},
  });
  // Hidden, not left out: the box still holds the loaded state that SaveSettings reads.
  ElementAt(kTempTitle).SetVisible(false);
  ElementAt(kRefuseTemp).SetVisible(false);
  m_rules = {QLine(60, 14, 0, 14), QLine(60, 86, 0, 86), QLine(85, 158, 0, 158)};
}

bool CSetupChatDlg::LoadSettings() {
  m_model.Load(m_setup, LoadContactSettings(1));
  SetChecked(kPopUp, m_model.popUp);
  SetChecked(kShake, m_model.shake);
  SetChecked(kRefuseTemp, m_model.refuseTemporary);
  return true;
}

bool CSetupChatDlg::SaveSettings() {
  m_model.popUp = Checked(kPopUp);
  m_model.shake = Checked(kShake);
  m_model.refuseTemporary = Checked(kRefuseTemp);
  m_model.Save(m_setup);
  // Has to follow the reading of the box, because AllowTempChat compares it with the loaded value
  // to decide whether that value is kept.
  SaveAllowTempChat(static_cast<std::uint32_t>(m_model.AllowTempChat()));
  return true;
}

// Calling an empty std::function would throw, so a click does nothing when no opener is set.
void CSetupChatDlg::OnElementClick(int id) {
  if ((id == kMutedPeople || id == kMutedGroups) && m_openMuted)
    m_openMuted(this, id == kMutedPeople ? 0 : 1);
}
