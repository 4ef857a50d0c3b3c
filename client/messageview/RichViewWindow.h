#pragma once
// The window handle of a message view: a hidden child that takes the messages posted to the
// view (picture fetched, the picture tool bar's commands) and its timer, and hands them to the
// view. UI thread.

#include "Wnd.h"

class CRichEditCtrlEx;

class CRichViewWindow : public CWnd {
 public:
  explicit CRichViewWindow(CRichEditCtrlEx& view);

 protected:
  void OnTimer(UINT_PTR id) override;

 private:
  LRESULT OnPictureFetched(WPARAM wParam, LPARAM lParam);
  LRESULT OnItemCommand(WPARAM wParam, LPARAM lParam);

  CRichEditCtrlEx& m_view;

  DECLARE_MESSAGE_MAP()
};
