#pragma once
// A dialog: a top-level window that runs modally (DoModal) or modeless (Create).

#include "Wnd.h"

class QEventLoop;

class CDialog : public CWnd {
 public:
  explicit CDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);
  ~CDialog() override;

  // Calls OnInitDialog, shows the window and runs a nested event loop (posted messages and
  // timers keep running) until EndDialog; hides the window and returns EndDialog's code.
  // The parent's window takes no input meanwhile. -1 when the dialog is already running.
  INT_PTR DoModal();
  // Modeless: calls OnInitDialog and shows the window.
  bool Create();
  // Ends a modal run with this code (or hides a modeless dialog).
  void EndDialog(INT_PTR result);

  bool IsModalRunning() const { return m_loop != nullptr; }

 protected:
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  // Escape calls OnCancel, Enter OnOK; the close button calls OnCancel.
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QEventLoop* m_loop = nullptr;
  bool m_ended = false;  // EndDialog came during the modal run (possibly before the loop started)
  INT_PTR m_result = IDCANCEL;
};
