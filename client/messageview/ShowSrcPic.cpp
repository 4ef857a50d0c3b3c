/*
 * Runs a skinned window that shows one picture of a list. OpenPictureViewer creates the window on
 * first use and passes the list to Open; Open, ShowPrevious and ShowNext end in ResetZoom, which
 * loads the picture at m_nIndex and fits it, while zooming and resizing go through Refit. They
 * share two rectangles: m_rcDisplay, in window coordinates, and m_rcSource, in picture
 * coordinates. DrawDialog scales the second into the first, and dragging moves only the second.
 * CreateHidden must run before the first Open, because it sets up the controls and timers.
 */
#include "ShowSrcPic.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "Log.h"
#include "PictureDraw.h"
#include "PictureFrames.h"
#include "PopupTimers.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "SkinDraw.h"
#include "SkinFiles.h"

CShowSrcPic* g_ShowSrcPic = nullptr;

namespace {

// LayoutControls has these sides worked into its numbers (W - 120, W - 80 and W - 40 for the
// caption buttons, W - 81 = 61 + 20 of margin for the next arrow), so change both together.
constexpr int kCaptionSide = 40;
constexpr int kArrowSide = 61;
constexpr int kHoverZone = 100;

// The signed-in user's setup.ini; empty while nobody is signed in (nothing is kept then).
QString SetupPath() {
  const QString folder = SessionPaths::UserFolder();
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/setup.ini");
}

// With nobody signed in the result is def, so the viewer then starts at its default size and not
// maximised.
int ReadSetupInt(const char16_t* key, int def) {
  const QString path = SetupPath();
  if (path.isEmpty()) return def;
  return ProfileIni::GetInt(path, QStringLiteral("ShowSrcPic"), QString::fromUtf16(key), def);
}

void WriteSetup(const char16_t* key, int value) {
  const QString path = SetupPath();
  if (path.isEmpty()) return;
  ProfileIni::WriteString(path, QStringLiteral("ShowSrcPic"), QString::fromUtf16(key),
                          QString::number(value));
}

}  // namespace

CShowSrcPic::CShowSrcPic() : CTenSileDialog(nullptr) {
  setWindowTitle(QStringLiteral("查看原图"));
  m_bOpaqueDraw = true;  // the skin frame covers the window
}

// Clearing the global makes a later OpenPictureViewer build a new window instead of using the
// deleted one.
CShowSrcPic::~CShowSrcPic() {
  PopupTimers::Forget(*this);
  if (g_ShowSrcPic == this) g_ShowSrcPic = nullptr;
}

void CShowSrcPic::CreateHidden() {
  OnInitDialog();
}

bool CShowSrcPic::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  // The size the viewer was left with, centred on the primary screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect desk = screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
  int width = ReadSetupInt(u"xlen", kDefaultWidth);
  int height = ReadSetupInt(u"ylen", kDefaultHeight);
  // A stored size that does not fit the screen is replaced, not trimmed: 2000 on a 1920 wide
  // screen gives 540.
  if (width <= 0 || width > desk.width()) width = std::min(kDefaultWidth, desk.width());
  if (height <= 0 || height > desk.height()) height = std::min(kDefaultHeight, desk.height());
  setGeometry(desk.x() + (desk.width() - width) / 2, desk.y() + (desk.height() - height) / 2, width,
              height);
  m_rcRestore = m_rcLast = geometry();

  for (int id : {kMinimise, kMaximise, kClose, kPrevious, kNext})
    m_elements[id].m_nKind = CExControl::kPushButton;
  m_elements[kTitle].m_nKind = CExControl::kLabel;
  m_elements[kTitle].m_strText = QStringLiteral("查看原图");
  m_elements[kTitle].SetFont(12, 400, false, QStringLiteral("宋体"));
  CExControl& label = m_elements[kZoomLabel];
  label.m_nKind = CExControl::kLabel;
  label.SetFont(16, 800, false, QStringLiteral("Arial"));
  label.m_clrText = label.m_clrHover = RGB(250, 250, 250);
  label.m_bAlignCenter = true;
  label.m_bVisible = false;
  // The id is also the index into m_elements and the value OnControlClick switches on, so the
  // three must stay the same.
  for (int id : {kMinimise, kMaximise, kClose, kPrevious, kNext, kTitle, kZoomLabel}) {
    m_elements[id].m_nID = id;
    AddControl(id, &m_elements[id]);
  }
  LoadSkin();
  SetMaximiseLook();

  // Read before LayoutControls, which rewrites "max" from the window's present state and would
  // overwrite the saved value.
  const bool maximised = ReadSetupInt(u"max", 0) == 1;
  LayoutControls();
  // Set before maximising, so that the resize this causes places the controls for the new size.
  m_bInitialised = true;
  if (maximised) {
    MaximizeKeepingPlacement();
    SetMaximiseLook();
  }
  PopupTimers::Start(*this, kZoomLabelTimer, 500);
  PopupTimers::Start(*this, kHoverTimer, 150);
  return true;
}

void CShowSrcPic::LoadSkin() {
  m_pForm = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  const QImage* caption = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  // Indexed by element id, which starts at 1, so the first entry is only a filler.
  const int rows[] = {0, 0, 40, 80};  // minimise, maximise / restore, close
  for (int id : {kMinimise, kMaximise, kClose}) {
    CExControl& button = m_elements[id];
    button.m_pImage = caption;
    button.m_nFrameWidth = button.m_nFrameHeight = kCaptionSide;
    button.m_nFrameCount = 3;
    button.m_nSrcY = rows[id];
  }
  const struct {
    Element id;
    const char16_t* picture;
  } arrows[] = {{kPrevious, u"kiv_btn_pre.png"}, {kNext, u"kiv_btn_next.png"}};
  for (const auto& arrow : arrows) {
    CExControl& button = m_elements[arrow.id];
    button.m_pImage = LoadSkinImage(QString::fromUtf16(arrow.picture));
    button.m_nFrameWidth = button.m_nFrameHeight = kArrowSide;
    button.m_nFrameCount = 4;
  }
  // The title takes its colour from the skin; the zoom label keeps its fixed near-white, as it
  // stands on a grey box of its own.
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  update();
}

// Maximised gives offset 0, the restore look; otherwise it is 3 * 40 = 120. Call it after each
// change of m_bMaximized, as OnInitDialog, ToggleMaximize and Open do.
void CShowSrcPic::SetMaximiseLook() {
  // The maximise look lies three frames to the right of the restore look.
  m_elements[kMaximise].m_nFrameOffset = m_bMaximized ? 0 : 3 * kCaptionSide;
  m_elements[kMaximise].Invalidate();
}

// Also saves the window state. While maximised only the flag is written, so "xlen" and "ylen" keep
// the last normal size for the next start.
void CShowSrcPic::LayoutControls() {
  const int W = width();
  const int H = height();
  if (W > 0 && H > 0) {
    if (m_bMaximized) {
      WriteSetup(u"max", 1);
    } else {
      WriteSetup(u"max", 0);
      WriteSetup(u"xlen", W);
      WriteSetup(u"ylen", H);
    }
  }
  m_elements[kMinimise].MoveTo(QRect(W - 120, 0, kCaptionSide, kCaptionSide));
  m_elements[kMaximise].MoveTo(QRect(W - 80, 0, kCaptionSide, kCaptionSide));
  m_elements[kClose].MoveTo(QRect(W - 40, 0, kCaptionSide, kCaptionSide));
  m_elements[kPrevious].MoveTo(QRect(20, H / 2 - 5, kArrowSide, kArrowSide));
  m_elements[kNext].MoveTo(QRect(W - 81, H / 2 - 5, kArrowSide, kArrowSide));
  m_elements[kTitle].MoveTo(QRect(20, 15, 160, 15));
  // Wide enough for "500%" in its font, centred on the window.
  m_elements[kZoomLabel].MoveTo(QRect(W / 2 - 30, H / 2, 60, 20));
}

// The old picture is dropped before the new file is opened, so a failure is logged and does not
// leave the previous picture standing under the new index.
void CShowSrcPic::LoadPicture(const QString& path) {
  m_picture.Clear();
  if (m_bAnimating) {
    PopupTimers::Stop(*this, kAnimationTimer);
    m_bAnimating = false;
  }
  // Ticks already waited belong to the previous animation and must not shorten the first frame of
  // this one.
  m_nDelayTicks = 0;
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, file->errorString());
    update();
    return;
  }
  QString error;
  if (!m_picture.Load(std::move(file), ViewerPictureLimits{}, error)) {
    LogError(__FILE__, __LINE__, u"picture not shown: %s %s\r\n", path, error);
    update();
    return;
  }
  if (m_picture.IsAnimated()) {
    PopupTimers::Start(*this, kAnimationTimer, 100);
    m_bAnimating = true;
  }
  update();
}

// Takes m_nZoom and the present m_rcSource as input and replaces both rectangles, so a caller sets
// the new zoom first.
void CShowSrcPic::Refit(FitMode mode) {
  const PictureFit fit = FitPicture(mode, size(), m_picture.Size(), m_nZoom, m_rcSource);
  m_rcDisplay = fit.display;
  m_rcSource = fit.source;
}

void CShowSrcPic::ShowZoomLabel() {
  CExControl& label = m_elements[kZoomLabel];
  label.m_strText = QStringLiteral("%1%").arg(m_nZoom);
  label.m_bVisible = true;
  m_nZoomLabelTicks = 0;
  update();
}

// The zoom and both rectangles are reset before loading, so nothing of the previous picture's view
// enters the new fit.
void CShowSrcPic::ResetZoom() {
  m_nZoom = 100;
  m_rcDisplay = m_rcSource = QRect();
  m_elements[kZoomLabel].m_bVisible = false;
  if (m_nIndex >= 0 && m_nIndex < m_pictures.size()) LoadPicture(m_pictures[m_nIndex]);
  const QSize picture = m_picture.Size();
  if (m_picture.IsLoaded() && picture.width() > 0 && picture.height() > 0) {
    Refit(FitMode::kFit);
    // The percentage is derived from the fitted rectangle, so the next zoom step starts from what
    // is on screen and not from 100.
    m_nZoom = FittedZoom(m_rcDisplay, size(), picture);
    // With the whole picture as source WholePictureVisible holds, and a press does not start
    // panning.
    m_rcSource = QRect(QPoint(0, 0), picture);
    ShowZoomLabel();
  }
  // Each arrow is disabled at its end of the list; with a single picture (index 0, size 1) both
  // are.
  m_elements[kPrevious].m_bEnabled = m_nIndex != 0;
  m_elements[kNext].m_bEnabled = m_nIndex != m_pictures.size() - 1;
  update();
}

void CShowSrcPic::ZoomIn() {
  // At the limit nothing changes and the label is not shown again.
  if (!m_picture.IsLoaded() || m_nZoom >= kMaxZoom) return;
  m_nZoom = ZoomedIn(m_nZoom);
  Refit(FitMode::kZoom);
  ShowZoomLabel();
}

void CShowSrcPic::ZoomOut() {
  if (!m_picture.IsLoaded() || m_nZoom <= kMinZoom) return;
  m_nZoom = ZoomedOut(m_nZoom);
  Refit(FitMode::kZoom);
  ShowZoomLabel();
}

void CShowSrcPic::ShowPrevious() {
  // The Left key gets here without passing the disabled button, so the bound is checked here too;
  // the list does not wrap round.
  if (m_nIndex <= 0) return;
  --m_nIndex;
  ResetZoom();
}

void CShowSrcPic::ShowNext() {
  if (m_nIndex >= m_pictures.size() - 1) return;
  ++m_nIndex;
  ResetZoom();
}

void CShowSrcPic::ToggleMaximize() {
  if (m_bMaximized) {
    RestorePlacement();
  } else {
    MaximizeKeepingPlacement();
  }
  SetMaximiseLook();
  update();
}

void CShowSrcPic::HideViewer() {
  // The button release may not reach a hidden window, so a drag is ended here.
  m_bDragging = false;
  hide();
}

// Compares sizes only; it serves as the test for whether there is anything to pan.
bool CShowSrcPic::WholePictureVisible() const {
  return m_rcSource.size() == m_picture.Size();
}

// Painted from back to front: frame, picture, the grey box of the zoom label, then the controls,
// so the arrows and the label stay above the picture.
void CShowSrcPic::DrawDialog(QPainter* dc) {
  const bool showPicture = m_picture.IsLoaded() && !m_rcDisplay.isEmpty();
  if (showPicture) m_rcSource = ClampSource(m_rcSource, m_picture.Size());
  // An opaque picture covers its rectangle: the frame is not copied under it.
  const bool opaque =
      showPicture && !m_rcSource.isEmpty() && !m_picture.Image().hasAlphaChannel();
  m_frame.Draw(dc, size(), m_pForm, 490, 310, 55, 160, 10, 50,
               opaque ? m_rcDisplay : QRect());
  if (showPicture) DrawScaledPicture(*dc, m_rcDisplay, m_picture.Image(), m_rcSource);
  const CExControl& label = m_elements[kZoomLabel];
  if (label.m_bVisible) {
    const int W = width();
    const int H = height();
    // QRect's second corner is inclusive, hence the - 1: the box is 70 by 30, five pixels more on
    // each side than the 60 by 20 label.
    dc->fillRect(QRect(QPoint(W / 2 - 35, H / 2 - 5), QPoint(W / 2 + 35 - 1, H / 2 + 25 - 1)),
                 QColor(118, 119, 119));
  }
  DrawControls(dc);
}

bool CShowSrcPic::OnControlClick(int id) {
  switch (id) {
    case kMinimise:
      showMinimized();
      break;
    case kMaximise:
      ToggleMaximize();
      break;
    case kClose:
      HideViewer();
      break;
    case kPrevious:
      ShowPrevious();
      break;
    case kNext:
      ShowNext();
      break;
    default:
      break;
  }
  return true;
}

bool CShowSrcPic::PreTranslateMessage(const InputMessage& msg) {
  // The controls come first, so a press on an arrow lying over the picture is a click and not the
  // start of a drag.
  if (RouteInputToControls(msg)) return true;
  const QPoint local = mapFromGlobal(msg.pt);
  switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
      // Leaving the switch hands the press to the base class.
      if (!m_rcDisplay.contains(local) || !m_picture.IsLoaded() || WholePictureVisible()) break;
      m_bDragging = true;
      m_ptLast = msg.pt;
      return true;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      if (m_rcDisplay.contains(local)) setCursor(Qt::PointingHandCursor);
      if (!m_bDragging) break;
      // Zooming out during a drag can make the whole picture visible; the moves are then still
      // consumed but pan nothing.
      if (!WholePictureVisible()) {
        m_rcSource = PanSource(m_rcSource, m_ptLast, msg.pt, m_picture.Size());
        // Moved along with each event, so PanSource gets only the step since the last one. Both
        // points are in screen coordinates.
        m_ptLast = msg.pt;
        update();
      }
      return true;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      if (!m_bDragging) break;
      m_bDragging = false;
      return true;
    case WM_KEYDOWN:
      switch (msg.key) {
        case Qt::Key_Escape:
          HideViewer();
          return true;
        case Qt::Key_Left:
          ShowPrevious();
          return true;
        case Qt::Key_Right:
          ShowNext();
          return true;
        case Qt::Key_Up:
          ZoomIn();
          return true;
        case Qt::Key_Down:
          ZoomOut();
          return true;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return CTenSileDialog::PreTranslateMessage(msg);
}

// Tests the same conditions as the button press in PreTranslateMessage; keep the two in step.
int CShowSrcPic::OnNcHitTest(const QPoint& screenPt) {
  // A zoomed picture is panned, not the window dragged.
  if (m_picture.IsLoaded() && !WholePictureVisible() &&
      m_rcDisplay.contains(mapFromGlobal(screenPt)))
    return HTCLIENT;
  return CTenSileDialog::OnNcHitTest(screenPt);
}

void CShowSrcPic::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // The title band, short of the caption buttons, maximises and restores.
  if (event->button() == Qt::LeftButton && at.y() < 30 && at.x() < width() - 120 - 10) {
    ToggleMaximize();
    return;
  }
  CTenSileDialog::mouseDoubleClickEvent(event);
}

void CShowSrcPic::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // One zoom step per event, however large the delta; a purely horizontal scroll has 0 and does
  // nothing.
  if (delta < 0) ZoomOut();
  if (delta > 0) ZoomIn();
  event->accept();
}

void CShowSrcPic::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window, which is reused by the next opening.
  event->ignore();
  HideViewer();
}

QRect CShowSrcPic::OnSizing(Qt::Edges edges, const QRect& rect) {
  return KeepMinimumSize(edges, rect, QSize(kDefaultWidth, kDefaultHeight));
}

void CShowSrcPic::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  // Earlier resizes come before the controls are set up, and LayoutControls would save their size.
  if (!m_bInitialised) return;
  LayoutControls();
  // Keeps the zoom percentage; the picture is not fitted anew to the changed window.
  if (m_picture.IsLoaded()) Refit(FitMode::kZoom);
  update();
  RememberLastPlacement();
}

void CShowSrcPic::OnTimer(UINT_PTR id) {
  switch (id) {
    case kAnimationTimer:
      if (!m_picture.IsAnimated()) {
        PopupTimers::Stop(*this, kAnimationTimer);
        m_bAnimating = false;
        return;
      }
      // While hidden, ticks are not counted and the animation stands still.
      if (!isVisible()) return;
      if (AdvanceFrameTick(m_picture.CurrentDelay() * 10, m_nDelayTicks) && m_picture.NextFrame())
        update(m_rcDisplay);
      return;
    case kZoomLabelTimer:
      // Goes at the second tick, 500 to 1000 ms after the last zoom change, as ShowZoomLabel
      // restarts the count.
      if (m_elements[kZoomLabel].m_bVisible && ++m_nZoomLabelTicks >= 2) {
        m_elements[kZoomLabel].m_bVisible = false;
        update();
      }
      return;
    case kHoverTimer: {
      const QPoint at = mapFromGlobal(QCursor::pos());
      // Polling the cursor also notices a pointer that left the window without a further move
      // event. At width 540 the previous arrow lights for x below 100 and the next arrow from 440.
      const bool over = isActiveWindow() && rect().contains(at) && at.y() >= 31;
      const bool nextHot = over && at.x() >= width() - kHoverZone;
      const bool previousHot = over && at.x() < kHoverZone;
      for (auto [id, hot] : {std::pair{kNext, nextHot}, std::pair{kPrevious, previousHot}}) {
        CExControl& button = m_elements[id];
        // Without this both arrows would be repainted at every tick.
        if (button.m_bTwinHover == hot) continue;
        button.m_bTwinHover = hot;
        button.Invalidate();
      }
      return;
    }
    default:
      CTenSileDialog::OnTimer(id);
  }
}

void CShowSrcPic::Open(const QStringList& paths, int index) {
  m_pictures = paths;
  m_nIndex = index;
  // Must come before ResetZoom, which fits the picture to the window's size at that moment.
  RestoreAndRaise();
  SetMaximiseLook();
  ResetZoom();
}

void OpenPictureViewer(const QStringList& paths, int index) {
  if (!g_ShowSrcPic) {
    g_ShowSrcPic = new CShowSrcPic();
    g_ShowSrcPic->CreateHidden();
  }
  g_ShowSrcPic->Open(paths, index);
}
