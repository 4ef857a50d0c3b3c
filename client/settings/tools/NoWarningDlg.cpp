/*
 * Builds a small notice whose text follows the kind given at construction. Both buttons, the close
 * box and Esc leave through End, which stores the tick before the dialog closes with its result.
 * WarningWanted reads that stored value back; it is static and not consulted here, so the caller
 * has to ask it before showing the notice.
 */
#include "NoWarningDlg.h"

#include "InputMessage.h"
#include "ProfileIni.h"
#include "SkinFiles.h"
#include "StartSettings.h"

CNoWarningDlg::CNoWarningDlg(QWidget* parent, int kind)
    : CToolDialog(parent, QSize(280, 200), QStringLiteral("提示"), true), m_kind(kind) {}

QString CNoWarningDlg::MessageOf(int kind) {
  if (kind == 1) return QStringLiteral("主窗口热键注册失败！");
  if (kind == 2) return QStringLiteral("截图热键注册失败！");
  return QStringLiteral("热键注册失败！");
}

// The default of 0 makes a missing entry count as wanted.
bool CNoWarningDlg::WarningWanted() {
  return ProfileIni::GetInt(StartSettingsFile(), QStringLiteral("HotKey"), QStringLiteral("warn"),
                            0) == 0;
}

void CNoWarningDlg::CreateElements() {
  const int w = m_size.width(), h = m_size.height();
  AddCloseBox(kClose);
  AddElement(kNeverAgain, CExControl::kCheckBox, QStringLiteral("以后不再提示"),
             QRect(20, 81, 145, 16), g_skinColors.qcolor[10]);
  AddTabStopControl(&ElementAt(kNeverAgain));
  AddButton(kChange, QStringLiteral("更改热键"), QRect(w - 178, h - 42, 74, 27),
            QStringLiteral("V4_4_Btn_3.png"));
  AddButton(kCloseButton, QStringLiteral("关闭"), QRect(w - 94, h - 42, 74, 27),
            QStringLiteral("V4_4_Btn_3.png"));
  AddTitle(kTitle);
  AddElement(kMessage, CExControl::kLabel, MessageOf(m_kind), QRect(20, 58, w - 50, 16),
             g_skinColors.qcolor[10]);
  BuildTabOrder();
  ElementAt(kChange).SetFocusMark();
}

// An unticked box writes nothing, so a value stored earlier is not reset here.
void CNoWarningDlg::End(int result) {
  if (ElementAt(kNeverAgain).m_nCheck == 1)
    WriteStartSetValue(QStringLiteral("HotKey"), QStringLiteral("warn"), QStringLiteral("1"));
  EndDialogEx(result);
}

bool CNoWarningDlg::OnControlClick(int id) {
  if (id == kClose || id == kCloseButton) End(2);
  if (id == kChange) End(1);
  return true;
}

// The controls get the input first; Esc closes the notice only when none of them took it.
bool CNoWarningDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    End(2);
    return true;
  }
  return CToolDialog::PreTranslateMessage(msg);
}
