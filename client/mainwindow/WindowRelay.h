#pragma once
// An upward-call interface whose calls come from the connection's threads and are handed to one
// window as a posted message. The relay is registered for the whole run (the process thread may
// call it while the window goes), so it only posts to the handle of the window that is attached;
// a post to a gone handle does nothing.

#include <atomic>

#include "Wnd.h"

template <typename Calls>
class WindowRelay : public Calls {
 public:
  // The window the calls go to from now on; registers the relay.
  void Attach(HWND window) {
    m_window = window;
    Calls::Register(this);
  }
  // The window goes: calls go nowhere unless another window was attached meanwhile.
  void Detach(HWND window) {
    HWND expected = window;
    m_window.compare_exchange_strong(expected, HWND{});
  }

 protected:
  void Post(UINT message) const { ::PostMessage(m_window.load(), message); }

 private:
  std::atomic<HWND> m_window{HWND{}};
};
