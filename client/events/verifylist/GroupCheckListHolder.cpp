/*
 * Keeps at most one verification list window and makes itself reachable as the current
 * GroupCheckListCalls while it lives.
 */
#include "GroupCheckListHolder.h"

GroupCheckListHolder::GroupCheckListHolder(CGroupCheckRecords& records) : m_records(records) {
  Register(this);
}

GroupCheckListHolder::~GroupCheckListHolder() {
  // Unregisters only itself, so a holder registered later stays in place.
  if (&Current() == this) Register(nullptr);
  // The QPointer is null once the window has deleted itself, and deleting null does nothing.
  delete m_window.data();
}

void GroupCheckListHolder::OpenGroupCheckList() {
  if (m_window) {
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
    // The window that is already open does not run OnInitDialog again, so its count and rows are
    // brought up to date here.
    m_window->ResetCheckMessageCount();
    m_window->RefreshCheckMessages();
    return;
  }
  m_window = new CGroupCheckListDlg(m_records);
  m_window->Create();
  m_window->raise();
  m_window->activateWindow();
}

void GroupCheckListHolder::RefreshCheckMessages() {
  if (m_window) m_window->RefreshCheckMessages();
}
