/*
 * Keeps a single administration window: Open restores a live one or builds a new one, and the
 * other calls do nothing while none exists.
 */
#include "contactviews/bridges/SuperAdminWindows.h"

#include "AccountStatus.h"
#include "SignInValues.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"
#include "contactviews/dialogs/PanePromptDialogs.h"
#include "contactviews/panes/PublicGroupPaneList.h"
#include "contactviews/panes/UserListDlg.h"

SuperAdminWindows::SuperAdminWindows(CContactStore& store, ContactPanesForMainWindow& panes)
    : m_store(store), m_panes(panes) {}

SuperAdminWindows::~SuperAdminWindows() {
  // The window has no parent and its callbacks use this object, so it must go first; deleting null
  // does nothing.
  delete m_window.data();
}

void SuperAdminWindows::Open() {
  if (m_window) {
    m_window->RestoreWindow();
    return;
  }
  CSuperAdminDlg::Host host;
  host.accountStatus = [] { return AccountStatusCode(); };
  host.dismissThroughPane = [this](std::int32_t localId) {
    CUserListDlg* pane = m_panes.Pane(3);
    auto* list = pane ? dynamic_cast<PublicGroupPaneList*>(pane->PaneList()) : nullptr;
    // The request is dropped when pane 3 is absent or holds another kind of list.
    if (!list) return;
    PanePromptDialogs prompts(m_window, pane->Host());
    list->Groups().DismissGroupFromAdminWindow(localId, prompts);
  };
  // Forgetting the window here makes the next Open build a new one.
  host.closed = [this] { m_window.clear(); };
  m_window = new CSuperAdminDlg(nullptr, CSuperAdminModel::kGroups, m_store, std::move(host));
  m_window->Create();
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void SuperAdminWindows::OnSuperAdminGroupReply() {
  if (m_window) m_window->ReloadGroups();
}

void SuperAdminWindows::CloseSuperAdminWindow() {
  if (m_window) m_window->CloseOrHide();
}
