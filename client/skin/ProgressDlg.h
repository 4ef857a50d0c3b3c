#pragma once
// A skinned modeless window that shows a title, a status line, a progress bar with its
// percentage and a cancel button while a worker thread runs.
//
// The worker reaches it only by posting WM_PROGRESS_NOTIFY to its window handle:
// - wParam 0 with a status text (kProgressStatus): the status line shows it;
// - wParam 1 with the per cent done in lParam (clamped to 0..100);
// - wParam 2: the job has ended; the window ends (a self-deleting dialog deletes itself).
// The close button, the cancel button, Escape and Enter set the shared cancel flag and hide
// the window; it stays until the worker's wParam 2. The flag is shared with the worker, so
// whichever of the two lets go of it last frees it.

#include <QString>

#include <atomic>
#include <memory>

#include "ExControl.h"
#include "ExDialog.h"
#include "Msg.h"

constexpr UINT WM_PROGRESS_NOTIFY = WM_USER + 2037;                 // 3061
inline constexpr Msg<QString> kProgressStatus{WM_PROGRESS_NOTIFY};  // wParam 0

class CProgressDlg : public CExDialog {
  DECLARE_MESSAGE_MAP()

 public:
  CProgressDlg();
  ~CProgressDlg() override;

  // The flag to hand to the worker; set once the user cancels.
  std::shared_ptr<std::atomic<bool>> CancelFlag() const { return m_pCancel; }

  QString m_strTitle;  // set before Create
  QString m_strPercent = QStringLiteral("0%");
  int m_nPercent = 0;
  bool m_bSelfDelete = false;  // modeless use: the object goes with its window

  CExControl m_btnClose;   // 1
  CExControl m_btnCancel;  // 2
  CExControl m_lblTitle;   // 5
  CExControl m_lblStatus;  // 6

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnCancel() override;

  LRESULT OnProgressNotify(WPARAM wParam, LPARAM lParam);

 private:
  void Cancel();

  std::shared_ptr<std::atomic<bool>> m_pCancel = std::make_shared<std::atomic<bool>>(false);
  const QImage* m_hForm = nullptr;
  COLORREF m_clrEdge = 0;
  COLORREF m_clrCenter = 0;
};
