// The conversation window's timers: each one calls its member function.

#include "ChatDlg.h"
#include "ChatTimerIds.h"

void CChatDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case ChatTimer::kAssistTimeout:
      CheckAssistTimeout();
      break;
    case ChatTimer::kCaptureFromMenu:
    case ChatTimer::kCaptureAfterHiding:
      KillTimer(id);
      StartDeferredCapture(id == ChatTimer::kCaptureAfterHiding);
      break;
    default:
      CTenSileDialog::OnTimer(id);
      break;
  }
}
