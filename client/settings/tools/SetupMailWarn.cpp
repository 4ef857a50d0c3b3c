/*
 * Ties seven check boxes to seven settings through one table, kFolders. Entry i supplies the text,
 * the place, the key in the file and the UserSetup field of the check box with id kFirstFolder +
 * i. CreateElements makes the boxes and LoadSettings ticks them from the fields; SaveSettings goes
 * the other way, from the ticks to the keys.
 */
#include "SetupMailWarn.h"

#include "InputMessage.h"
#include "SkinFiles.h"
#include "UserSetup.h"

namespace {

// value is a pointer to a member, so one loop can read a different field of the same UserSetup for
// each entry.
struct Folder {
  const char16_t* text;
  QPoint place;
  const char* key;
  std::int32_t UserSetup::*value;
};
// The order decides the element ids. The number of entries must match kFolderCount: a shorter list
// would still compile, but leave entries with null pointers that the loops then use.
const Folder kFolders[CSetupMailWarn::kFolderCount] = {
    {u"收件箱", {20, 72}, "popsetmailinbox", &UserSetup::popSetMailInbox},
    {u"已发邮件", {100, 72}, "popsetmailoutbox", &UserSetup::popSetMailOutbox},
    {u"垃圾箱", {200, 72}, "popsetmailtrashbox", &UserSetup::popSetMailTrashbox},
    {u"传真夹", {20, 105}, "popsetmailfaxbox", &UserSetup::popSetMailFaxbox},
    {u"审核箱", {100, 105}, "popsetmailcheckbox", &UserSetup::popSetMailCheckbox},
    {u"监控箱", {200, 105}, "popsetmailmonitorbox", &UserSetup::popSetMailMonitorbox},
    {u"自定义邮件夹", {20, 138}, "popsetmailcustombox", &UserSetup::popSetMailCustombox},
};

}  // namespace

CSetupMailWarn::CSetupMailWarn(QWidget* parent, UserSetup& setup)
    : CToolDialog(parent, QSize(340, 250), QStringLiteral("系统设置"), false), m_setup(setup) {}

void CSetupMailWarn::CreateElements() {
  const int w = m_size.width(), h = m_size.height();
  AddElement(kHeading, CExControl::kLabel, QStringLiteral("来信提醒设置"),
             QRect(20, 15, w - 60, 15), g_skinColors.qcolor[5]);
  AddElement(kPrompt, CExControl::kLabel, QStringLiteral("请选择需要来信提醒的邮件夹："),
             QRect(20, 45, 300, 16), g_skinColors.qcolor[10]);
  // The boxes take the ids 3 to 9, directly below kClose with 10, so an eighth folder would need
  // the later ids moved.
  for (int i = 0; i < kFolderCount; ++i) {
    const Folder& folder = kFolders[i];
    CExControl& box =
        AddElement(kFirstFolder + i, CExControl::kCheckBox, QString::fromUtf16(folder.text),
                   QRect(folder.place, QSize(i % 3 == 2 ? 120 : 80, 15)), g_skinColors.qcolor[10]);
    AddTabStopControl(&box);
  }
  AddElement(kNote, CExControl::kLabel,
             QStringLiteral("注：当选择的邮件夹存在时，您的设置才会生效"), QRect(20, 161, 300, 15),
             RGB(150, 150, 150));
  AddCloseBox(kClose);
  AddButton(kOk, QStringLiteral("确定"), QRect(w - 178, h - 42, 74, 27),
            QStringLiteral("V4_4_Btn_3.png"));
  AddButton(kCancel, QStringLiteral("取消"), QRect(w - 94, h - 42, 74, 27),
            QStringLiteral("V4_4_Btn_3.png"));
  BuildTabOrder();
  // This comes last because it sets the state of check boxes that must already exist.
  LoadSettings();
}

void CSetupMailWarn::LoadSettings() {
  m_setup.Load();
  // Only the value 1 gives a tick. A field holding 2 shows as unticked, and saving then writes
  // "0".
  for (int i = 0; i < kFolderCount; ++i)
    ElementAt(kFirstFolder + i).SetCheckState(m_setup.*kFolders[i].value == 1 ? 1 : 0);
}

// All seven keys are written, whether or not their box was changed.
void CSetupMailWarn::SaveSettings() {
  for (int i = 0; i < kFolderCount; ++i)
    m_setup.WriteString(
        QStringLiteral("BaseSetup"), QLatin1String(kFolders[i].key),
        ElementAt(kFirstFolder + i).m_nCheck == 1 ? QStringLiteral("1") : QStringLiteral("0"));
}

bool CSetupMailWarn::OnControlClick(int id) {
  if (id == kClose || id == kCancel) EndDialogEx(IDCANCEL);
  if (id == kOk) {
    SaveSettings();
    EndDialogEx(IDOK);
  }
  return true;
}

// Controls see the key first, so Enter saves and closes only when none of them used it.
bool CSetupMailWarn::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    SaveSettings();
    EndDialogEx(IDOK);
    return true;
  }
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    EndDialogEx(IDCANCEL);
    return true;
  }
  return CToolDialog::PreTranslateMessage(msg);
}
