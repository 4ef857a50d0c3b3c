/*
 * Shows a worker's progress and passes the user's cancel back through a shared atomic flag.
 * OnInitDialog registers the controls, loads the skin and lays everything out once for a fixed
 * size. After that, posted notifications change the status text, the percentage or the window's
 * life, and DrawDialog paints the bar from the stored values. Cancelling only sets the flag and
 * hides the window; the worker's final message ends it.
 */
#include "ProgressDlg.h"

#include <QPainter>

#include <algorithm>
#include <utility>

#include "Colorref.h"
#include "DialogForm.h"
#include "ProgressFigure.h"
#include "SharedFonts.h"
#include "SkinFiles.h"

namespace {

// Uses the shared font only when it is 12 pixels high, because the figure has to fit a strip 10
// pixels high.
QFont PercentFont() {
  const QFont& shared = SharedFont(2);
  return shared.pixelSize() == 12 ? shared : MakeSkinFont(12, 400, false, QStringLiteral("宋体"));
}

}  // namespace

BEGIN_MESSAGE_MAP(CProgressDlg, CExDialog)
ON_MESSAGE(WM_PROGRESS_NOTIFY, OnProgressNotify)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg() : CExDialog(nullptr) {}

CProgressDlg::~CProgressDlg() = default;

bool CProgressDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  // The size is fixed before the layout reads width() and height(). At 270 by 155 the close button
  // starts at x 230, which is also where the title ends (20 + 210).
  setFixedSize(270, 155);
  const std::pair<CExControl*, int> elements[] = {
      {&m_btnClose, 1}, {&m_btnCancel, 2}, {&m_lblTitle, 5}, {&m_lblStatus, 6}};
  for (const auto& [element, id] : elements) {
    element->m_nID = id;
    element->m_nKind = id <= 2 ? CExControl::kPushButton : CExControl::kLabel;
    AddControl(id, element);
  }
  m_btnCancel.m_strText = QStringLiteral("取消");
  AddTabStopControl(&m_btnCancel);
  m_lblTitle.SetFont(12, 400, false, QStringLiteral("宋体"));
  LoadSkin();
  const int w = width();
  const int h = height();
  PlaceControl(&m_btnClose, QPoint(w - 40, 0), 40, 40);
  m_btnCancel.m_nX = w - 94;
  m_btnCancel.m_nY = h - 42;
  m_btnCancel.m_nWidth = 74;
  m_btnCancel.m_nHeight = 27;
  m_lblStatus.m_nX = 20;
  m_lblStatus.m_nY = 50;
  m_lblStatus.m_nWidth = w - 40;
  m_lblStatus.m_nHeight = 15;
  m_lblTitle.m_nX = 20;
  m_lblTitle.m_nY = 15;
  m_lblTitle.m_nWidth = w - 60;
  m_lblTitle.m_nHeight = 15;
  m_strPercent = QStringLiteral("0%");
  // The title is copied to the window and the label here only, so a later change of m_strTitle
  // does not show.
  setWindowTitle(m_strTitle);
  m_lblTitle.m_strText = m_strTitle;
  m_btnCancel.SetFocusMark();
  raise();
  activateWindow();
  RestoreFocus();
  return true;
}

void CProgressDlg::LoadSkin() {
  m_hForm = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_btnClose, LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  SetPushButtonImage(m_btnCancel, LoadSkinImage(QStringLiteral("V4_4_Btn_3.png")));
  m_lblTitle.m_clrText = g_skinColors.qcolor[5];
  m_lblStatus.m_clrText = g_skinColors.qcolor[10];
  m_clrEdge = GetSkinColorValue(QStringLiteral("progress"), QStringLiteral("clredge"),
                                QStringLiteral("107,165,213"));
  m_clrCenter = GetSkinColorValue(QStringLiteral("progress"), QStringLiteral("clrcenter"),
                                  QStringLiteral("194,221,248"));
  update();
}

void CProgressDlg::DrawDialog(QPainter* dc) {
  const int w = width();
  DrawDialogForm(*this, dc, m_hForm, true);
  DrawControls(dc);
  dc->fillRect(QRect(QPoint(20, 69), QPoint(w - 21, 82)), ColorFromRef(m_clrEdge));
  // The fill runs inside a border of 2 pixels: at width 270 the bar is 230 wide and the inner
  // strip 226, so 50 per cent gives 113.
  const int fill = static_cast<int>(m_nPercent / 100.0 * (w - 44));
  if (fill > 0) dc->fillRect(QRect(22, 71, fill, 10), ColorFromRef(m_clrCenter));
  dc->setFont(PercentFont());
  DrawProgressFigure(dc, QRect(QPoint(w / 2 - 2, 71), QPoint(w - 51, 80)),
                     Qt::AlignLeft | Qt::AlignVCenter, m_strPercent,
                     QRect(22, 69, std::max(fill, 0), 14), ColorFromRef(m_clrCenter),
                     ColorFromRef(g_skinColors.qcolor[10]));
}

// The flag is set but the object stays alive, since the worker may still post to this window.
void CProgressDlg::Cancel() {
  m_pCancel->store(true);
  hide();
}

void CProgressDlg::OnCancel() {
  Cancel();
}

bool CProgressDlg::OnControlClick(int id) {
  if (id == 1 || id == 2) Cancel();
  return true;
}

bool CProgressDlg::PreTranslateMessage(const InputMessage& msg) {
  // Controls get the input first; Escape and Enter cancel only when none of them has taken the
  // key.
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN &&
      (msg.key == Qt::Key_Escape || msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    Cancel();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

LRESULT CProgressDlg::OnProgressNotify(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 0:
      // One line: the line breaks around a worker's text (the folder cleaner starts each
      // of its lines with one) would only push it off the left margin.
      if (const std::unique_ptr<QString> text = kProgressStatus.Take(lParam)) {
        m_lblStatus.SetText(text->trimmed());
      }
      break;
    case 1:
      // Clamped before the cast, so a value too large for int becomes 100 instead of being cut to
      // some other number.
      m_nPercent = static_cast<int>(std::clamp<LPARAM>(lParam, 0, 100));
      m_strPercent = QStringLiteral("%1%").arg(m_nPercent);
      // Nothing is left to cancel once everything is done: the button closes the window.
      m_btnCancel.SetText(m_nPercent >= 100 ? QStringLiteral("关闭") : QStringLiteral("取消"));
      // Repaints just the bar, with one pixel to spare above and below its rows 69 to 82.
      update(QRect(QPoint(20, 68), QPoint(width() - 21, 83)));
      break;
    case 2:
      if (m_bSelfDelete) {
        // Deletion waits for the event loop, because this handler is still running on the object.
        deleteLater();
      } else {
        // The result is IDOK even after a cancel; the cancel flag tells the two apart.
        EndDialogEx(IDOK);
      }
      break;
    default:
      break;
  }
  return 0;
}
