/*
 * A child widget that shows a short text for a limited time without taking the focus. CreateHidden
 * must run first, because it sets up the elements that the other methods use. ShowTip then resets
 * the tick count and starts the timer if needed, and OnTimer counts until HideAndNotify ends the
 * display. The close element takes the same way out, so the parent is told in both cases.
 */
#include "NoSharkDlg.h"

#include <QPainter>

#include "PopupTimers.h"
#include "SkinFiles.h"

CNoSharkDlg::CNoSharkDlg(CWnd* parent)
    : CExDialog(parent), m_hParent(parent ? parent->GetSafeHwnd() : HWND{}) {
  setWindowFlags(Qt::Widget);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  m_bCaptionDrag = false;
  hide();
}

CNoSharkDlg::~CNoSharkDlg() {
  // The timer may still be running, so it is dropped before the object it would call is gone.
  PopupTimers::Forget(*this);
}

void CNoSharkDlg::CreateHidden() {
  OnInitDialog();
}

bool CNoSharkDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  // Shown without taking the focus: the conversation's input keeps it.
  FocusButton()->setFocusPolicy(Qt::NoFocus);
  CExControl& close = m_elements[kClose];
  close.m_nID = kClose;
  close.m_nKind = CExControl::kPushButton;
  CExControl& text = m_elements[kText];
  text.m_nID = kText;
  text.m_nKind = CExControl::kLabel;
  text.SetFont(12, 400, false, QStringLiteral("宋体"));
  text.m_strText = QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。");
  AddControl(kClose, &close);
  AddControl(kText, &text);
  // Layout reads the frame size of the close element, so its picture is loaded first.
  LoadSkin();
  Layout();
  m_bInitialised = true;
  return true;
}

void CNoSharkDlg::LoadSkin() {
  CExControl& close = m_elements[kClose];
  close.SetImage(LoadSkinImage(QStringLiteral("kiv_cobdel.png")), 2);
  close.m_nFrameCount = 2;
  m_elements[kText].m_clrText = m_elements[kText].m_clrHover = g_skinColors.qcolor[10];
  update();
}

void CNoSharkDlg::Layout() {
  const int W = width();
  CExControl& close = m_elements[kClose];
  close.MoveTo(QRect(W - 15, 5, close.m_nFrameWidth, close.m_nFrameHeight));
  m_elements[kText].MoveTo(QRect(3, 3, W - 30, 16));
}

void CNoSharkDlg::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  // A resize can arrive before OnInitDialog has set up the elements; the layout then waits for the
  // call made there.
  if (m_bInitialised) Layout();
}

void CNoSharkDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), ColorFromRef(g_skinColors.qcolor[2]));
  DrawControls(dc);
}

void CNoSharkDlg::SetTipText(const QString& text) {
  m_elements[kText].SetText(text);
}

void CNoSharkDlg::ShowTip(const QString& text, const QRect& geometry) {
  SetTipText(text);
  // Resetting the count is what extends a tip that is already showing. The running timer is not
  // restarted, so the first new tick can come in less than a second.
  m_nTicks = 0;
  if (!m_bTimerRunning) {
    PopupTimers::Start(*this, kTickTimer, 1000);
    m_bTimerRunning = true;
  }
  // A tip already on screen keeps its place, and the new geometry is ignored.
  if (m_bShown) return;
  m_bShown = true;
  setGeometry(geometry);
  raise();
  show();
}

void CNoSharkDlg::HideAndNotify() {
  if (m_bTimerRunning) PopupTimers::Stop(*this, kTickTimer);
  m_bTimerRunning = false;
  m_nTicks = 0;
  m_bShown = false;
  hide();
  // Posted, not sent, so the parent handles it after this method has returned with the state
  // already reset.
  if (m_hParent != HWND{}) ::PostMessage(m_hParent, kMsgNoShakeTipHidden, 0, 0);
}

void CNoSharkDlg::OnTimer(UINT_PTR id) {
  if (id != kTickTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  // Five ticks raise the count from 0 to 5, and the sixth hides the tip.
  if (m_nTicks < 5) {
    ++m_nTicks;
    return;
  }
  HideAndNotify();
}

bool CNoSharkDlg::OnControlClick(int id) {
  if (id == kClose) HideAndNotify();
  return true;
}

bool CNoSharkDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  return CExDialog::PreTranslateMessage(msg);
}
