#include "HistorySearchIndex.h"
#include "QuitSequence.h"

#include "FileIdCounter.h"
#include "HotKeys.h"
#include "IncomingEventCalls.h"
#include "Log.h"
#include "LoginSession.h"
#include "ProcessExit.h"
#include "RecvThread.h"
#include "SchemaUpgrade.h"
#include "SessionRequests.h"
#include "ShellHelpers.h"
#include "SignInValues.h"
#include "Sqlite.h"
#include "TrayIcon.h"
#include "UserSetup.h"

namespace {
CProcessThread* ConnectionThread() {
  CRecvThread* receive = LoginSession::ReceiveThread();
  return receive ? receive->ProcessThread() : nullptr;
}
}  // namespace

bool CQuitSequence::SendLogoff() const {
  Logout();
  // The process thread sends the log-off once the requests before it are through, then ends
  // the connection and returns.
  CProcessThread* process = ConnectionThread();
  if (!process) return true;
  if (process->WaitForEnd(m_flushTime)) return true;
  LogError(__FILE__, __LINE__, u"退出时离线请求未能及时发出\r\n");
  return false;
}

void CQuitSequence::Run(int ownPresence, const UserSetup& setup) {
  if (ownPresence != 0) SendLogoff();
  // From here on the connection's threads end instead of starting anything new.
  ProgramExitingFlag = true;
  if (CProcessThread* process = ConnectionThread()) process->Wake();
  StopHistorySearchIndexing();
  // The received messages still waiting are stored; closing the files waits for their writers.
  IncomingEventCalls::Current().FinishWaitingMessages();
  CSqlite::CloseSharedHandles();
  CloseFeedDatabase();
  FileIdCounter::Save(setup);
  DeleteTempFolder();
  m_hotKeys.UnregisterHotKeys(setup);
  m_tray.Delete();
  CloseLogFile();
  m_exit.Exit(kExitCode);
}
