#pragma once
// The timers of the message view's pop-ups (tool bar, strips, shake tip) and of the picture
// viewer. The windows start and stop them here: normally they are the windows' own timers; a
// test switches the source to manual, and then a timer is only marked as running and the
// test runs each tick itself (the window's OnTimer), so that no real tick lands in the middle
// of a test. UI thread.

#include "Wnd.h"

class PopupTimers {
 public:
  static void Start(CWnd& window, UINT_PTR id, UINT periodMs);
  static void Stop(CWnd& window, UINT_PTR id);
  static bool IsRunning(const CWnd& window, UINT_PTR id);
  // The period a running timer was started with; 0 when it does not run.
  static UINT Period(const CWnd& window, UINT_PTR id);
  // Forgets the window's timers (its destructor).
  static void Forget(const CWnd& window);

  // While this object lives the timers are manual.
  class ManualScope {
   public:
    ManualScope();
    ~ManualScope();
    ManualScope(const ManualScope&) = delete;
    ManualScope& operator=(const ManualScope&) = delete;
  };
};
