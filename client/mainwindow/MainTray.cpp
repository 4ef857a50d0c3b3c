/*
 * Ties the tray icon to its backend and to the main window, passing window, style, presence and
 * tip on to the icon.
 */
#include "MainTray.h"

#include "AppGlobals.h"
#include "ContactInfo.h"
#include "TrayBackend.h"
#include "Wnd.h"

// The icon is built on the backend, which must not be null and must be declared before m_icon.
CMainTray::CMainTray(std::unique_ptr<TrayBackend> backend)
    : m_backend(std::move(backend)), m_icon(*m_backend) {}

CMainTray::~CMainTray() {
  m_icon.Delete();
}

QString CMainTray::TipText(const ContactInfo& own, bool mailStyleAccount,
                           const QString& loginName) {
  if (mailStyleAccount) return own.m_strAccount;
  return own.Details().m_strReserved.isEmpty() ? loginName : own.Details().m_strReserved;
}

void CMainTray::Start(CWnd* window, int trayStyle) {
  m_icon.LoadIcons(g_strIconIndexPath, g_strIconDataPath, trayStyle);
  m_icon.Add(window);
}

void CMainTray::ReAdd(CWnd* window, int presence, const QString& tip) {
  m_icon.Delete();
  m_icon.Add(window);
  // A newly added icon has lost its presence picture, so it is set again once adding succeeded.
  if (m_icon.addResult != 0) m_icon.SetIconIndex(presence);
  m_icon.SetTip(tip);
}

LRESULT CMainTray::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
  return m_icon.OnTrayNotify(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
}
