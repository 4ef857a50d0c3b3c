/*
 * Shows a short-lived notice in the screen corner with a close button and a "去看看" button. Create
 * lays out the controls, may play a sound, starts the life timer and displays the tip. Timeout,
 * either button and cancel all end in CloseTip, which hides the dialog and schedules its deletion,
 * so a tip must be allocated with new.
 */
#include "AppTipDlg.h"

#include <QPainter>

#include "AppCenterDlg.h"
#include "AppChannel.h"
#include "ConnectionMessages.h"
#include "DialogForm.h"
#include "EventSoundPlayer.h"
#include "NoticeIcon.h"
#include "PopupCorner.h"
#include "SkinFiles.h"
#include "SkinGeometry.h"
#include "UserSetup.h"
#include "WndTimerHost.h"

namespace {

constexpr int kGap = 2;

}  // namespace

// Covers the top 30 pixels without the rightmost 32: in a window 300 wide, x 0 to 267 and y 0 to
// 29.
bool InNoticeCaptionStrip(const QWidget& window, const QPoint& screenPt) {
  const QPoint at = window.mapFromGlobal(screenPt);
  return at.y() >= 0 && at.y() < 30 && at.x() >= 0 && at.x() < window.width() - 32;
}

// Without a timer host from the caller the tip makes its own, and m_timers refers to whichever is
// in use. m_ownTimers therefore has to be initialised before m_timers. A caller's host must
// outlive the tip, whose destructor still uses it.
CAppTipDlg::CAppTipDlg(QWidget* parent, int kind, const QString& text, TimerHost* timers)
    : CExDialog(parent),
      m_kind(kind),
      m_text(text),
      m_ownTimers(timers ? nullptr : std::make_unique<WndTimerHost>(*this)),
      m_timers(timers ? *timers : *m_ownTimers) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  // Together with the no-focus flag this keeps a tip from taking the keyboard away from the window
  // in use.
  setAttribute(Qt::WA_ShowWithoutActivating);
  m_bCaptionDrag = false;
}

CAppTipDlg::~CAppTipDlg() {
  m_timers.KillTimer(kLifeTimer);
}

void CAppTipDlg::Create() {
  OnInitDialog();
}

bool CAppTipDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  struct Plan {
    int kind;
    QRect rect;
    QString text;
  };
  // Indexed by control id, so the empty first entry fills slot 0 and the order has to match the
  // ids from kClose to kGoSee.
  const Plan plans[] = {
      {},
      {CExControl::kPushButton, QRect(kWidth - 40, 0, 40, 40), {}},
      {CExControl::kLabel, QRect(20, 15, kWidth - 60, 15), QStringLiteral("提示")},
      {CExControl::kLabel, QRect(88, 71, kWidth - 89, 24), m_text},
      {CExControl::kPushButton, QRect(kWidth - 94, kHeight - 42, 74, 27), QStringLiteral("去看看")},
  };
  for (int id = kClose; id <= kGoSee; ++id) {
    CExControl& element = m_elements[id];
    element.m_nID = id;
    element.m_nKind = plans[id].kind;
    element.m_strText = plans[id].text;
    AddControl(id, &element);
  }
  m_elements[kTitle].SetFont(12, 400, false, QStringLiteral("宋体"));
  LoadSkin();
  for (int id = kClose; id <= kGoSee; ++id)
    m_elements[id].MoveTo(plans[id].rect);
  const UserSetup& setup = UserSetup::Instance();
  if (setup.voiceOn == 1 && setup.msgOpen == 1)
    EventSoundPlayer::Current().Play(setup.msgPath, false);
  m_timers.SetTimer(kLifeTimer, kLifeMs);
  // Where popups cannot be positioned, a desktop notification carries the text instead. The life
  // timer runs in both cases and also disposes of the dialog then.
  if (PopupsCanBePlaced()) {
    ShowAtCorner(*this, size(), kGap);
  } else {
    SendDesktopNotification(QStringLiteral("提示"), m_text, int(kLifeMs));
  }
  return true;
}

void CAppTipDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  SetPushButtonImage(m_elements[kGoSee], LoadSkinImage(QStringLiteral("V4_4_Btn_3.png")));
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  m_elements[kText].m_clrText = m_elements[kText].m_clrHover = g_skinColors.qcolor[10];
  update();
}

void CAppTipDlg::OnTimer(UINT_PTR id) {
  if (id == kLifeTimer) {
    CloseTip();
    return;
  }
  CExDialog::OnTimer(id);
}

bool CAppTipDlg::OnControlClick(int id) {
  if (id == kGoSee && m_kind == kVotes) {
    ::PostMessage(GetAppCenterWindowHandle(), kMsgVoteEvent, CAppCenterDlg::kOpenVotesEvent, 0);
  }
  if (id == kClose || id == kGoSee) CloseTip();
  return true;
}

void CAppTipDlg::OnCancel() {
  CloseTip();
}

// m_closing makes a second call harmless, for instance a timeout after a click. deleteLater
// postpones the deletion to the event loop, so the handler that called this can still return
// through a live object.
void CAppTipDlg::CloseTip() {
  if (m_closing) return;
  m_closing = true;
  m_timers.KillTimer(kLifeTimer);
  hide();
  deleteLater();
}

void CAppTipDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_form, true);
  DrawControls(dc);
  DrawNoticeIcon(dc);
}

bool CAppTipDlg::PreTranslateMessage(const InputMessage& msg) {
  return RouteInputToControls(msg) != 0 || CExDialog::PreTranslateMessage(msg);
}

// Reporting the strip as a caption lets the window system drag the tip, as the dialog's own
// caption dragging is switched off in the constructor.
int CAppTipDlg::OnNcHitTest(const QPoint& screenPt) {
  if (InNoticeCaptionStrip(*this, screenPt)) return HTCAPTION;
  return CExDialog::OnNcHitTest(screenPt);
}
