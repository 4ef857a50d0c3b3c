/*
 * Shows a small pop-up while a long export or import runs on a worker thread. Control passes by
 * posted messages: OnInitDialog posts the start, OnStartWork launches the worker, and the worker's
 * last act is to post the end to OnWorkDone. m_outcome is written by the worker and may be read
 * once it has been joined.
 */
#include "MsrProcessDlg.h"

#include <QCloseEvent>
#include <QPainter>

#include "AppPaths.h"
#include "Colorref.h"
#include "MyPicture.h"

BEGIN_MESSAGE_MAP(CMsrProcessDlg, CExDialog)
ON_MESSAGE(WM_MSR_START_EXPORT, OnStartWork)
ON_MESSAGE(WM_MSR_START_IMPORT, OnStartWork)
ON_MESSAGE(WM_MSR_DONE, OnWorkDone)
END_MESSAGE_MAP()

CMsrProcessDlg::CMsrProcessDlg(QWidget* parent, int mode, QPoint centre, Work work)
    : CExDialog(parent), m_nMode(mode), m_centre(centre), m_work(std::move(work)) {}

CMsrProcessDlg::~CMsrProcessDlg() {
  // Destroying a std::thread that is still joinable ends the program, and the worker writes to
  // this object's members.
  if (m_worker.joinable()) m_worker.join();
}

bool CMsrProcessDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  setFixedSize(130, 32);
  // Half of 130 by 32, so the pop-up's middle lies on m_centre.
  move(m_centre.x() - 65, m_centre.y() - 16);
  m_pPicture = new CMyPicture(this);
  m_pPicture->setGeometry(18, 8, 16, 16);
  m_pPicture->SetDrawMode(2);
  m_pPicture->LoadFile(AppPaths::ProgramPath(QStringLiteral("skin/msr_porcess.gif")));
  m_pPicture->show();
  m_lblText.m_nID = 3240;
  m_lblText.m_nKind = CExControl::kLabel;
  m_lblText.SetFont(12, 400, false, QStringLiteral("宋体"));
  m_lblText.m_nX = 40;
  m_lblText.m_nY = 10;
  m_lblText.m_nWidth = 80;
  m_lblText.m_nHeight = 20;
  m_lblText.m_strText =
      m_nMode == kExport ? QStringLiteral("正在导出...") : QStringLiteral("正在导入...");
  AddControl(3240, &m_lblText);
  // Posted, not called, so that the work starts only after this function has returned to the
  // message loop.
  PostMessage(m_nMode == kExport ? WM_MSR_START_EXPORT : WM_MSR_START_IMPORT);
  return true;
}

void CMsrProcessDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), QColor(237, 237, 237));
  dc->fillRect(rect().adjusted(1, 1, -1, -1), QColor(255, 253, 215));
  DrawControls(dc);
}

void CMsrProcessDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
}

LRESULT CMsrProcessDlg::OnStartWork(WPARAM, LPARAM) {
  // A second start message must not get through: assigning to m_worker while it is joinable would
  // end the program.
  if (m_started) return 0;
  m_started = true;
  // Taken here, on the window's thread, so that the worker needs only the handle.
  const HWND self = GetSafeHwnd();
  m_worker = std::thread([this, self] {
    m_outcome = m_work ? m_work() : TransferOutcome{};
    ::PostMessage(self, WM_MSR_DONE);
  });
  return 0;
}

LRESULT CMsrProcessDlg::OnWorkDone(WPARAM, LPARAM) {
  // The join comes before the dialog ends, so the caller finds m_outcome complete.
  if (m_worker.joinable()) m_worker.join();
  EndDialogEx(1);
  return 0;
}
