/*
 * Shows the frozen desktop over the whole screen and lets the user pick a window or area, draw on
 * it, and copy or save the picture. The mouse handlers drive the stages: hovering highlights a
 * window, LeftPress begins a selection, drag, stroke or text box, mouseMoveEvent extends it and
 * LeftRelease completes it. Completed strokes gather in m_strokes, which both paintEvent and
 * CutResult draw, so the screen and the picture agree. The tool bar, pen panel and hint panel are
 * separate windows that send their commands back as messages. Finish, SaveAs and Exit end the
 * dialog.
 */
#include "CatchScreenDlg.h"

#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "AppGlobals.h"
#include "CaptureGeometry.h"
#include "CaptureMessages.h"
#include "FileCook.h"
#include "HStrokeEllipse.h"
#include "HStrokeLine.h"
#include "HStrokePencil.h"
#include "HStrokeRect.h"
#include "HStrokeText.h"
#include "Log.h"
#include "ScreenSaveDlg.h"
#include "ScreenSetDlg.h"
#include "ScreenTipDlg.h"
#include "ShowMsgBox.h"

// These messages come from the floating windows. Tool settings and hint pointer positions travel
// as objects in lParam, which the handler must take over with Take().
BEGIN_MESSAGE_MAP(CCatchScreenDlg, CDialog)
ON_MESSAGE(UM_CAPTURE_COMMAND, OnCaptureCommand)
ON_MESSAGE(kMsgCaptureToolSettings, OnToolSettings)
ON_MESSAGE(UM_CAPTURE_FLOAT_EVENT, OnFloatEvent)
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kSaveTimer = 2;
// Opacity, out of 255, of the black laid over the desktop: a white channel of 255 comes out near
// 175.
constexpr int kDimAlpha = 80;

// Milliseconds since the first call, so only the difference between two readings has a meaning.
qint64 Now() {
  static const QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

// The tool of a tool-bar command (0 for the other commands).
int ToolOfCommand(int command) {
  // Commands and stroke types are numbered separately, so a command must not be used as a tool
  // directly: 4 is the ellipse as a command but the rectangle as a stroke type.
  switch (command) {
    case CaptureCommand::kRectangle:
      return HStroke::kRect;
    case CaptureCommand::kEllipse:
      return HStroke::kEllipse;
    case CaptureCommand::kArrow:
      return HStroke::kLine;
    case CaptureCommand::kText:
      return HStroke::kText;
    case CaptureCommand::kPencil:
      return HStroke::kPencil;
    default:
      return 0;
  }
}

// Gives null for tool 0 and unknown codes; StartStroke then leaves without a stroke.
std::unique_ptr<HStroke> MakeStroke(int tool) {
  switch (tool) {
    case HStroke::kLine:
      return std::make_unique<HStrokeLine>();
    case HStroke::kEllipse:
      return std::make_unique<HStrokeEllipse>();
    case HStroke::kRect:
      return std::make_unique<HStrokeRect>();
    case HStroke::kText:
      return std::make_unique<HStrokeText>();
    case HStroke::kPencil:
      return std::make_unique<HStrokePencil>();
    default:
      return nullptr;
  }
}

// A static object, so that SettingsOf can return a reference even for a tool without stored
// settings.
const CaptureToolSettings& Defaults() {
  static const CaptureToolSettings defaults;
  return defaults;
}

// The encoder of a file name's extension; empty when there is none for it.
QByteArray FormatOf(const QString& path) {
  // Lower case makes "shot.PNG" match the encoder name "png".
  const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
  return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

}  // namespace

CCatchScreenDlg::CCatchScreenDlg(QWidget* parent, ScreenSnapshot snapshot)
    : CDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint),
      m_frozen(std::move(snapshot.screen)),
      m_windows(std::move(snapshot.windows)) {
  m_frozen = m_frozen.convertToFormat(QImage::Format_RGB32);
  // The copy shares its pixels with m_frozen until the painter opens it; it then gets its own, and
  // m_frozen stays undimmed for the bright area and the result.
  m_dimmed = m_frozen;
  QPainter dim(&m_dimmed);
  dim.fillRect(m_dimmed.rect(), QColor(0, 0, 0, kDimAlpha));
  // SaveAs reaches the file dialog and the message box through these two functions. An empty path
  // from the first means that the user cancelled.
  m_chooseSavePath = [](QWidget* owner, const QString& defaultName) {
    return QFileDialog::getSaveFileName(
        owner, QString(), defaultName,
        QStringLiteral("bmp文件(*.bmp);;png文件(*.png);;jpg文件(*.jpg);;gif文件(*.gif);;"
                       "jpeg文件(*.jpeg);;所有文件(*.*)"));
  };
  m_tell = [](QWidget* owner, const QString& text) {
    ShowMsgBox(owner, text, 0, QStringLiteral("提示"));
  };
}

CCatchScreenDlg::~CCatchScreenDlg() = default;

// A tool has an entry only once OnToolSettings has stored one; until then the shared defaults
// apply. The reference points into the map, so copy it before changing anything, as
// ShowPanelForTool does.
const CaptureToolSettings& CCatchScreenDlg::SettingsOf(int tool) const {
  const auto found = m_toolSettings.find(tool);
  return found == m_toolSettings.end() ? Defaults() : found->second;
}

// Adds no extension; SaveAs appends .bmp when the chosen path has none either.
QString CCatchScreenDlg::DefaultSaveName(const QString& title, const QDateTime& now) {
  return title + QStringLiteral("截图") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

bool CCatchScreenDlg::OnInitDialog() {
  // With the window's origin at the screen's, window coordinates are also pixel coordinates in
  // m_frozen, which painting, cutting and the pixel text rely on.
  setGeometry(QRect(QPoint(0, 0), ScreenSize()));
  // Without tracking, moves would arrive only while a button is down, and hovering would find no
  // windows.
  setMouseTracking(true);
  // paintEvent covers the whole exposed region with the dimmed image, so Qt need not clear the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_editText = new QPlainTextEdit(this);
  m_editText->hide();
  m_editText->setFrameShape(QFrame::NoFrame);
  m_editText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_editText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_editText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_editText->document()->setDocumentMargin(2);
  // Keys typed in the box go to the box and not to this window, so eventFilter has to catch Escape
  // there.
  m_editText->installEventFilter(this);
  connect(m_editText, &QPlainTextEdit::textChanged, this, [this] { GrowTextBox(); });

  m_pToolBar = std::make_unique<CScreenSaveDlg>(this, GetSafeHwnd());
  m_pToolBar->Create();
  m_pToolBar->hide();
  m_pSetPanel = std::make_unique<CScreenSetDlg>(this, GetSafeHwnd());
  m_pSetPanel->Create();
  m_pSetPanel->hide();
  m_pTipPanel = std::make_unique<CScreenTipDlg>(this, GetSafeHwnd());
  m_pTipPanel->Create();
  // Both calls write to the hint panel, so they must follow its creation.
  UpdateTexts(mapFromGlobal(QCursor::pos()));
  UpdateHints();
  raise();
  activateWindow();
  setFocus();
  return true;
}

// Undone strokes stay in m_strokes with m_bHidden set, so a non-empty list does not mean that
// there is something to undo.
bool CCatchScreenDlg::AnyVisibleStroke() const {
  return std::any_of(m_strokes.begin(), m_strokes.end(),
                     [](const auto& stroke) { return !stroke->m_bHidden; });
}

void CCatchScreenDlg::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(0, 0, m_dimmed);
  // Before the first press the hovered window is bright; from then on only the selection is, and
  // nothing while there is none.
  const QRect bright = m_bPressed ? (m_bHasSelection ? m_selection : QRect()) : m_rcHovered;
  if (!bright.isEmpty()) painter.drawImage(bright.topLeft(), m_frozen, bright);
  if (m_bHasSelection && !m_selection.isEmpty()) {
    // The frame lies just outside the selection, so that it covers none of its pixels.
    painter.setPen(QPen(QColor(0, 174, 255), 1));
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's right and bottom. For a
    // selection covering columns 10 to 29 the adjusted rectangle starts at 9 and is 21 wide, so
    // the lines fall on columns 9 and 30.
    painter.drawRect(m_selection.adjusted(-1, -1, 0, 0));
    if (m_bSelectionEditable)
      for (int handle = 0; handle < 8; ++handle)
        painter.fillRect(CaptureGeometry::HandleRect(m_selection, handle), QColor(0, 174, 255));
  }
  painter.save();
  // Strokes are cut at the selection's edge, as the borders of the picture cut them in CutResult.
  painter.setClipRect(m_selection.isEmpty() ? rect() : m_selection, Qt::IntersectClip);
  for (const auto& stroke : m_strokes)
    if (!stroke->m_bHidden) stroke->Draw(&painter);
  // A stroke with a single point has no extent yet and is not drawn.
  if (m_pCurStroke && m_pCurStroke->m_points.size() > 1) m_pCurStroke->Draw(&painter);
  painter.restore();
}

// The part of the window to repaint for a stroke: the bounds of its points, widened for the arrow
// head and pen width, then cut to the selection because nothing is drawn outside it. Callers join
// the areas before and after a change, so that the old outline is erased too.
QRect CCatchScreenDlg::StrokeArea(const HStroke& stroke) const {
  if (stroke.m_points.empty()) return {};
  QRect span(stroke.m_points.front(), QSize(1, 1));
  for (const QPoint& point : stroke.m_points)
    span |= QRect(point, QSize(1, 1));
  const int margin = HStrokeLine::kHeadSize + std::max(1, stroke.m_nPenWidth) + 2;
  return span.adjusted(-margin, -margin, margin, margin)
      .intersected(m_selection.isEmpty() ? rect() : m_selection);
}

QImage CCatchScreenDlg::CutResult() const {
  const QRect area = m_selection.normalized().intersected(m_frozen.rect());
  // An empty area becomes a single pixel, because QImage::copy takes a null rectangle to mean the
  // whole image. The copy has its own pixels, so drawing on it leaves m_frozen as it was.
  QImage result = m_frozen.copy(area.isEmpty() ? QRect(area.topLeft(), QSize(1, 1)) : area);
  QPainter painter(&result);
  // Strokes keep window coordinates: with a selection starting at (100,50), a point at (120,60)
  // lands on (20,10) of the picture.
  painter.translate(-area.topLeft());
  for (const auto& stroke : m_strokes)
    if (!stroke->m_bHidden) stroke->Draw(&painter);
  return result;
}

void CCatchScreenDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  MoveHintPanelFrom(pt);
  if (m_bSelectionEditable) UpdateUndoButton();
  UpdateCursor(pt);
  // A repeated event at the same place is not a drag. It must leave before m_bAdoptHovered is
  // cleared below, or a plain click on a window would not select it.
  if (m_bPressed && pt == m_ptLastMove) return;
  m_ptLastMove = pt;

  if (m_pCurStroke) {
    const CaptureToolSettings& settings = SettingsOf(m_nTool);
    QPoint at = pt;
    // The pencil gets the raw point, since its tracker holds the selection as limit; the other
    // shapes are pulled inside here, by an inset that depends on tool and pen width.
    if (m_nTool != HStroke::kPencil)
      at = CaptureGeometry::ClampIntoSelection(
          pt, m_selection, CaptureGeometry::ClampInset(m_nTool, settings.penWidth));
    const QRect before = StrokeArea(*m_pCurStroke);
    if (m_nTool == HStroke::kPencil) {
      m_pCurStroke->Track(nullptr, at);
      update(before | StrokeArea(*m_pCurStroke));
    } else if (m_pCurStroke->m_points.size() != 1 || m_pCurStroke->m_points[0] != at) {
      m_pCurStroke->AddPoint(at.x(), at.y());
      update(before | StrokeArea(*m_pCurStroke));
    }
  } else if (m_bSelecting && m_bSelectionEditable && (event->buttons() & Qt::LeftButton)) {
    // Spans from the fixed press point to the pointer, so dragging up or left works as well.
    m_selection = HStroke::SpanRect(m_ptPress, pt);
    update();
  } else if (m_nDragHandle >= 0) {
    // Computed from the rectangle at the press and the total movement, not from the last step, so
    // a selection stopped at the screen's edge comes back in step with the pointer.
    m_selection = CaptureGeometry::KeepOnScreen(
        CaptureGeometry::DragHandle(m_dragOrigin, m_nDragHandle, pt - m_ptDragStart), ScreenSize());
    PlaceToolBar();
    update();
  }
  UpdateTexts(pt);
  // A real move after the press means that the user draws an area, so the release must not take
  // the hovered window.
  if (m_bPressed) {
    m_bAdoptHovered = false;
  } else {
    const QRect hovered = CaptureGeometry::WindowRectAt(m_windows, pt, ScreenSize());
    if (hovered != m_rcHovered) {
      m_rcHovered = hovered;
      update();
    }
  }
}

void CCatchScreenDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) LeftPress(event->position().toPoint());
}

void CCatchScreenDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    LeftRelease(event->position().toPoint());
  else if (event->button() == Qt::RightButton)
    RightRelease();
}

// Qt sends the second press of a double-click as this event instead of a press. Inside the
// selection it finishes the capture, with no tool or the text tool; otherwise it is handed to
// LeftPress, so that quick successive strokes are not lost.
void CCatchScreenDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (m_bHasSelection && CaptureGeometry::HitTest(m_selection, event->position().toPoint()) == 8 &&
      (m_nTool == 0 || m_nTool == HStroke::kText)) {
    Finish();
    return;
  }
  LeftPress(event->position().toPoint());
}

void CCatchScreenDlg::LeftPress(const QPoint& pt) {
  // The press may come without a move before it, so the window under the pointer is looked up
  // again.
  if (!m_bPressed && !m_bHasSelection)
    m_rcHovered = CaptureGeometry::WindowRectAt(m_windows, pt, ScreenSize());
  // Stays set after the left button is released; a right release or ResetSelection clears it.
  // Meanwhile hover detection rests.
  m_bPressed = true;
  // Assume a click on a window until a move proves otherwise.
  if (!m_bHasSelection) m_bAdoptHovered = true;
  m_ptLastMove = pt;
  UpdateUndoButton();
  const int hit = m_bHasSelection ? CaptureGeometry::HitTest(m_selection, pt) : -1;
  // The press is on a handle (0 to 7) or inside (8). Once a tool was chosen the selection is fixed
  // and no drag starts.
  if (hit >= 0) {
    m_bTracking = true;
    if (m_bSelectionEditable) {
      m_nDragHandle = hit;
      m_ptDragStart = pt;
      m_dragOrigin = m_selection;
    }
  } else if (!m_bHasSelection) {
    // Only without a selection does a press start a new one; a press outside an existing selection
    // leaves it as it is.
    m_bSelecting = m_bHasSelection = m_bTracking = true;
    m_ptPress = pt;
    m_selection = QRect(pt, QSize(0, 0));
    UpdateHints();
    update();
  }
  if (m_selection.contains(pt) && m_nTool != 0) {
    // Floating windows level with the selection make room while drawing; LeftRelease brings them
    // back.
    SetFloatingShownOverSelection(false);
    if (m_nTool == HStroke::kText) {
      m_bSelectionEditable = false;
      // The first press opens the box, and a press beside it commits the text and closes it.
      // Another text therefore needs one more press.
      if (!m_editText->isVisible())
        OpenTextBox(pt);
      else if (!m_editText->geometry().contains(pt))
        CommitText();
    } else {
      StartStroke(pt);
    }
  } else if (!m_selection.contains(pt)) {
    if (m_nTool == HStroke::kText && m_editText->isVisible()) CommitText();
    // The pencil may begin outside; its tracker is given the selection as bounds.
    if (m_nTool == HStroke::kPencil) StartStroke(pt);
  }
}

void CCatchScreenDlg::StartStroke(const QPoint& pt) {
  m_bSelectionEditable = false;
  // Ends any drag, so that later moves extend the stroke and not the selection.
  m_nDragHandle = -1;
  m_pCurStroke = MakeStroke(m_nTool);
  if (!m_pCurStroke) return;
  const CaptureToolSettings& settings = SettingsOf(m_nTool);
  m_pCurStroke->m_crColor = settings.color;
  // The arrow is drawn with width 1 whatever the panel says.
  m_pCurStroke->m_nPenWidth = m_nTool == HStroke::kLine ? 1 : settings.penWidth;
  m_pCurStroke->m_nFontHeight = settings.fontHeight;
  m_pCurStroke->m_nPenStyle = HStroke::kPenSolid;
  m_pCurStroke->AddPoint(pt.x(), pt.y());
  if (m_nTool == HStroke::kPencil) {
    // The trace keeps to the selection; its first dot is the press.
    m_pCurStroke->m_tracker.m_rect = m_selection;
    m_pCurStroke->Track(nullptr, pt);
  }
}

void CCatchScreenDlg::LeftRelease(const QPoint& pt) {
  // No move came since the press, so the click takes the hovered window as the selection. When no
  // window was there, the selection ends up empty and counts as none.
  if (m_bPressed && m_bAdoptHovered) {
    m_bAdoptHovered = false;
    m_selection = m_rcHovered;
    m_bHasSelection = !m_selection.isEmpty();
  }
  m_nDragHandle = -1;
  // Must come before PlaceToolBar below, which does nothing for a hidden tool bar.
  if (m_bHasSelection) {
    m_pToolBar->show();
    m_pToolBar->raise();
  }
  if (m_pCurStroke) {
    // Taken out of the member first, so that m_pCurStroke is empty whether the stroke is kept or
    // dropped.
    std::unique_ptr<HStroke> stroke = std::move(m_pCurStroke);
    // A pencil stroke is kept even for a single click. Other shapes need a second point that
    // differs from the first and a start inside the selection, so a mere click adds nothing.
    if (m_nTool == HStroke::kPencil) {
      stroke->Track(nullptr, pt);
      m_strokes.push_back(std::move(stroke));
    } else if (stroke->m_points.size() >= 2 && stroke->m_points[0] != stroke->m_points[1] &&
               m_selection.contains(stroke->m_points[0])) {
      const QPoint end = CaptureGeometry::ClampIntoSelection(
          pt, m_selection, CaptureGeometry::ClampInset(m_nTool, SettingsOf(m_nTool).penWidth));
      // A stroke whose end fell back onto its start is dropped.
      if (end != stroke->m_points[0]) {
        stroke->AddPoint(end.x(), end.y());
        m_strokes.push_back(std::move(stroke));
      }
    }
    SetFloatingShownOverSelection(true);
  } else if (m_nTool == HStroke::kText) {
    SetFloatingShownOverSelection(true);
  }
  UpdateUndoButton();
  PlaceToolBar();
  m_bTracking = m_bSelecting = false;
  UpdateTexts(pt);
  UpdateHints();
  update();
}

void CCatchScreenDlg::RightRelease() {
  m_bPressed = false;
  const qint64 now = Now();
  // Ignores a release within half a second of the previous one, so a right double-click that drops
  // the selection does not also end the capture. Ignored releases restart the wait: after one at
  // 1000 that acted, those at 1300 and 1700 are ignored and one at 2300 acts.
  if (now - m_lastRightRelease > 500) {
    if (m_bHasSelection)
      ResetSelection();
    else
      Exit();
  }
  m_lastRightRelease = now;
}

// Returns to the stage of choosing a window: clearing m_bPressed lets mouseMoveEvent detect
// windows again. Strokes and unfinished text are given up, but m_toolSettings stays, so each tool
// keeps its pen.
void CCatchScreenDlg::ResetSelection() {
  m_pCurStroke.reset();
  m_bHasSelection = false;
  m_bPressed = false;
  m_bAdoptHovered = false;
  m_selection = QRect();
  m_pToolBar->hide();
  m_pSetPanel->hide();
  m_pToolBar->ResetTools();
  m_nTool = 0;
  m_editText->hide();
  m_bSelectionEditable = true;
  m_strokes.clear();
  UpdateUndoButton();
  UpdateHints();
  update();
}

void CCatchScreenDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F12) return;
  CDialog::keyPressEvent(event);
}

bool CCatchScreenDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_editText && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape ends the whole capture, not just the text entry.
    if (key->key() == Qt::Key_Escape) {
      Exit();
      return true;
    }
    // A full box takes no more characters.
    if (m_bTextWidthCapped && !key->text().isEmpty() && key->text().at(0).isPrint()) return true;
  }
  return CDialog::eventFilter(watched, event);
}

LRESULT CCatchScreenDlg::OnCaptureCommand(WPARAM wParam, LPARAM) {
  const int command = static_cast<int>(wParam);
  // Commit before the command runs, so that saving or finishing includes the text and undo removes
  // it first.
  if (m_editText->isVisible()) CommitText();
  switch (command) {
    case CaptureCommand::kSave:
      // The flag stays set from here until SaveAs ends, so further save commands do not start a
      // second dialog.
      if (!m_bSavePending) {
        m_bSavePending = true;
        SetTimer(kSaveTimer, 200);
      }
      break;
    case CaptureCommand::kExit:
      Exit();
      return 0;
    case CaptureCommand::kFinish:
      Finish();
      return 0;
    case CaptureCommand::kUndo:
      Undo();
      break;
    default:
      // Unknown commands give tool 0 and are ignored.
      if (const int tool = ToolOfCommand(command)) ChooseTool(tool);
      break;
  }
  UpdateUndoButton();
  PlaceToolBar();
  return 0;
}

// Choosing the current tool again switches it off. The selection stays fixed even then;
// ResetSelection makes it movable again.
void CCatchScreenDlg::ChooseTool(int tool) {
  m_bSelectionEditable = false;
  m_nTool = m_nTool == tool ? 0 : tool;
  ShowPanelForTool();
  update();
}

void CCatchScreenDlg::ShowPanelForTool() {
  CaptureToolSettings settings = SettingsOf(m_nTool);
  // The stored or default settings may carry another tool code, so the copy is labelled with the
  // current one.
  settings.tool = m_nTool;
  m_pSetPanel->ShowForTool(settings, m_pToolBar->geometry(), ScreenSize());
}

// Hides the newest stroke that is still visible. With A, B and C drawn, one undo hides C; after
// drawing D, the next two hide D and then B.
void CCatchScreenDlg::Undo() {
  for (auto stroke = m_strokes.rbegin(); stroke != m_strokes.rend(); ++stroke) {
    if (!(*stroke)->m_bHidden) {
      (*stroke)->m_bHidden = true;
      break;
    }
  }
  update();
}

LRESULT CCatchScreenDlg::OnToolSettings(WPARAM, LPARAM lParam) {
  // Taken before any check, so that the object is freed even when the settings are ignored.
  const std::unique_ptr<CaptureToolSettings> settings = kMsgCaptureToolSettings.Take(lParam);
  if (!settings || m_nTool == 0) return 0;
  CaptureToolSettings stored = *settings;
  // Filed under the tool that is current now, whatever code came with the message.
  stored.tool = m_nTool;
  m_toolSettings[m_nTool] = stored;
  if (m_nTool == HStroke::kText && m_editText) {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(stored.fontHeight);
    m_editText->setFont(font);
  }
  return 0;
}

LRESULT CCatchScreenDlg::OnFloatEvent(WPARAM wParam, LPARAM lParam) {
  switch (static_cast<int>(wParam)) {
    case CaptureFloatEvent::kEscape:
      Exit();
      break;
    case CaptureFloatEvent::kPointer:
      // Only this event carries an object in lParam, so Take must not be called for the others.
      // The point is in screen coordinates.
      if (const std::unique_ptr<QPoint> at = kMsgCaptureHintPointer.Take(lParam))
        MoveHintPanelFrom(mapFromGlobal(*at));
      break;
    case CaptureFloatEvent::kPlaceAgain:
      PlaceToolBar();
      break;
  }
  return 0;
}

void CCatchScreenDlg::OnTimer(UINT_PTR id) {
  if (id == kSaveTimer) {
    // Stopped first, because SaveAs runs a dialog with its own event loop in which the timer would
    // fire again.
    KillTimer(kSaveTimer);
    SaveAs();
    return;
  }
  CDialog::OnTimer(id);
}

void CCatchScreenDlg::Finish() {
  if (!m_bHasSelection || m_selection.isEmpty()) return;
  m_pToolBar->hide();
  m_pSetPanel->hide();
  m_pTipPanel->hide();
  // The open text has to become a stroke before CutResult draws the strokes.
  if (m_editText->isVisible()) CommitText();
  m_result = CutResult();
  QGuiApplication::clipboard()->setImage(m_result);
  // Tells RunCapture to hand the picture back; SaveAs clears it although it also ends with IDOK.
  m_bResultOnClipboard = true;
  EndDialog(IDOK);
}

void CCatchScreenDlg::SaveAs() {
  // Cut before the dialog opens, so the file shows the strokes as they stood at that moment.
  const QImage result = CutResult();
  m_pToolBar->m_bSaveDialogOpen = true;
  const QString path =
      m_chooseSavePath(this, DefaultSaveName(g_strTitleName, QDateTime::currentDateTime()));
  m_pToolBar->m_bSaveDialogOpen = false;
  if (!path.isEmpty()) {
    // A name without an extension is saved as a bitmap, the dialog's default extension.
    const QString target =
        QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".bmp") : path;
    // The extension alone decides the format, not the filter chosen in the dialog. An extension
    // without an encoder counts as a failed save.
    const QByteArray format = FormatOf(target);
    if (!HasEnoughDiskSpace(target, 0)) {
      m_tell(this, QStringLiteral("磁盘空间不足，保存失败！"));
    } else {
      QImageWriter writer(target, format);
      if (!format.isEmpty() && writer.write(result)) {
        m_pToolBar->hide();
        m_pSetPanel->hide();
        m_pTipPanel->hide();
        m_editText->hide();
        m_result = result;
        m_savedPath = target;
        m_bResultOnClipboard = false;
        m_bSavePending = false;
        EndDialog(IDOK);
        return;
      }
      LogError(
          __FILE__, __LINE__, u"截图保存失败: %s\r\n",
          format.isEmpty() ? QStringLiteral("no encoder for the extension") : writer.errorString());
      m_tell(this, QStringLiteral("保存失败！"));
    }
  }
  // Reached after a cancel or failure: the capture comes back to the front with its strokes
  // intact, and clearing the pending flag allows another try.
  raise();
  activateWindow();
  PlaceToolBar();
  update();
  m_bSavePending = false;
}

void CCatchScreenDlg::Exit() {
  m_pCurStroke.reset();
  if (m_editText) m_editText->hide();
  if (m_pToolBar) {
    m_pToolBar->hide();
    m_pToolBar->ResetTools();
  }
  if (m_pSetPanel) m_pSetPanel->hide();
  if (m_pTipPanel) m_pTipPanel->hide();
  m_nTool = 0;
  m_bSelectionEditable = true;
  // IDCANCEL makes RunCapture return a null image, so selection and strokes need no clearing here.
  EndDialog(IDCANCEL);
}

void CCatchScreenDlg::OpenTextBox(const QPoint& pt) {
  const CaptureToolSettings& settings = SettingsOf(HStroke::kText);
  QFont font(QStringLiteral("宋体"));
  // Sizes outside 8 to 20 pixels leave the font at its default size.
  if (settings.fontHeight >= 8 && settings.fontHeight <= 20) font.setPixelSize(settings.fontHeight);
  m_editText->setFont(font);
  QPalette palette = m_editText->palette();
  palette.setColor(QPalette::Text, ColorFromRef(settings.color));
  m_editText->setPalette(palette);
  m_bTextWidthCapped = false;
  // Blocked so that emptying the box does not run GrowTextBox through textChanged.
  m_editText->blockSignals(true);
  m_editText->clear();
  m_editText->blockSignals(false);
  m_editText->setGeometry(CaptureGeometry::TextBoxRect(pt, m_selection));
  m_editText->show();
  m_editText->setFocus();
}

// Fits the box to its text after each change. It does not shrink below its present size, unless
// the selection's right or bottom edge leaves less room.
void CCatchScreenDlg::GrowTextBox() {
  if (!m_editText->isVisible()) return;
  const QFontMetrics metrics(m_editText->font());
  const QStringList lines = m_editText->toPlainText().split(QLatin1Char('\n'));
  int widest = 0;
  for (const QString& line : lines)
    widest = std::max(widest, metrics.horizontalAdvance(line));
  const int room = m_selection.left() + m_selection.width() - m_editText->x();
  // The extra width of one full-width character keeps room for the next one before the line wraps.
  const int margins = 2 * int(m_editText->document()->documentMargin()) +
                      metrics.horizontalAdvance(QStringLiteral("测"));
  int width = std::max(m_editText->width(), widest + margins);
  // At the selection's edge the width stops growing and eventFilter starts to refuse printable
  // characters. With the edge at 400 and the box at x 350, that is at 50 pixels.
  if (width >= room) {
    width = room;
    m_bTextWidthCapped = true;
  }
  const int lineCount = std::max<int>(1, m_editText->document()->lineCount());
  const int roomBelow = m_selection.top() + m_selection.height() - m_editText->y();
  // Half a line and 4 pixels are spare: three lines at a spacing of 16 give 48 + 8 + 4 = 60.
  const int height =
      std::min(roomBelow, std::max(m_editText->height(), lineCount * metrics.lineSpacing() +
                                                             metrics.lineSpacing() / 2 + 4));
  m_editText->resize(width, height);
  // The panel's geometry is in screen coordinates, so the box is mapped to them before comparing.
  if (m_pSetPanel->isVisible() &&
      m_pSetPanel->geometry().intersects(QRect(mapToGlobal(m_editText->pos()), m_editText->size())))
    m_pSetPanel->hide();
}

void CCatchScreenDlg::CommitText() {
  // The lines as the box shows them, wrapped ones included, with explicit line breaks.
  QStringList lines;
  for (QTextBlock block = m_editText->document()->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    // A block that has not been laid out has no visual lines, so its text is taken whole.
    if (!layout || layout->lineCount() == 0) {
      lines.append(block.text());
      continue;
    }
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      lines.append(block.text().mid(line.textStart(), line.textLength()));
    }
  }
  const QString text = lines.join(QStringLiteral("\r\n"));
  // An empty box leaves no stroke behind and is just closed.
  if (m_editText->isVisible() && !m_editText->toPlainText().isEmpty()) {
    const CaptureToolSettings& settings = SettingsOf(HStroke::kText);
    auto stroke = std::make_unique<HStrokeText>();
    stroke->m_crColor = settings.color;
    stroke->m_nFontHeight = settings.fontHeight;
    const QRect box = m_editText->geometry();
    // The first point is where the text starts in the box, the second the box's far corner, both
    // held to the selection. A box at (100,100) of 80 by 30 well inside it gives (106,103) and
    // (180,130).
    stroke->AddPoint(std::max(box.left() + 6, m_selection.left()),
                     std::max(box.top() + 3, m_selection.top()));
    stroke->AddPoint(std::min(box.left() + box.width(), m_selection.left() + m_selection.width()),
                     std::min(box.top() + box.height(), m_selection.top() + m_selection.height()));
    stroke->m_strText = text;
    m_strokes.push_back(std::move(stroke));
    UpdateUndoButton();
    m_editText->blockSignals(true);
    m_editText->clear();
    m_editText->blockSignals(false);
  }
  m_editText->hide();
  // Keys go to the capture window again once the box is gone.
  setFocus();
  update();
}

void CCatchScreenDlg::UpdateUndoButton() {
  if (m_pToolBar) m_pToolBar->SetUndoEnabled(AnyVisibleStroke());
}

// Places are computed in window coordinates, but the floating windows are moved in screen
// coordinates, hence the mapping. A hidden tool bar is not placed, so show it first.
void CCatchScreenDlg::PlaceToolBar() {
  if (!m_pToolBar || !m_pToolBar->isVisible() || !m_bHasSelection) return;
  const CaptureGeometry::ToolBarPlace place = CaptureGeometry::PlaceToolBar(
      m_selection, ScreenSize(), m_pToolBar->size(), m_pSetPanel->size(), m_pSetPanel->isVisible());
  m_pToolBar->move(mapToGlobal(place.toolBar));
  if (m_pSetPanel->isVisible()) m_pSetPanel->move(mapToGlobal(place.panel));
}

void CCatchScreenDlg::SetFloatingShownOverSelection(bool shown) {
  const int top = m_selection.top(), bottom = m_selection.top() + m_selection.height();
  // Compares rows only: a window beside the selection counts as across it when its top or bottom
  // edge lies level with it.
  auto across = [&](const QWidget* window) {
    const QRect at(mapFromGlobal(window->pos()), window->size());
    return (at.top() >= top && at.top() <= bottom) || (at.bottom() >= top && at.bottom() <= bottom);
  };
  if (!shown) {
    if (m_pToolBar->isVisible() && across(m_pToolBar.get())) m_pToolBar->hide();
    if (m_pSetPanel->isVisible() && across(m_pSetPanel.get())) m_pSetPanel->hide();
    return;
  }
  if (m_bHasSelection) m_pToolBar->show();
  // The pen panel comes back only while a tool is chosen, and showing it calls for a new placement
  // of both windows.
  if (m_nTool != 0 && !m_pSetPanel->isVisible()) {
    m_pSetPanel->show();
    PlaceToolBar();
  }
}

void CCatchScreenDlg::UpdateTexts(const QPoint& pt) {
  const QString size = QStringLiteral("(%1,%2)").arg(m_selection.width()).arg(m_selection.height());
  // Runs on every move, so the panel is touched only when the text has changed.
  if (size != m_strSizeText) {
    m_strSizeText = size;
    m_pTipPanel->SetSizeText(size);
  }
  // A point outside the frozen picture reads as black, (0,0,0).
  const QRgb pixel = m_frozen.rect().contains(pt) ? m_frozen.pixel(pt) : 0;
  const QString text =
      QStringLiteral("(%1,%2,%3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
  if (text != m_strPixelText) {
    m_strPixelText = text;
    m_pTipPanel->SetPixelText(text);
  }
}

void CCatchScreenDlg::UpdateHints() {
  m_pTipPanel->SetHints(m_bHasSelection, m_bSelecting);
}

void CCatchScreenDlg::MoveHintPanelFrom(const QPoint& pt) {
  const QRect panel(mapFromGlobal(m_pTipPanel->pos()), m_pTipPanel->size());
  if (!CaptureGeometry::NearHintPanel(panel, pt)) return;
  // True while the panel stands at its left place, which sends it to the right one; from anywhere
  // else it goes left.
  const bool onLeft = panel.topLeft() == CaptureGeometry::HintPanelPlace(false, ScreenSize());
  m_pTipPanel->move(mapToGlobal(CaptureGeometry::HintPanelPlace(onLeft, ScreenSize())));
  update();
}

void CCatchScreenDlg::UpdateCursor(const QPoint& pt) {
  const int hit = m_bHasSelection ? CaptureGeometry::HitTest(m_selection, pt) : -1;
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (m_bSelectionEditable && hit >= 0 && hit < 8) {
    // Ordered by handle number as HitTest returns it, corners first and then edges; keep both in
    // step.
    static constexpr Qt::CursorShape kHandles[] = {
        Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
        Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeHorCursor};
    shape = kHandles[hit];
  } else if (hit == 8) {
    // Inside, the cursor shows what a press would do: move the selection, nothing, or draw.
    shape = m_bSelectionEditable ? Qt::SizeAllCursor
            : m_nTool == 0       ? Qt::ArrowCursor
                                 : Qt::CrossCursor;
  }
  if (cursor().shape() != shape) setCursor(shape);
}
