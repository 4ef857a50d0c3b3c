#pragma once
// The small modal pop-up shown while a history export or import runs: 130 x 32 pixels centred
// on a point, a spinning picture and "正在导出..." or "正在导入...".
//
// Once shown it posts itself 3081 (export) or 3082 (import), whose handler starts the work on
// a worker thread. The worker runs the function it was given (which gathered everything it
// needs before the pop-up opened), keeps the outcome and posts 3083 to the pop-up's handle: it
// touches no window. 3083 joins the worker and ends the pop-up with 1. The pop-up cannot be
// closed meanwhile.

#include <QPoint>

#include <functional>
#include <memory>
#include <thread>

#include "ExControl.h"
#include "ExDialog.h"
#include "ExportRequest.h"

class CMyPicture;

constexpr UINT WM_MSR_START_EXPORT = WM_USER + 2057;  // 3081
constexpr UINT WM_MSR_START_IMPORT = WM_USER + 2058;  // 3082
constexpr UINT WM_MSR_DONE = WM_USER + 2059;          // 3083

class CMsrProcessDlg : public CExDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum Mode { kExport = 0, kImport = 1 };
  using Work = std::function<TransferOutcome()>;

  // centre: screen coordinates.
  CMsrProcessDlg(QWidget* parent, int mode, QPoint centre, Work work);
  ~CMsrProcessDlg() override;

  // The work's outcome, once the pop-up has ended.
  const TransferOutcome& Outcome() const { return m_outcome; }
  QString LabelText() const { return m_lblText.m_strText; }
  bool WorkStarted() const { return m_started; }

 protected:
  bool OnInitDialog() override;
  void DrawDialog(QPainter* dc) override;
  // Escape and the close button do nothing while the work runs.
  void OnCancel() override {}
  void closeEvent(QCloseEvent* event) override;

  LRESULT OnStartWork(WPARAM wParam, LPARAM lParam);
  LRESULT OnWorkDone(WPARAM wParam, LPARAM lParam);

 private:
  const int m_nMode;
  const QPoint m_centre;
  Work m_work;
  std::thread m_worker;
  bool m_started = false;
  TransferOutcome m_outcome;
  CExControl m_lblText;              // 3240
  CMyPicture* m_pPicture = nullptr;  // 3239, a child
};
