/*
 * Fills a row of label controls once at start-up and afterwards only rewrites their texts, their
 * visibility and their places. SetHints decides from the selection which labels show and what the
 * two hint lines say, then runs Layout, which reads the size label's visibility to place the rows.
 * Input goes to the controls first; what they leave is passed to the capture window as posted
 * messages.
 */
#include "ScreenTipDlg.h"

#include <QPainter>

#include "CaptureMessages.h"

namespace {
// COLORREF holds blue in the high byte and red in the low one, so this is red 216, green 241, blue
// 255, a pale blue.
constexpr COLORREF kFallbackBackground = 0xFFF1D8;
}  // namespace

CScreenTipDlg::CScreenTipDlg(QWidget* capture, HWND captureWindow)
    : CExDialog(capture), m_capture(captureWindow) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
}

bool CScreenTipDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  setFixedSize(kSize);
  move(10, 10);
  const QString texts[] = {QString(),
                           QString(),
                           QString(),
                           QStringLiteral("· 矩形大小"),
                           QStringLiteral("· 当前像素RGB"),
                           QString(),
                           QString()};
  // Ids start at 1 and the array at 0, so each access subtracts one: id 4 is slot 3, which gets
  // the size caption.
  for (int id = kPixelValue; id <= kHint2; ++id) {
    CExControl& label = m_elements[id - 1];
    label.m_nID = id;
    label.m_nKind = CExControl::kLabel;
    label.SetFont(12, 400, false, QStringLiteral("宋体"));
    label.m_strText = texts[id - 1];
    label.m_nHeight = 15;
    label.m_bAutoWidth = false;
    AddControl(id, &label);
  }
  // SetHints does not touch this label and Layout gives it no place, so it stays hidden. The two
  // size labels come back with a selection.
  m_elements[kEmpty - 1].m_bVisible = false;
  m_elements[kSizeLabel - 1].m_bVisible = false;
  m_elements[kSizeValue - 1].m_bVisible = false;
  LoadSkin();
  SetHints(false, false);
  return true;
}

void CScreenTipDlg::LoadSkin() {
  m_background = LoadSkinImage(QStringLiteral("screen.bmp"), true);
}

void CScreenTipDlg::Layout() {
  const bool sized = m_elements[kSizeLabel - 1].m_bVisible;
  auto place = [this](int id, int x, int y, int width) {
    CExControl& label = m_elements[id - 1];
    label.m_nX = x;
    label.m_nY = y;
    label.m_nWidth = width;
  };
  // Rows are 15 high with 12 between them. Without a selection the tops are 36, 63 and 90; with
  // one the size row takes 36 and the others move to 63, 90 and 117.
  int y = 36;
  if (sized) {
    place(kSizeLabel, 7, y, 68);
    place(kSizeValue, 7 + 68, y, 100);
    y += 15 + 12;
  }
  place(kPixelLabel, 7, y, 85);
  place(kPixelValue, 7 + 85, y, 100);
  y += 15 + 12;
  place(kHint1, 7, y, 250);
  place(kHint2, 7, y + 15 + 12, 200);
  update();
}

void CScreenTipDlg::SetSizeText(const QString& text) {
  m_elements[kSizeValue - 1].m_strText = text;
  update();
}

void CScreenTipDlg::SetPixelText(const QString& text) {
  m_elements[kPixelValue - 1].m_strText = text;
  update();
}

void CScreenTipDlg::SetHints(bool hasSelection, bool selecting) {
  // Selecting without a selection has no hint of its own: the labels and texts of the last call
  // stay as they are.
  if (selecting && !hasSelection) return;
  m_elements[kSizeLabel - 1].m_bVisible = hasSelection;
  m_elements[kSizeValue - 1].m_bVisible = hasSelection;
  QString first, second;
  if (!hasSelection) {
    first = QStringLiteral("· 按下鼠标左键不放选择截取范围");
    second = QStringLiteral("· 按ESC键或鼠标右键退出");
  } else if (selecting) {
    first = QStringLiteral("· 松开鼠标左键确定截取范围");
    second = QStringLiteral("· 按ESC键退出");
  } else {
    first = QStringLiteral("· 用鼠标左键调整截取范围的大小和位置");
    second = QStringLiteral("· 截取范围内双击鼠标左键完成截图");
  }
  m_elements[kHint1 - 1].m_strText = first;
  m_elements[kHint2 - 1].m_strText = second;
  Layout();
}

void CScreenTipDlg::DrawDialog(QPainter* dc) {
  if (m_background)
    dc->drawImage(QRect(0, 0, 271, 148), *m_background);
  else
    dc->fillRect(rect(), ColorFromRef(kFallbackBackground));
  DrawControls(dc);
}

bool CScreenTipDlg::PreTranslateMessage(const InputMessage& msg) {
  // A message a control has consumed reaches neither the capture window nor the base class.
  if (RouteInputToControls(msg) != 0) return true;
  // The message carries its own copy of the point, since a posted message is handled after this
  // call has returned. There is no return here, so the move goes on to the base class as well.
  if (msg.message == WM_MOUSEMOVE)
    ::PostMessage(m_capture, kMsgCaptureHintPointer, CaptureFloatEvent::kPointer,
                  std::make_unique<QPoint>(msg.pt));
  if (msg.message == WM_KEYDOWN) {
    if (msg.key == Qt::Key_Escape) {
      ::PostMessage(m_capture, UM_CAPTURE_FLOAT_EVENT, CaptureFloatEvent::kEscape);
      return true;
    }
    // Enter is consumed without any action, which keeps it from the base dialog.
    if (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}
