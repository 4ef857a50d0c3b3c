#pragma once
// What other processes of the same OS user ask of the signed-in client, through the channel
// of its account: "show yourself" from a second start for the account arrives at the main
// window as WM_USER+2043 with the contact id the other start found, "reload the skin" as
// WM_USER+2005 and "quit" as WM_USER+1001. UI thread.

#include <QString>

#include <memory>

#include "WinTypes.h"

class InstanceChannel;

constexpr UINT WM_QUIT_REQUEST = WM_USER + 1001;         // 2025: quit the program
constexpr UINT WM_ACTIVATE_REQUEST = WM_USER + 2043;     // 3067: wParam the contact id
constexpr UINT WM_RELOAD_SKIN_REQUEST = WM_USER + 2005;  // 3029: the chosen skin changed

class CInstanceRequests {
 public:
  explicit CInstanceRequests(HWND window);
  ~CInstanceRequests();

  // Listens for the account; false when another live instance already listens for it.
  bool Listen(const QString& account);

 private:
  HWND m_window;
  std::unique_ptr<InstanceChannel> m_channel;
};
