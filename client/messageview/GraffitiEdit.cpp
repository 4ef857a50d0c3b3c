/*
 * Runs a drawing dialog in which a picture lies in a movable frame and strokes are painted over
 * it. Mouse messages reach PreTranslateMessage, which offers them to the self-drawn controls first
 * and then to the button and move handlers. Depending on the tool, a press drags the frame, starts
 * a stroke held in m_pCurStroke, or opens the text box. Finished strokes, including committed
 * text, go through AddStroke into m_strokes, which also serves undo and redo. DrawDialog paints
 * everything again from the frame, m_strokes and the stroke in progress.
 */
#include "GraffitiEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>

#include <map>

#include "DialogForm.h"
#include "GraffitiGeometry.h"
#include "HStrokePencil.h"
#include "HStrokeText.h"
#include "HStrokeTracker.h"
#include "ShowMsgBox.h"
#include "SkinFiles.h"
#include "WordEdit.h"

BEGIN_MESSAGE_MAP(CGraffitiEdit, CExDialog)
ON_MESSAGE(kMsgGifProgress, OnGifProgress)
ON_MESSAGE(kMsgGifFinished, OnGifFinished)
END_MESSAGE_MAP()

namespace {

const QString kFace = QStringLiteral("宋体");
const QString kCloseQuestion =
    QStringLiteral("您正在编辑图片，现在退出将不会保存，您是否仍要退出？");

// The skin picture, its source row and its frame size of the picture buttons.
struct PictureButton {
  int id;
  const char* picture;
  int srcY;
  int frameW, frameH;
  int frames;
};

}  // namespace

CGraffitiEdit::CGraffitiEdit(QWidget* parent) : CExDialog(parent) {
  m_bDisableOthers = true;
  // kNoFrame stands for "no picture placed"; DrawDialog leaves such a frame uncorrected.
  m_tracker.m_rect = kNoFrame;
}

CGraffitiEdit::~CGraffitiEdit() {
  // The flag is raised before the join, so the thread can stop early and the wait stays short. The
  // join itself is needed because destroying a joinable std::thread ends the program.
  if (m_cancelGif) m_cancelGif->store(true);
  if (m_gifThread.joinable()) m_gifThread.join();
}

// Only remembers the path. OnInitDialog loads the picture, so a call after that has no effect on
// the drawing.
void CGraffitiEdit::SetSourceFile(const QString& path) {
  m_strSourceFile = path;
  m_bHasSource = true;
}

bool CGraffitiEdit::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  const QWidget* anchor = parentWidget() ? parentWidget()->window() : nullptr;
  // Centres on the parent's window, else on the screen's free area, else on an assumed 1024 x 768
  // area.
  const QRect area = anchor ? anchor->geometry()
                            : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
  move(area.center() - QPoint(kWidth / 2, kHeight / 2));
  setWindowTitle(QStringLiteral("涂鸦编辑器"));

  m_editText = new CWordEdit(this);
  m_editText->setObjectName(QStringLiteral("5002"));
  m_editText->hide();
  QFont font(kFace);
  font.setPixelSize(12);
  m_editText->setFont(font);
  m_editText->setFrameStyle(0);
  m_editText->setLineWrapMode(QTextEdit::WidgetWidth);
  m_editText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_editText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Pasted text arrives without its formatting, since a text stroke has one font size and one
  // colour.
  m_editText->setAcceptRichText(false);
  m_editText->document()->setDocumentMargin(2);
  m_editText->installEventFilter(this);
  connect(m_editText, &QTextEdit::textChanged, this, [this] { OnTextChange(); });

  CreateControls();
  LoadSkin();
  LayoutControls();
  ChooseTool(CGraffitiTools::kFirstTool + 1);  // the pen
  // The arrow, rectangle and ellipse buttons are hidden; LayoutControls puts them in the same
  // place as the pen.
  for (int id = CGraffitiTools::kFirstTool + 2; id <= CGraffitiTools::kFirstTool + 4; ++id)
    m_elements[id].SetVisible(false);
  for (const int id : {kUndo, kRedo, kZoomIn, kZoomOut})
    EnableElement(id, false);
  m_rcCanvas = kGraffitiCanvas;
  m_tracker.m_rcLimit = kGraffitiFrameLimit;
  if (m_bHasSource && LoadPicture(m_strSourceFile)) PlacePicture();
  m_progress.m_bVisible = false;
  setMouseTracking(true);
  return true;
}

void CGraffitiEdit::CreateControls() {
  const struct {
    int id;
    int kind;
    QString text;
    QString tip;
  } elements[] = {
      {kClose, CExControl::kPushButton, {}, {}},
      {kTitle, CExControl::kLabel, QStringLiteral("涂鸦编辑器"), {}},
      {kOpen, CExControl::kPushButton, QStringLiteral("打开"), QStringLiteral("打开")},
      {kSave, CExControl::kPushButton, QStringLiteral("保存"), QStringLiteral("保存")},
      {kZoomIn, CExControl::kPushButton, {}, QStringLiteral("放大")},
      {kZoomOut, CExControl::kPushButton, {}, QStringLiteral("缩小")},
      {kUndo, CExControl::kPushButton, {}, QStringLiteral("撤销")},
      {kRedo, CExControl::kPushButton, {}, QStringLiteral("恢复")},
      {36, CExControl::kPushButton, {}, QStringLiteral("移动工具")},
      {37, CExControl::kPushButton, {}, QStringLiteral("画笔工具")},
      {38, CExControl::kPushButton, {}, QStringLiteral("箭头工具")},
      {39, CExControl::kPushButton, {}, QStringLiteral("矩形工具")},
      {40, CExControl::kPushButton, {}, QStringLiteral("椭圆工具")},
      {41, CExControl::kPushButton, {}, QStringLiteral("文字工具")},
      {kDone, CExControl::kPushButton, QStringLiteral("完成"), {}},
      {kCancel, CExControl::kPushButton, QStringLiteral("取消"), {}},
  };
  for (const auto& e : elements) {
    CExControl& element = m_elements[e.id];
    element.m_nKind = e.kind;
    element.m_strText = e.text;
    element.SetTipText(e.tip);
    element.m_bAlignCenter = e.kind == CExControl::kPushButton;
  }
  for (int id = CGraffitiTools::kFirstSwatch; id <= CGraffitiTools::kLastWidth; ++id)
    m_elements[id].m_nKind = CExControl::kPushButton;
  // Runs over all ids, so the colour swatches and width buttons, which are not in the table above,
  // are registered here too.
  for (int id = 1; id <= kLastElement; ++id) {
    CExControl& element = m_elements[id];
    element.m_nID = id;
    element.SetFont(12, 400, false, kFace);
    AddControl(id, &element);
  }
  // Their captions stand 3 pixels left of the centre (a non-zero offset counts from the
  // centre to the caption's start).
  for (const int id : {kOpen, kSave}) {
    const QFontMetrics metrics(*m_elements[id].m_font);
    // A caption 24 pixels wide gets -15: half its width to the left, then 3 more.
    m_elements[id].m_nTextDX = -metrics.horizontalAdvance(m_elements[id].m_strText) / 2 - 3;
  }
}

void CGraffitiEdit::LayoutControls() {
  const int w = kWidth;
  const int h = kHeight;
  // Position and size are both set here, so the later calls need only one line per element.
  const auto place = [this](int id, int x, int y, int width, int height) {
    m_elements[id].MoveTo(QRect(x, y, width, height));
    m_elements[id].m_nWidth = width;
    m_elements[id].m_nHeight = height;
  };
  place(kClose, w - 40, 0, 40, 40);
  place(kTitle, 20, 15, 200, 15);
  place(kOpen, 20, 46, 74, 27);
  place(kSave, 104, 46, 74, 27);
  place(kZoomIn, w - 105, 83, 23, 22);
  place(kZoomOut, w - 82, 83, 23, 22);
  place(kUndo, w - 52, 83, 23, 22);
  place(kRedo, w - 29, 83, 23, 22);
  for (int k = 0; k < 20; ++k) {
    const int row = k % 10;
    // Two columns of ten swatches. The step of 18.7 is cut to whole pixels at the end, not per
    // row, so the error does not add up: rows 0, 1 and 9 stand at 110, 128 and 278.
    const int y = static_cast<int>(row * 18.7 + 110);
    place(CGraffitiTools::kFirstSwatch + k, k < 10 ? w - 52 : w - 32, y, 16, 16);
  }
  for (int k = 0; k < 5; ++k)
    place(CGraffitiTools::kFirstWidth + k, w - 107 + 21 * k, h - 90, 19, 19);
  // The second to fifth tool share the place at 144, which works while only one of them is
  // visible.
  const int toolY[] = {110, 144, 144, 144, 144, 178};
  for (int k = 0; k < 6; ++k)
    place(CGraffitiTools::kFirstTool + k, w - 90, toolY[k], 29, 29);
  place(kDone, 108, h - 42, 74, 27);
  place(kCancel, 192, h - 42, 74, 27);
  // The progress bar is not among the elements registered with AddControl, so it is placed through
  // its fields and painted by DrawDialog itself.
  m_progress.m_nX = 100;
  m_progress.m_nY = 180;
  m_progress.m_nWidth = 230;
  m_progress.m_nHeight = 14;
  m_progress.m_pOwner = this;
}

void CGraffitiEdit::LoadSkin() {
  LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  LoadSkinImage(QStringLiteral("GraffitiEdit_pic6.png"));
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* wide = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPushButtonImage(m_elements[kDone], wide);
  SetPushButtonImage(m_elements[kCancel], wide);
  // Each button takes its row of a shared picture: swatch 3 starts at 48 in its 16 pixel rows,
  // tool 2 at 58 in its 29 pixel rows.
  std::vector<PictureButton> buttons = {
      {kOpen, "GraffitiEdit_pic1.png", 0, 74, 27, 4},
      {kSave, "GraffitiEdit_pic1.png", 27, 74, 27, 4},
      {kZoomIn, "GraffitiEdit_pic2.png", 0, 23, 22, 4},
      {kZoomOut, "GraffitiEdit_pic2.png", 22, 23, 22, 4},
      {kUndo, "GraffitiEdit_pic2.png", 44, 23, 22, 4},
      {kRedo, "GraffitiEdit_pic2.png", 66, 23, 22, 4},
  };
  for (int k = 0; k < 20; ++k)
    buttons.push_back(
        {CGraffitiTools::kFirstSwatch + k, "GraffitiEdit_pic4.gif", 16 * k, 16, 16, 2});
  for (int k = 0; k < 5; ++k)
    buttons.push_back(
        {CGraffitiTools::kFirstWidth + k, "GraffitiEdit_pic5.png", 19 * k, 19, 19, 4});
  for (int k = 0; k < 6; ++k)
    buttons.push_back({CGraffitiTools::kFirstTool + k, "GraffitiEdit_pic3.png", 29 * k, 29, 29, 4});
  std::map<QString, const QImage*> pictures;  // each loaded once: a reload frees the earlier one
  for (const PictureButton& b : buttons) {
    const QString name = QString::fromLatin1(b.picture);
    if (!pictures.contains(name)) pictures[name] = LoadSkinImage(name);
    CExControl& element = m_elements[b.id];
    element.SetImage(pictures[name], b.frames);
    element.m_nFrameWidth = b.frameW;
    element.m_nFrameHeight = b.frameH;
    element.m_nSrcY = b.srcY;
    element.m_bSliced = false;
    // A picture with two frames has none for a separate pressed look, so hovering and pressing
    // both show frame 1.
    if (b.frames == 2) element.m_nHoverFrame = element.m_nPressedFrame = 1;
  }
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  for (const int id : {kOpen, kSave})
    m_elements[id].m_clrText = m_elements[id].m_clrHover = RGB(50, 50, 50);
  m_progress.SetImage(LoadSkinImage(QStringLiteral("process.png")));
  update();
}

void CGraffitiEdit::EnableElement(int id, bool enabled) {
  // Returns early when nothing changes, which saves a repaint.
  if (m_elements[id].m_bEnabled == enabled) return;
  m_elements[id].m_bEnabled = enabled;
  m_elements[id].Invalidate();
}

bool CGraffitiEdit::OnControlClick(int id) {
  if (id == kClose || id == kCancel) {
    ConfirmClose();
  } else if (id == kDone) {
    FinishAndSend();
  } else if (id == kOpen) {
    OpenPicture();
  } else if (id == kSave) {
    SaveAs();
  } else if (id == kZoomIn) {
    ZoomIn();
  } else if (id == kZoomOut) {
    ZoomOut();
  } else if (id == kUndo) {
    Undo();
  } else if (id == kRedo) {
    Redo();
  } else if (id >= CGraffitiTools::kFirstSwatch && id <= CGraffitiTools::kLastTool) {
    ChooseTool(id);
  }
  return true;
}

void CGraffitiEdit::ChooseTool(int id) {
  m_tools.Click(id);
  RefreshToolElements();
  update();
}

// Takes the check marks from m_tools, not from the clicked id, because the colour and width to be
// marked come from there as well. An open text box gets the new font and colour at once.
void CGraffitiEdit::RefreshToolElements() {
  const int tool = m_tools.ToolElement();
  const int swatch = m_tools.SwatchElement();
  const int width = m_tools.WidthElement();
  for (int id = CGraffitiTools::kFirstTool; id <= CGraffitiTools::kLastTool; ++id)
    m_elements[id].SetCheck(id == tool);
  for (int id = CGraffitiTools::kFirstSwatch; id <= CGraffitiTools::kLastSwatch; ++id)
    m_elements[id].SetCheck(id == swatch);
  for (int id = CGraffitiTools::kFirstWidth; id <= CGraffitiTools::kLastWidth; ++id)
    m_elements[id].SetCheck(id == width);
  if (m_editText && m_bTextShown) ApplyTextFont();
}

void CGraffitiEdit::UpdateUndoButtons() {
  // The stroke list brings its state up to date first; the two buttons then read it.
  m_strokes.UpdateUndoButtons();
  EnableElement(kRedo, m_strokes.CanRedo());
  EnableElement(kUndo, m_strokes.CanUndo());
}

void CGraffitiEdit::AddStroke(std::unique_ptr<HStroke> stroke) {
  // The list takes over the stroke. Finished strokes should come through here, so that the undo
  // and redo buttons follow.
  m_strokes.Add(std::move(stroke));
  UpdateUndoButtons();
}

void CGraffitiEdit::Undo() {
  m_strokes.Undo();
  UpdateUndoButtons();
  update();
}

void CGraffitiEdit::Redo() {
  m_strokes.Redo();
  UpdateUndoButtons();
  update();
}

void CGraffitiEdit::ApplyFrameChange(const FrameChange& change) {
  // The zoom buttons follow the result even when the frame was not changed, so a refused step can
  // still switch a button off.
  EnableElement(kZoomIn, change.zoomIn);
  EnableElement(kZoomOut, change.zoomOut);
  if (!change.applied) return;
  m_tracker.m_rect = change.frame;
  m_bModified = true;
  update();
}

void CGraffitiEdit::ZoomIn() {
  if (m_frames.empty()) return;
  ApplyFrameChange(ZoomInFrame(m_tracker.TrueRect(), m_rcCanvas));
}

void CGraffitiEdit::ZoomOut() {
  if (m_frames.empty()) return;
  // The calculation also receives whether zooming in is possible at the moment, read from the
  // button's state.
  ApplyFrameChange(ZoomOutFrame(m_tracker.TrueRect(), m_elements[kZoomIn].m_bEnabled));
}

bool CGraffitiEdit::ConfirmClose() {
  // Asks only when there is something to undo. An answer other than 1 keeps the dialog open, and
  // the false result tells the caller so.
  if (m_strokes.CanUndo() && ShowMsgBox(this, kCloseQuestion, 0, QStringLiteral("提示"), 1, 1) != 1)
    return false;
  EndDialogEx(kClosed);
  return true;
}

void CGraffitiEdit::closeEvent(QCloseEvent* event) {
  // Qt must not close the window itself; the dialog ends through EndDialogEx, which carries the
  // kClosed result.
  event->ignore();
  EndDialogEx(kClosed);
}

// Painting -----------------------------------------------------------------------------------

void CGraffitiEdit::DrawDialog(QPainter* dc) {
  const int w = width();
  const int h = height();
  DrawDialogForm(*this, dc, FindSkinImage(QStringLiteral("kiv_msgbox_form.gif")), false);
  // The panels are painted from the window's edges: the tool panel on the right with its dividing
  // line, the bar for open and save at the top, and the strip for the two bottom buttons.
  dc->fillRect(EdgeRect(w - 113, 81, w - 1, h - 1), QColor(244, 244, 244));
  dc->fillRect(EdgeRect(w - 114, 81, w - 113, h - 1), QColor(204, 204, 204));
  dc->fillRect(EdgeRect(1, 41, w - 1, 80), QColor(242, 242, 242));
  dc->fillRect(EdgeRect(1, 80, w - 1, 81), QColor(204, 204, 204));
  dc->fillRect(EdgeRect(1, h - 55, w - 114, h - 1), QColor(237, 237, 237));
  if (const QImage* line = FindSkinImage(QStringLiteral("GraffitiEdit_pic6.png")))
    dc->drawImage(QPoint(w - 56, 83), *line, QRect(0, 0, 1, 22));
  DrawControls(dc);
  // The frame is corrected before it is used for painting, so a drag that left it out of place
  // never shows on the canvas.
  const QRect kept = KeepFrameAcross(m_tracker.m_rect);
  if (m_tracker.m_rect != kNoFrame && kept != m_tracker.m_rect) m_tracker.m_rect = kept;
  // A size that differs from m_sizeFrame counts as an edit, whichever way the frame was resized.
  if (m_tracker.m_rect != kNoFrame && m_tracker.m_rect.size() != m_sizeFrame) m_bModified = true;
  dc->save();
  // The frame and pen strokes may reach past the canvas; the clip keeps them off the tool panel
  // and the buttons.
  dc->setClipRect(m_rcCanvas);
  PaintDrawing(dc, m_nCurFrame);
  // The stroke being drawn is not in m_strokes yet, so it is painted separately and on top.
  if (m_pCurStroke) m_pCurStroke->Draw(dc);
  dc->restore();
  // Comes after the clip is lifted, because the resize handles lie outside the frame and may stand
  // beyond the canvas.
  if (m_bFrameSelected && m_tools.MoveTool() && m_tracker.m_rect.width() > 0) {
    dc->setPen(QPen(Qt::black, 1));
    dc->setBrush(Qt::NoBrush);
    // A 1 pixel outline reaches one pixel past the rectangle's width and height, hence the -1 on
    // those sides.
    dc->drawRect(m_tracker.m_rect.adjusted(0, 0, -1, -1));
    HStrokeTracker handles(4);
    handles.m_rect = m_tracker.m_rect;
    handles.m_nStyle = HStrokeTracker::kSolidLine | HStrokeTracker::kResizeOutside;
    handles.m_nHandleSize = CMyRectTracker::kHandleSize;
    handles.Draw(dc);
  }
  if (m_bTextShown) {  // the text box's place, dashed
    dc->setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
    dc->setBrush(Qt::NoBrush);
    // Moving only the left and top edges out by 1 puts the dashed line just outside the box on all
    // four sides, where the child widget cannot cover it.
    dc->drawRect(m_editText->geometry().adjusted(-1, -1, 0, 0));
  }
  if (m_progress.m_bVisible) m_progress.Draw(dc);
}

void CGraffitiEdit::PaintDrawing(QPainter* dc, int frame) {
  // An index without a frame, or an empty rectangle, skips the picture; the strokes are painted
  // all the same, oldest first as the list holds them, without the hidden ones.
  if (frame >= 0 && frame < FrameCount() && m_tracker.m_rect.width() > 0 &&
      m_tracker.m_rect.height() > 0) {
    dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc->drawImage(m_tracker.m_rect, m_frames[frame]);
  }
  for (const auto& stroke : m_strokes.Strokes())
    if (!stroke->m_bHidden) stroke->Draw(dc);
}

// Mouse and keys -----------------------------------------------------------------------------

int CGraffitiEdit::OnNcHitTest(const QPoint& screenPt) {
  // Canvas points are reported as client area, so that a press there draws; the base class decides
  // about the rest.
  if (EdgeRectHolds(m_rcCanvas, mapFromGlobal(screenPt))) return HTCLIENT;
  return CExDialog::OnNcHitTest(screenPt);
}

bool CGraffitiEdit::PreTranslateMessage(const InputMessage& msg) {
  // While the dialog is busy, left presses are used up before a control or the canvas sees them.
  if (m_bBusy && (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN)) return true;
  // Messages for a child widget are offered to the controls only from WM_MOUSEMOVE (0x0200) up.
  // Key messages have lower numbers, so typing in the text box does not reach the controls.
  if (msg.window == this || msg.message >= WM_MOUSEMOVE) {
    if (RouteInputToControls(msg)) return true;
  }
  if (msg.window == this) {
    const QPoint pt = mapFromGlobal(msg.pt);
    if (msg.message == WM_LBUTTONDOWN) OnLButtonDown(pt);
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) OnMouseMove(pt);
    // A release outside the area (or the window) ends a drag too.
    if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) OnLButtonUp(pt);
  }
  return CExDialog::PreTranslateMessage(msg);
}

// Handles a press that no control has taken. With the move tool it starts a frame drag; with a
// shape or pen tool it starts a stroke; with the text tool it opens the box or commits it.
void CGraffitiEdit::OnLButtonDown(const QPoint& pt) {
  if (m_tools.MoveTool()) {
    const int hit = m_tracker.HitTest(pt);
    // The result also decides whether the handles are shown, so a press for which no drag begins
    // deselects the frame.
    m_bFrameSelected = m_tracker.BeginTrack(hit, pt);
    update();
  }
  const bool inCanvas = EdgeRectHolds(m_rcCanvas, pt);
  const bool inTextBox = m_bTextShown && m_editText->geometry().contains(pt);
  if (inCanvas) {
    const int tool = m_tools.Tool();
    if (tool == CGraffitiTools::kArrow || tool == CGraffitiTools::kEllipse ||
        tool == CGraffitiTools::kRect || tool == CGraffitiTools::kPen) {
      // The list is told before the new stroke exists; CommitText keeps the same order.
      m_strokes.BeginStroke();
      m_pCurStroke = m_tools.CreateStroke();
      m_pCurStroke->AddPoint(pt.x(), pt.y());
      if (tool == CGraffitiTools::kPen) m_pCurStroke->m_tracker.m_rect = m_rcCanvas;
    } else if (tool == CGraffitiTools::kText) {
      // The text tool takes two presses to move on: one outside the open box commits it, and only
      // the next opens a new one. A press inside the box changes nothing here.
      if (!m_bTextShown) {
        ApplyTextFont();
        ShowTextBox(pt);
      } else if (!inTextBox) {
        CommitText();
      }
    }
  } else if (!inTextBox && m_tools.Tool() == CGraffitiTools::kText && m_bTextShown &&
             m_editText->width() > 0) {
    // A press beside the canvas commits the text as well, provided no control took it.
    CommitText();
  }
}

void CGraffitiEdit::OnMouseMove(const QPoint& pt) {
  m_ptMouse = pt;
  UpdateCursor();
  // A frame drag has priority; no stroke is extended while it lasts.
  if (m_tracker.Tracking()) {
    if (m_tracker.TrackTo(pt)) update();
    return;
  }
  if (!m_pCurStroke) return;
  const int tool = m_tools.Tool();
  // Shapes are held to the canvas, so their end point stays visible. Pen points are taken as they
  // come, and the clip in DrawDialog hides what lies outside.
  QPoint point = pt;
  if (!EdgeRectHolds(m_rcCanvas, pt) && tool != CGraffitiTools::kPen)
    point = ClampToCanvas(pt, m_rcCanvas);
  // Mouse messages can arrive without a movement; a second point equal to the first is not
  // tracked.
  if (m_pCurStroke->m_points.size() == 1 && m_pCurStroke->m_points.front() == point) return;
  m_pCurStroke->Track(nullptr, point);
  update();
}

void CGraffitiEdit::OnLButtonUp(const QPoint& pt) {
  if (m_tracker.Tracking()) {
    m_tracker.EndTrack();
    update();
  }
  if (!m_pCurStroke) return;
  // Moved out first, so m_pCurStroke is empty whatever follows, and a stroke that is not added is
  // freed at the end of this method.
  std::unique_ptr<HStroke> stroke = std::move(m_pCurStroke);
  const int tool = m_tools.Tool();
  if (tool == CGraffitiTools::kPen) {
    // A pen stroke is kept even with one point.
    AddStroke(std::move(stroke));
  } else if (tool != CGraffitiTools::kText && EdgeRectHolds(m_rcCanvas, stroke->m_points[0])) {
    const QPoint end = EdgeRectHolds(m_rcCanvas, pt) ? pt : ClampToCanvas(pt, m_rcCanvas);
    if (end != stroke->m_points[0]) stroke->AddPoint(end.x(), end.y());
    // A shape needs two different points: pressing and releasing at (50, 60) leaves one, and the
    // stroke is dropped.
    const bool shape = stroke->m_points.size() == 2 && stroke->m_points[0] != stroke->m_points[1];
    if (shape) AddStroke(std::move(stroke));
  }
  update();
}

// With the move tool the shape tells in which direction the part under the mouse can be dragged;
// with the others it tells text box from canvas.
void CGraffitiEdit::UpdateCursor() {
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (m_tools.MoveTool()) {
    switch (m_tracker.HitTest(m_ptMouse)) {
      case CMyRectTracker::kHitTopLeft:
      case CMyRectTracker::kHitBottomRight:
        shape = Qt::SizeFDiagCursor;
        break;
      case CMyRectTracker::kHitTopRight:
      case CMyRectTracker::kHitBottomLeft:
        shape = Qt::SizeBDiagCursor;
        break;
      case CMyRectTracker::kHitTop:
      case CMyRectTracker::kHitBottom:
        shape = Qt::SizeVerCursor;
        break;
      case CMyRectTracker::kHitLeft:
      case CMyRectTracker::kHitRight:
        shape = Qt::SizeHorCursor;
        break;
      case CMyRectTracker::kHitMiddle:
        shape = Qt::SizeAllCursor;
        break;
      default:
        break;
    }
  } else if (EdgeRectHolds(m_rcCanvas, m_ptMouse)) {
    shape = m_bTextShown && m_editText->geometry().contains(m_ptMouse) ? Qt::IBeamCursor
                                                                       : Qt::CrossCursor;
  }
  // Set only on a change, since this runs for each mouse move.
  if (cursor().shape() != shape) setCursor(shape);
}

// The text box -------------------------------------------------------------------------------

void CGraffitiEdit::ApplyTextFont() {
  const ToolSettings& settings = m_tools.SettingsOf(CGraffitiTools::kText);
  // Sizes outside 8 to 30 leave the box with its present font and colour.
  if (settings.fontSize < 8 || settings.fontSize > 30) return;
  QFont font(kFace);
  font.setPixelSize(settings.fontSize);
  font.setWeight(QFont::Normal);
  m_editText->setFont(font);
  QPalette palette = m_editText->palette();
  palette.setColor(QPalette::Text, ColorFromRef(settings.color));
  // A transparent base lets the drawing show through behind the text being typed.
  palette.setColor(QPalette::Base, Qt::transparent);
  m_editText->setPalette(palette);
  m_editText->viewport()->setAutoFillBackground(false);
  // A new font size changes the space the text needs, so the box is measured again.
  OnTextChange();
}

void CGraffitiEdit::ShowTextBox(const QPoint& pt) {
  // Emptying the box would otherwise report a text change while the box is being prepared.
  m_editText->blockSignals(true);
  m_editText->clear();
  m_editText->blockSignals(false);
  const QRect box = TextBoxRect(pt, m_rcCanvas);
  m_editText->setGeometry(box);
  m_bTextShown = true;
  m_editText->show();
  m_editText->setFocus();
}

// Cuts the text to kTextLimit and then lets the box grow with its content, first in width up to
// the canvas's right edge, then in height. The box never shrinks here; deleting text leaves it as
// large as it was.
void CGraffitiEdit::OnTextChange() {
  if (!m_bTextShown) return;
  QString text = m_editText->toPlainText();
  if (text.size() > kTextLimit) {
    // Setting the text would call this method again; the signals are blocked until it is done. The
    // cursor is then moved to the end, because setting the text puts it at the start.
    m_editText->blockSignals(true);
    m_editText->setPlainText(text.left(kTextLimit));
    m_editText->moveCursor(QTextCursor::End);
    m_editText->blockSignals(false);
    text = m_editText->toPlainText();
  }
  const QFontMetrics metrics(m_editText->font());
  const int lineHeight = metrics.lineSpacing();
  const int margin = 2 * int(m_editText->document()->documentMargin());
  int widest = 0;
  for (const QString& line : text.split(u'\n'))
    widest = std::max(widest, metrics.horizontalAdvance(line + QStringLiteral("测")));
  QRect box = m_editText->geometry();
  const int wantRight = std::min(box.x() + widest + margin, RightEdge(m_rcCanvas) - 1);
  if (wantRight > RightEdge(box)) box.setWidth(wantRight - box.x());
  m_editText->setGeometry(box);  // the width first: it decides the wrapping
  m_editText->document()->setTextWidth(m_editText->viewport()->width());
  // Wrapped rows are counted by the document's height: three lines of 15 with a margin of 4 are 49
  // high, and 49 / 15 gives 3. The box then wants 45 + 7 + 4 = 56 below its top.
  const int rows =
      std::max(1, m_editText->document()->documentLayout()->documentSize().toSize().height() /
                      std::max(1, lineHeight));
  const int wantBottom =
      std::min(box.y() + rows * lineHeight + lineHeight / 2 + margin, BottomEdge(m_rcCanvas) - 1);
  if (wantBottom > BottomEdge(box)) box.setHeight(wantBottom - box.y());
  m_editText->setGeometry(box);
}

bool CGraffitiEdit::eventFilter(QObject* watched, QEvent* event) {
  // Escape typed in the text box ends here, so neither the box nor the dialog acts on it and the
  // text stays.
  if (watched == m_editText && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    return true;
  return CExDialog::eventFilter(watched, event);
}

// Turns the typed text into a stroke and closes the box. Text of blanks only makes no stroke, but
// the box is emptied and hidden in either case.
void CGraffitiEdit::CommitText() {
  QStringList lines;
  const QString text = m_editText->GetVisualLines(lines);
  if (m_bTextShown && !text.trimmed().isEmpty()) {
    m_strokes.BeginStroke();
    const ToolSettings& settings = m_tools.SettingsOf(CGraffitiTools::kText);
    auto stroke = std::make_unique<HStrokeText>();
    stroke->m_crColor = settings.color;
    stroke->m_nPenWidth = settings.widthIndex;
    stroke->m_nFontHeight = settings.fontSize;
    const QRect span = TextStrokeRect(m_editText->geometry(),
                                      int(m_editText->document()->documentMargin()), m_rcCanvas);
    // The stroke holds its area as two points, the top left and the bottom right corner; the first
    // is lowered by the document's margin.
    stroke->AddPoint(span.x(), span.y() + int(m_editText->document()->documentMargin()));
    stroke->AddPoint(RightEdge(span), BottomEdge(span));
    // The lines are those seen in the box, wrapping included, so the stroke breaks them at the
    // same places.
    QString joined = lines.join(QStringLiteral("\r\n"));
    stroke->m_strText = joined;
    AddStroke(std::move(stroke));
  }
  m_editText->blockSignals(true);
  m_editText->clear();
  m_editText->blockSignals(false);
  m_editText->hide();
  m_bTextShown = false;
  // The hidden box must not keep the focus; the dialog takes it back.
  setFocus();
  update();
}
