#pragma once
// The tray backend of a desktop: a QSystemTrayIcon. A double click on the icon arrives as
// WM_LBUTTONDBLCLK, the context request as WM_RBUTTONDOWN, a single click as WM_LBUTTONDOWN
// and a middle click as WM_MBUTTONDOWN. Without a notification area Add fails, so that the
// owner tries again later.

#include <QSystemTrayIcon>

#include <memory>

#include "TrayBackend.h"

// The mouse message of an activation of the tray icon.
UINT TrayMouseMessage(QSystemTrayIcon::ActivationReason reason);

class SystemTrayBackend : public TrayBackend {
 public:
  SystemTrayBackend();
  ~SystemTrayBackend() override;

  bool Add(const TrayNotifyData& data) override;
  bool Modify(const TrayNotifyData& data) override;
  bool Delete(const TrayNotifyData& data) override;
  bool AreaAvailable() const override;
  QRect Geometry() const override;

 private:
  std::unique_ptr<QSystemTrayIcon> m_icon;
  TrayNotifyData m_data;
};
