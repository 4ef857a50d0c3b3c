#pragma once
// Where the main window's models arm their timers: the window's own timers (CWnd::SetTimer),
// or a test's clock that fires them when it is moved on. Every tick comes back as the owner's
// OnTimer(id).

#include "WinTypes.h"

class TimerHost {
 public:
  virtual ~TimerHost() = default;
  // Starts (or restarts) the timer with this id.
  virtual void SetTimer(UINT_PTR id, UINT elapseMs) = 0;
  virtual void KillTimer(UINT_PTR id) = 0;
};
