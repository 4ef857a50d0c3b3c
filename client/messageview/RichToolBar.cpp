/*
 * Builds a strip of four buttons once, then shows, moves and hides it on demand. CreateHidden must
 * run before the first ShowAt, because it sets up buttons, images and size through OnInitDialog.
 * ShowAt starts a timer whose ticks check where the pointer is; a tick that finds it away from bar
 * and view, or a click on a button, ends in HideBar, which stops that timer.
 */
#include "RichToolBar.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

#include "PopupTimers.h"
#include "SkinDraw.h"

namespace {

struct ButtonFace {
  int x;
  int row;  // y of the button's row in btn_richtoolbar.png
  const char16_t* tip;
};

// Indexed by button number; the numbers start at 1, so entry 0 is a blank filler.
const ButtonFace kButtons[] = {
    {},
    {2, 0, u"点击添加到表情"},
    {28, 25, u"点击另存为"},
    {54, 50, u"点击查看原图"},
    {80, 75, u"点击涂鸦"},
};

constexpr int kButtonSide = 25;
constexpr int kButtonTop = 2;

// isAncestorOf is false for the widget itself, hence the separate equality test; a null on either
// side gives false.
bool IsWithin(const QWidget* widget, const QWidget* ancestor) {
  return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

}  // namespace

CRichToolBar::CRichToolBar(QWidget* view) : CExDialog(view), m_view(view) {
  setWindowFlags(Qt::Widget);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  m_bCaptionDrag = false;
  hide();
}

CRichToolBar::~CRichToolBar() {
  PopupTimers::Forget(*this);
}

void CRichToolBar::CreateHidden() {
  OnInitDialog();
}

bool CRichToolBar::OnInitDialog() {
  CExDialog::OnInitDialog();
  // Shown without taking the focus: the conversation's input keeps it.
  FocusButton()->setFocusPolicy(Qt::NoFocus);
  for (int id = kAddEmoticon; id <= kGraffiti; ++id) {
    CExControl& button = m_buttons[id];
    button.m_nID = id;
    button.m_nKind = CExControl::kPushButton;
    button.SetTipText(QString::fromUtf16(kButtons[id].tip));
    AddControl(id, &button);
  }
  LoadSkin();
  setFixedSize(kWidth, kHeight);
  SetRoundRegion(2, this, true);
  for (int id = kAddEmoticon; id <= kGraffiti; ++id)
    m_buttons[id].MoveTo(QRect(kButtons[id].x, kButtonTop, kButtonSide, kButtonSide));
  // Set last, so that resizeEvent leaves the shape alone until the setup is complete.
  m_bInitialised = true;
  return true;
}

void CRichToolBar::LoadSkin() {
  m_pBackground = LoadSkinImage(QStringLiteral("kiv_richtoolbar.png"), true);
  // One image serves all four buttons: number 2, for example, takes four 25 x 25 frames starting
  // at (0, 25).
  const QImage* buttons = LoadSkinImage(QStringLiteral("btn_richtoolbar.png"));
  for (int id = kAddEmoticon; id <= kGraffiti; ++id) {
    CExControl& button = m_buttons[id];
    button.m_pImage = buttons;
    button.m_nFrameWidth = button.m_nFrameHeight = kButtonSide;
    button.m_nFrameCount = 4;
    button.m_nSrcX = 0;
    button.m_nSrcY = kButtons[id].row;
  }
  update();
}

void CRichToolBar::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  if (m_pBackground) DrawBitmapTile(QRect(0, 0, kWidth, kHeight), m_pBackground, dc);
  DrawControls(dc);
}

void CRichToolBar::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  if (m_bInitialised) SetRoundRegion(2, this, true);
}

// May be called while the bar shows: it then moves, and the running timer is not restarted, so the
// next tick can come sooner than 600 ms.
void CRichToolBar::ShowAt(int x, int y) {
  m_bShown = true;
  m_nAwayTicks = 0;
  // The bar watches the pointer only while it shows.
  if (!PopupTimers::IsRunning(*this, kAwayTimer))
    PopupTimers::Start(*this, kAwayTimer, kAwayTimerMs);
  move(x, y);
  show();
  raise();
  update();
}

void CRichToolBar::HideBar() {
  hide();
  m_bShown = false;
  PopupTimers::Stop(*this, kAwayTimer);
}

void CRichToolBar::EnableButton(int id, bool enabled) {
  // Number 0 is the blank slot and 5 lies past the array, so both are refused.
  if (id < kAddEmoticon || id > kGraffiti || m_buttons[id].m_bEnabled == enabled) return;
  m_buttons[id].m_bEnabled = enabled;
  m_buttons[id].Invalidate();
}

// The command is queued, so the bar is already hidden when the owner handles it. Without an owner
// the click just hides the bar.
bool CRichToolBar::OnControlClick(int id) {
  if (id >= kAddEmoticon && id <= kGraffiti && m_hOwner != HWND{})
    ::PostMessage(m_hOwner, kMsgItemCommand, WPARAM(id), 0);
  HideBar();
  return true;
}

bool CRichToolBar::PointerOverBarOrOwner() const {
  const QWidget* under = QApplication::widgetAt(QCursor::pos());
  return IsWithin(under, this) || IsWithin(under, m_view);
}

void CRichToolBar::OnTimer(UINT_PTR id) {
  if (id != kAwayTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  if (!m_bShown) {
    PopupTimers::Stop(*this, kAwayTimer);
    return;
  }
  if (PointerOverBarOrOwner()) return;
  if (++m_nAwayTicks > 0) HideBar();
}

bool CRichToolBar::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN &&
      (msg.key == Qt::Key_Escape || msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter))
    return true;
  return CExDialog::PreTranslateMessage(msg);
}
