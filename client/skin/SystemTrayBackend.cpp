/*
 * Shows one notification icon through QSystemTrayIcon and posts its activations to the owner's
 * window as mouse messages. m_icon doubles as the state: Add creates it, Delete destroys it, and
 * Modify and Delete fail while it is null.
 */
#include "SystemTrayBackend.h"

#include "Wnd.h"

UINT TrayMouseMessage(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::DoubleClick:
      return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
      return WM_RBUTTONDOWN;
    case QSystemTrayIcon::Trigger:
      return WM_LBUTTONDOWN;
    case QSystemTrayIcon::MiddleClick:
      return WM_MBUTTONDOWN;
    // Gives 0, which the handler connected in Add does not post.
    case QSystemTrayIcon::Unknown:
      break;
  }
  return 0;
}

SystemTrayBackend::SystemTrayBackend() = default;

SystemTrayBackend::~SystemTrayBackend() = default;

bool SystemTrayBackend::AreaAvailable() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

QRect SystemTrayBackend::Geometry() const {
  return m_icon ? m_icon->geometry() : QRect();
}

bool SystemTrayBackend::Add(const TrayNotifyData& data) {
  if (!AreaAvailable()) return false;
  m_data = data;
  m_icon = std::make_unique<QSystemTrayIcon>(data.icon);
  m_icon->setToolTip(data.tip);
  // The handler reads m_data when the activation arrives, so a window, message or id changed by
  // Modify applies without connecting again.
  QObject::connect(m_icon.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     const UINT message = TrayMouseMessage(reason);
                     if (message != 0)
                       PostMessage(m_data.window, m_data.callbackMessage, m_data.uID, message);
                   });
  m_icon->show();
  return true;
}

bool SystemTrayBackend::Modify(const TrayNotifyData& data) {
  if (!m_icon) return false;
  m_data = data;
  m_icon->setIcon(data.icon);
  m_icon->setToolTip(data.tip);
  return true;
}

bool SystemTrayBackend::Delete(const TrayNotifyData&) {
  if (!m_icon) return false;
  // Destroying the icon also drops its connection, which captures this.
  m_icon.reset();
  return true;
}
