// The conversation window's timers: each one calls its member function.

#include "ChatDlg.h"

void CChatDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerVisitorTyping:
      HideVisitorTyping();
      break;
    case kTimerScrollToEnd:
      ScrollHistoryToEnd();
      break;
    default:
      CTenSileDialog::OnTimer(id);
      break;
  }
}
