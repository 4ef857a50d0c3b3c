#include "ChangedAccountNotice.h"

#include "KivDlg.h"
#include "MainWindowDesktop.h"
#include "MsgBoxDlg.h"
#include "OwnPresence.h"

void SignOffChangedAccount(CKivDlg& window, int mark) {
  window.m_nAccountChanged = mark;
  window.Desktop().OwnPresence().SetStatusOffline();
  window.Desktop().OwnPresence().UpdateOwnAvatar();
  CMsgBoxDlg box(&window, QStringLiteral("登录帐号信息改变，请重新登录！"),
                 QStringLiteral("下线通知"), 0, true);
  box.m_nLayout = 2;
  box.m_nIcon = 0;
  box.m_nOfflineNotice = 1;
  box.m_bRelogin = true;
  if (box.DoModal() == 1 && box.m_bReloginChosen) {
    window.RestartProgram(QStringLiteral("changeuser"));
    window.QuitApplication();
  }
}
