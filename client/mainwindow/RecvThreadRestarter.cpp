#include "RecvThreadRestarter.h"

#include "AppGlobals.h"
#include "LoginSession.h"
#include "RecvThread.h"
#include "SignInValues.h"

bool RecvThreadRestarter::Restart(int presence) {
  CRecvThread* thread = LoginSession::ReceiveThread();
  if (thread == nullptr) return false;
  // Stopping aborts the connection, so a thread blocked in a receive ends at once.
  thread->StopAndWait();
  thread->m_bStop = false;
  // The account as the user entered it; the route answer may have given it another form.
  const QString entered = SignInValues::EnteredAccount();
  thread->SetAccount(entered.isEmpty() ? SignInValues::SignInAccount() : entered);
  thread->SetPassword(g_strPasswordMd5);
  thread->SetWindow(m_window);
  thread->SetStatus(static_cast<std::uint32_t>(presence));
  thread->Start();
  return true;
}
