// The conversation window's timers: each case calls the member that does the work.

#include "ChatDlg.h"
#include "ChatTimerIds.h"

void CChatDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case ChatTimer::kShake:
      ShakeStep();
      break;
    default:
      break;
  }
  CTenSileDialog::OnTimer(id);
}
