/*
 * Receives the posted messages and timer ticks of a message view through a window that never
 * appears on screen, and forwards each to the view.
 */
#include "RichViewWindow.h"

#include "ConnectionMessages.h"
#include "RichEditCtrlEx.h"
#include "RichToolBar.h"

BEGIN_MESSAGE_MAP(CRichViewWindow, CWnd)
ON_MESSAGE(kMsgPictureFetched, OnPictureFetched)
ON_MESSAGE(kMsgItemCommand, OnItemCommand)
END_MESSAGE_MAP()

CRichViewWindow::CRichViewWindow(CRichEditCtrlEx& view) : CWnd(&view), m_view(view) {
  setAttribute(Qt::WA_DontShowOnScreen);
  hide();
}

void CRichViewWindow::OnTimer(UINT_PTR id) {
  m_view.OnTimer(id);
}

LRESULT CRichViewWindow::OnPictureFetched(WPARAM wParam, LPARAM lParam) {
  // The unique_ptr owns the posted string and frees it on return; a null one is ignored.
  const std::unique_ptr<QString> path = kMsgPictureFetched.Take(lParam);
  if (path) m_view.OnPictureFetched(*path, wParam == 1);
  return 0;
}

LRESULT CRichViewWindow::OnItemCommand(WPARAM wParam, LPARAM) {
  m_view.OnItemCommand(int(wParam));
  return 0;
}
