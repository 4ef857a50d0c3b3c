#pragma once
// The main window of a benchmark's sign-in: notes the sign-in's outcome and hands every other
// message to the run's handler, which takes the records it knows; what it does not take goes to
// the main window's routes (those of the models the run made).

#include <functional>

#include "Wnd.h"

class BenchWindow : public CWnd {
 public:
  using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;
  // signedIn runs once the sign-in is accepted: it asks for what the run needs.
  BenchWindow(Handler handler, std::function<void()> signedIn);
  bool SignedIn() const { return m_signedIn; }
  bool Failed() const { return m_failed; }
  // Runs the event loop until done() holds (true), the sign-in failed or timeoutMs passed.
  bool WaitFor(const std::function<bool()>& done, int timeoutMs) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  Handler m_handler;
  std::function<void()> m_onSignedIn;
  bool m_signedIn = false;
  bool m_failed = false;
};
