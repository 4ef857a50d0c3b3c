/*
 * Runs a strip of nine tool and action buttons from one table. OnInitDialog copies the table into
 * the controls, LoadSkin attaches pictures where the skin has them, and DrawDialog paints glyphs
 * for the rest. A click updates the checked tool and posts the entry's command to the capture
 * window, so the bar carries out none of the commands itself. Element ids start at 1, so an id's
 * table entry and its control both sit at index id - 1, and the table must keep the order of the
 * Element enum.
 */
#include "ScreenSaveDlg.h"

#include <QPainter>
#include <QPainterPath>

#include "CaptureMessages.h"
#include "Colorref.h"

namespace {

// A tool of 0 marks a button that acts once; other values are the code kept in m_tool while that
// button is down. A negative pictureOffset means there is no skin picture.
struct Button {
  int x, width, pictureOffset, tool, command;
  const char16_t* tip;
};

// Buttons 1 to 9; the pencil has no picture in the skin.
constexpr Button kButtons[] = {
    {3, 22, 0, 4, CaptureCommand::kRectangle, u"矩形工具"},
    {25, 22, 22, 3, CaptureCommand::kEllipse, u"椭圆工具"},
    {47, 22, 66, 1, CaptureCommand::kArrow, u"箭头工具"},
    {69, 22, 44, 5, CaptureCommand::kText, u"文字工具"},
    {97, 22, 88, 0, CaptureCommand::kUndo, u"撤销编辑"},
    {119, 22, 110, 0, CaptureCommand::kSave, u"保存"},
    {146, 22, 132, 0, CaptureCommand::kExit, u"退出截图"},
    {168, 52, 154, 0, CaptureCommand::kFinish, u"完成截图"},
    // Beyond the undo button, in the room the bar keeps after the finish button.
    {0, 22, -1, 7, CaptureCommand::kPencil, u"画笔工具"},
};

// COLORREF keeps red in the low byte, so this is red 0xD8, green 0xF1, blue 0xFF: a light blue.
constexpr COLORREF kFallbackBackground = 0xFFF1D8;

}  // namespace

CScreenSaveDlg::CScreenSaveDlg(QWidget* capture, HWND captureWindow)
    : CExDialog(capture), m_capture(captureWindow) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
}

bool CScreenSaveDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  setWindowTitle(QStringLiteral("截图"));
  // The pencil joins the tools; the bar is as wide as its buttons need.
  setFixedSize(kSize.width() + 22, kSize.height());
  for (int id = kRect; id <= kPencil; ++id) {
    const Button& entry = kButtons[id - 1];
    CExControl& button = m_buttons[id - 1];
    button.m_nID = id;
    button.m_nKind = CExControl::kPushButton;
    // The pencil's table x of 0 is not used. It goes at 223 - 3 = 220, where the finish button
    // ends (168 + 52), and its 22 pixels leave a margin of 3 in the 245-pixel bar.
    button.m_nX = id == kPencil ? kSize.width() - 3 : entry.x;
    button.m_nY = 3;
    button.m_nWidth = entry.width;
    button.m_nHeight = 22;
    button.SetTipText(QString::fromUtf16(entry.tip));
    // Tool buttons must stay down to show the tool in use; OnControlClick and ResetTools set and
    // clear their check.
    button.m_bAutoRelease = entry.tool == 0;
    if (id == kFinish) button.m_strText = QStringLiteral("   完成");
    AddControl(id, &button);
  }
  SetUndoEnabled(false);
  LoadSkin();
  return true;
}

void CScreenSaveDlg::LoadSkin() {
  m_background = LoadSkinImage(QStringLiteral("screen_bk.png"));
  m_pictures = LoadSkinImage(QStringLiteral("screen_btn.png"));
  for (int id = kRect; id <= kPencil; ++id) {
    const Button& entry = kButtons[id - 1];
    if (!m_pictures || entry.pictureOffset < 0) continue;
    // Undo takes four frames and the others three; it is the one button this class ever disables.
    m_buttons[id - 1].SetImage(m_pictures, id == kUndo ? 4 : 3);
    m_buttons[id - 1].m_nSrcY = entry.pictureOffset;
  }
}

void CScreenSaveDlg::DrawDialog(QPainter* dc) {
  if (m_background)
    dc->drawImage(QRect(QPoint(0, 0), size()), *m_background);
  else
    dc->fillRect(rect(), ColorFromRef(kFallbackBackground));
  DrawControls(dc);
  for (int id = kRect; id <= kPencil; ++id) {
    const CExControl& button = m_buttons[id - 1];
    // The same condition as in LoadSkin, so a button shows either its picture or a glyph. With the
    // skin loaded only the pencil gets past this line.
    if (m_pictures && kButtons[id - 1].pictureOffset >= 0) continue;
    // The highlight is filled before the glyph, which it would otherwise cover; being down wins
    // over hovering.
    if (button.m_bSelected || button.m_bPressed)
      dc->fillRect(button.ClientRect(), QColor(0xA0, 0xC8, 0xF0));
    else if (button.m_bHover)
      dc->fillRect(button.ClientRect(), QColor(0xC8, 0xE0, 0xF8));
    DrawGlyph(dc, id, button.ClientRect());
  }
}

void CScreenSaveDlg::DrawGlyph(QPainter* dc, int id, const QRect& rect) const {
  const bool enabled = m_buttons[id - 1].m_bEnabled;
  dc->save();
  dc->setRenderHint(QPainter::Antialiasing);
  dc->setPen(QPen(enabled ? QColor(0x30, 0x30, 0x30) : QColor(0xA0, 0xA0, 0xA0), 1.5));
  dc->setBrush(Qt::NoBrush);
  // A 22 x 22 button leaves a 12 x 12 box for the line drawings; the text glyphs are centred in
  // the whole button instead.
  const QRectF box = QRectF(rect).adjusted(5, 5, -5, -5);
  switch (id) {
    case kRect:
      dc->drawRect(box);
      break;
    case kEllipse:
      dc->drawEllipse(box);
      break;
    case kArrow: {
      dc->drawLine(box.bottomLeft(), box.topRight());
      QPainterPath head;
      head.moveTo(box.topRight());
      head.lineTo(box.topRight() + QPointF(-6, 1));
      head.lineTo(box.topRight() + QPointF(-1, 6));
      head.closeSubpath();
      dc->fillPath(head, dc->pen().color());
      break;
    }
    case kText:
      dc->drawText(rect, Qt::AlignCenter, QStringLiteral("A"));
      break;
    case kUndo:
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this
      // starts at 30 degrees and sweeps 240, leaving a gap at the lower right.
      dc->drawArc(box, 30 * 16, 240 * 16);
      break;
    case kSave:
      dc->drawRect(box);
      dc->drawRect(QRectF(box.left() + 3, box.top(), box.width() - 6, 4));
      break;
    case kExit:
      dc->drawLine(box.topLeft(), box.bottomRight());
      dc->drawLine(box.topRight(), box.bottomLeft());
      break;
    case kFinish:
      dc->drawText(rect, Qt::AlignCenter, QStringLiteral("完成"));
      break;
    case kPencil:
      dc->drawLine(box.bottomLeft(), box.topRight());
      dc->drawEllipse(box.bottomLeft(), 1.5, 1.5);
      break;
  }
  dc->restore();
}

bool CScreenSaveDlg::OnControlClick(int id) {
  if (m_bSaveDialogOpen || id < kRect || id > kPencil) return true;
  const Button& entry = kButtons[id - 1];
  if (entry.tool != 0) {
    // Decided before m_tool changes. With the arrow (1) down, clicking it again gives 0, while
    // clicking text (5) moves the check there. The same command is posted in both cases, so the
    // message does not say whether the tool went on or off.
    const bool release = m_tool == entry.tool;
    for (int tool = kRect; tool <= kPencil; ++tool)
      if (kButtons[tool - 1].tool != 0) m_buttons[tool - 1].SetCheck(false);
    m_tool = release ? 0 : entry.tool;
    if (!release) m_buttons[id - 1].SetCheck(true);
  }
  ::PostMessage(m_capture, UM_CAPTURE_COMMAND, entry.command);
  return true;
}

// Posts nothing, so a caller that also tracks the tool has to clear its own copy.
void CScreenSaveDlg::ResetTools() {
  for (int id = kRect; id <= kPencil; ++id)
    if (kButtons[id - 1].tool != 0) m_buttons[id - 1].SetCheck(false);
  m_tool = 0;
}

void CScreenSaveDlg::SetUndoEnabled(bool enabled) {
  CExControl& undo = m_buttons[kUndo - 1];
  if (undo.m_bEnabled == enabled) return;
  undo.m_bEnabled = enabled;
  undo.Invalidate();
  update();
}

bool CScreenSaveDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg) != 0) return true;
  // A move that no control took asks the capture window to place things again, then still goes on
  // to the base class.
  if (msg.message == WM_MOUSEMOVE)
    ::PostMessage(m_capture, UM_CAPTURE_FLOAT_EVENT, CaptureFloatEvent::kPlaceAgain);
  if (msg.message == WM_KEYDOWN) {
    if (msg.key == Qt::Key_Escape) {
      ::PostMessage(m_capture, UM_CAPTURE_FLOAT_EVENT, CaptureFloatEvent::kEscape);
      return true;
    }
    // Enter is swallowed so that it does not reach the base class's key handling.
    if (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}
