/*
 * Offers the three ways of accepting friend requests as radio buttons and reports both the loaded
 * and the checked type, so that a caller can tell whether it changed. Nothing is stored here.
 */
#include "PersonalFriendValDlg.h"

#include "FriendValidation.h"

namespace {
constexpr COLORREF kTitleColour = RGB(169, 169, 169);
constexpr COLORREF kText = RGB(68, 68, 68);
}  // namespace

CPersonalFriendValDlg::CPersonalFriendValDlg(QWidget* frame, ProfileRecord& record)
    : CProfilePageDlg(frame, kNumber, record) {}

void CPersonalFriendValDlg::CreateElements() {
  AddElements({
      {kTitle, CExControl::kLabel, u"请选择适合您的验证方式：", QRect(5, 43, 150, 15),
       kTitleColour},
      {kAnyone, CExControl::kRadioButton, u"允许任何人", QRect(160, 42, 100, 15), kText},
      {kVerify, CExControl::kRadioButton, u"需要验证信息", QRect(160, 73, 100, 15), kText},
      {kNobody, CExControl::kRadioButton, u"不允许任何人", QRect(160, 104, 100, 15), kText},
  });
}

bool CPersonalFriendValDlg::LoadSettings() {
  m_loaded = LoadFriendValidationType();
  // Type 2 gives kAnyone + 1, which is kVerify. This sum, its inverse in ChosenType and the range
  // test in OnElementClick all need the three ids to stay consecutive.
  if (m_loaded >= 1 && m_loaded <= 3)
    ChooseRadio(kAnyone + m_loaded - 1, {kAnyone, kVerify, kNobody});
  return true;
}

int CPersonalFriendValDlg::ChosenType() const {
  for (int id : {kAnyone, kVerify, kNobody})
    if (Checked(id)) return id - kAnyone + 1;
  return 0;
}

void CPersonalFriendValDlg::OnElementClick(int id) {
  if (id >= kAnyone && id <= kNobody) ChooseRadio(id, {kAnyone, kVerify, kNobody});
}
