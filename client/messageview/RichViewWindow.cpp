#include "RichViewWindow.h"

#include "ConnectionMessages.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"

BEGIN_MESSAGE_MAP(CRichViewWindow, CWnd)
ON_MESSAGE(kMsgPictureFetched, OnPictureFetched)
ON_MESSAGE(kMsgVoiceClipReady, OnVoiceClipReady)
ON_MESSAGE(kMsgVideoClipReady, OnVideoClipReady)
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
  const std::unique_ptr<QString> path = kMsgPictureFetched.Take(lParam);
  if (path) m_view.OnPictureFetched(*path, wParam == 1);
  return 0;
}

LRESULT CRichViewWindow::OnVoiceClipReady(WPARAM, LPARAM lParam) {
  // Whether the clip plays is decided by preparing it, not by the worker's flag.
  const std::unique_ptr<QString> path = kMsgVoiceClipReady.Take(lParam);
  if (path) m_view.OnVoiceMessage(*path);
  return 0;
}

LRESULT CRichViewWindow::OnVideoClipReady(WPARAM wParam, LPARAM lParam) {
  const std::unique_ptr<QString> path = kMsgVideoClipReady.Take(lParam);
  if (path) m_view.OnVideoMessage(*path, wParam == 1);
  return 0;
}

LRESULT CRichViewWindow::OnItemCommand(WPARAM wParam, LPARAM) {
  m_view.OnItemCommand(int(wParam));
  return 0;
}
