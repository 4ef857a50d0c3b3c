/*
 * Forwards to the window's own timers, so ids must not clash with others that window uses.
 */
#include "WndTimerHost.h"

#include "Wnd.h"

void WndTimerHost::SetTimer(UINT_PTR id, UINT elapseMs) {
  m_window.SetTimer(id, elapseMs);
}

void WndTimerHost::KillTimer(UINT_PTR id) {
  m_window.KillTimer(id);
}
