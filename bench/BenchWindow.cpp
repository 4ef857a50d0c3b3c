/*
 * Turns the sign-in's two outcome messages into flags, which WaitFor checks while the event loop
 * delivers messages to WindowProc.
 */
#include "BenchWindow.h"

#include <cstdio>
#include <utility>

#include "BenchWait.h"
#include "ConnectionMessages.h"

BenchWindow::BenchWindow(Handler handler, std::function<void()> signedIn)
    : m_handler(std::move(handler)), m_onSignedIn(std::move(signedIn)) {}

bool BenchWindow::WaitFor(const std::function<bool()>& done, int timeoutMs) const {
  // A failure ends the wait early, so done() is asked once more to tell that from success; it must
  // therefore still hold on a second call.
  return WaitUntil([&] { return m_failed || done(); }, timeoutMs) && done();
}

LRESULT BenchWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgSignInSucceeded) {
    m_signedIn = true;
    m_onSignedIn();
    return 0;
  }
  if (message == kMsgSignInFailed) {
    m_failed = true;
    const auto text = kMsgSignInFailed.Take(lParam);
    std::fprintf(stderr, "the sign-in failed (%u): %s\n", static_cast<unsigned>(wParam),
                 text ? qPrintable(*text) : "");
    return 0;
  }
  if (m_handler(message, wParam, lParam)) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}
