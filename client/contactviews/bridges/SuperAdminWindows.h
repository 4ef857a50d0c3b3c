#pragma once
// The keeper of the one group administration window (mode 0) of the signed-in period: it opens
// the window or brings the open one forward, reloads it when a group notice arrives and closes
// it when the account is no longer a super administrator (GroupAdminWindowCalls.h). The
// program registers it while the contact panes live. UI thread.

#include <QPointer>

#include "GroupAdminWindowCalls.h"
#include "contactviews/dialogs/SuperAdminDlg.h"

class CContactStore;
class ContactPanesForMainWindow;

class SuperAdminWindows final : public GroupAdminWindowCalls {
 public:
  SuperAdminWindows(CContactStore& store, ContactPanesForMainWindow& panes);
  ~SuperAdminWindows() override;

  bool IsOpen() override { return !m_window.isNull(); }
  void Open() override;
  void OnSuperAdminGroupReply() override;
  void CloseSuperAdminWindow() override;
  CSuperAdminDlg* Window() const { return m_window.data(); }

 private:
  CContactStore& m_store;
  ContactPanesForMainWindow& m_panes;
  QPointer<CSuperAdminDlg> m_window;
};
