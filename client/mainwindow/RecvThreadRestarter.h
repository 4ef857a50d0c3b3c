#pragma once
// Restarts the receive thread that the sign-in left in LoginSession, aimed at a window.

#include "LoginRestarter.h"
#include "WinTypes.h"

class RecvThreadRestarter : public LoginRestarter {
 public:
  explicit RecvThreadRestarter(HWND window) : m_window(window) {}

  bool Restart(int presence) override;

 private:
  HWND m_window;
};
