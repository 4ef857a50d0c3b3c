#pragma once
// The timers of a window (CWnd::SetTimer): each tick reaches the window's OnTimer.

#include "TimerHost.h"

class CWnd;

class WndTimerHost : public TimerHost {
 public:
  explicit WndTimerHost(CWnd& window) : m_window(window) {}

  void SetTimer(UINT_PTR id, UINT elapseMs) override;
  void KillTimer(UINT_PTR id) override;

 private:
  CWnd& m_window;
};
