#pragma once
// What the tray icon asks of the desktop's notification area: add, change and remove one
// icon. The backend reports the mouse on the icon by posting the record's callback message to
// its window (wParam the icon id, lParam the mouse message, as WM_LBUTTONDBLCLK).
// The desktop implementation is SystemTrayBackend; tests record the calls.

#include <QIcon>
#include <QRect>
#include <QString>

#include "InputMessage.h"
#include "WinTypes.h"

// The icon's record (the shell's notify-icon data).
struct TrayNotifyData {
  HWND window{};             // told about the mouse on the icon
  UINT uID = 0;              // the icon's id, passed back as wParam
  UINT callbackMessage = 0;  // posted to window
  QIcon icon;
  QString tip;  // at most 127 characters
};

class TrayBackend {
 public:
  virtual ~TrayBackend() = default;
  // Each returns false when the desktop refused.
  virtual bool Add(const TrayNotifyData& data) = 0;
  virtual bool Modify(const TrayNotifyData& data) = 0;
  virtual bool Delete(const TrayNotifyData& data) = 0;
  // Whether the desktop has a notification area now.
  virtual bool AreaAvailable() const = 0;
  // The icon's area on the screen; empty where the desktop does not tell (then only the
  // icon's own mouse reports say where the pointer is).
  virtual QRect Geometry() const { return {}; }
};
