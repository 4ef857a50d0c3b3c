/*
 * Feeds mail events through a queue and turns the queue's steps into window actions. QueueEvent
 * stores an event and starts the tick timer; OnTimer asks the queue for one step per tick and
 * shows, repaints or hides the tip. The queue's current event is the shared state: LayOutEvent
 * copies part of its fields into the controls, while DrawDialog paints the account and the summary
 * straight from it. Create has to run before an event is shown, since it registers and places the
 * controls.
 */
#include "NewMailTipDlg.h"

#include <QPainter>

#include "AppPaths.h"
#include "Colorref.h"
#include "EventSoundPlayer.h"
#include "PopupCorner.h"
#include "RoleColours.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGeometry.h"
#include "UserSetup.h"
#include "WndTimerHost.h"

namespace {

constexpr int kGap = 3;
constexpr COLORREF kGrey = RGB(154, 154, 154);
constexpr COLORREF kText = RGB(23, 23, 23);

QFont TipFont(int weight) {
  return MakeSkinFont(12, weight, false, QStringLiteral("宋体"));
}

// One line of text from x in the rectangle, cut with an ellipsis; returns where it ended.
int DrawPart(QPainter* dc, const QRect& rect, int x, const QString& text, COLORREF colour) {
  dc->setPen(ColorFromRef(colour));
  const QRect room(QPoint(x, rect.top()), rect.bottomRight());
  dc->drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               dc->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, room.width())));
  // The full text is measured, not the cut one, so a cut part ends beyond the room and the limit
  // below applies. In a rectangle from 72 to 271 the next part then starts at 272, where no room
  // is left.
  const int width = dc->fontMetrics().horizontalAdvance(text);
  // A part wider than the room leaves the next one at the right edge.
  return std::min(x + width, rect.right() + 1);
}

}  // namespace

// The tip's own timer host is made only when the caller passes none. m_ownTimers has to stay
// declared before m_timers in the class, because members are built in that order and the reference
// binds to the host just made.
CNewMailTipDlg::CNewMailTipDlg(std::function<void()> openMail, TimerHost* timers)
    : CExDialog(nullptr),
      m_openMail(std::move(openMail)),
      m_ownTimers(timers ? nullptr : std::make_unique<WndTimerHost>(*this)),
      m_timers(timers ? *timers : *m_ownTimers) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // OnNcHitTest names the strip that drags the tip, in place of the dialog's own caption drag.
  m_bCaptionDrag = false;
}

CNewMailTipDlg::~CNewMailTipDlg() {
  // A host passed in by the caller can outlive the tip, so the tick is stopped here.
  m_timers.KillTimer(kTickTimer);
}

void CNewMailTipDlg::Create() {
  OnInitDialog();
}

bool CNewMailTipDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setGeometry(CornerPlace(PopupWorkArea(), size(), kGap));
  struct Plan {
    int id;
    int kind;
    QRect rect;
    const char* text;
  };
  const Plan plans[] = {
      {kClose, CExControl::kPushButton, QRect(kWidth - 40, 0, 40, 40), ""},
      {kSubjectLabel, CExControl::kLabel, QRect(72, 64, 45, 17), "主题："},
      {kSubject, CExControl::kLink, QRect(108, 64, 165, 17), ""},
      {kFourthLine, CExControl::kLabel, QRect(72, 88, 200, 17), ""},
      {kViewAll, CExControl::kLink, QRect(kWidth - 68, kHeight - 33, 75, 17), "查看全部"},
  };
  // The element's id is also its index in m_elements, which is why the array has kViewAll + 1
  // places, some of them unused.
  for (const Plan& plan : plans) {
    CExControl& element = m_elements[plan.id];
    element.m_nID = plan.id;
    element.m_nKind = plan.kind;
    element.m_strText = QString::fromUtf8(plan.text);
    AddControl(plan.id, &element);
    element.MoveTo(plan.rect);
    if (plan.kind == CExControl::kLink) element.m_bHandCursor = true;
  }
  LoadSkin();
  // No event has been taken yet, so the current kind is 0 and this hides the subject, its label,
  // the fourth line and the link.
  LayOutEvent();
  return true;
}

void CNewMailTipDlg::LoadSkin() {
  m_background = LoadSkinImage(QStringLiteral("newmailtip_form.png"));
  CExControl& close = m_elements[kClose];
  close.m_pImage = LoadSkinImage(QStringLiteral("newmailtip_close.png"));
  close.m_nFrameCount = 3;
  if (close.m_pImage && !close.m_pImage->isNull()) {
    // The picture holds three button states side by side, so one frame is a third of its width.
    close.m_nFrameWidth = close.m_pImage->width() / 3;
    close.m_nFrameHeight = close.m_pImage->height();
  }
  m_elements[kSubjectLabel].m_clrText = m_elements[kSubjectLabel].m_clrHover = kGrey;
  m_elements[kSubject].m_clrText = m_elements[kSubject].m_clrHover = kText;
  m_elements[kFourthLine].m_clrText = m_elements[kFourthLine].m_clrHover = kText;
  m_elements[kViewAll].m_clrText = g_skinColors.qcolor[17];
  m_elements[kViewAll].m_clrHover = g_skinColors.qcolor[18];
  if (m_icon.isNull())
    m_icon = QImage(AppPaths::ProgramPath(QStringLiteral("skin/other/newmailtip_ico.png")));
  update();
}

// The event is not taken here but on a later tick, even when the tip is idle. A tick that already
// runs reaches it in its turn.
void CNewMailTipDlg::QueueEvent(int kind, const QString& text) {
  m_queue.Queue(kind, text);
  // The tick runs only while an event waits or holds the tip.
  if (m_ticking) return;
  m_ticking = true;
  m_timers.SetTimer(kTickTimer, kTickMs);
}

void CNewMailTipDlg::OnTimer(UINT_PTR id) {
  if (id != kTickTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  // The setting is passed on every tick but counts only when an event is taken. Switching it off
  // lets an event already on show finish its time.
  switch (m_queue.Tick(UserSetup::Instance().popNewMail == 1)) {
    case NewMailQueue::Step::Show:
      LayOutEvent();
      Show();
      break;
    case NewMailQueue::Step::Repaint:
      update();
      break;
    case NewMailQueue::Step::Hide:
      // Hide also comes for an event that was taken without being shown, so the sound ends after
      // the event's time in both cases.
      EventSoundPlayer::Current().Stop();
      hide();
      break;
    case NewMailQueue::Step::Take:
    case NewMailQueue::Step::None:
      break;
  }
  // Checked after the step: a Hide with nothing waiting stops the timer in the same tick. With
  // events waiting it goes on, and the next tick takes one. m_ticking has to be cleared along with
  // the timer, or QueueEvent would not start it again.
  if (!m_queue.Showing() && m_queue.Waiting() == 0) {
    m_timers.KillTimer(kTickTimer);
    m_ticking = false;
  }
}

void CNewMailTipDlg::Show() {
  if (PopupsCanBePlaced()) {
    ShowAtCorner(*this, size(), kGap);
    return;
  }
  const QStringList fields = m_queue.Current().text.split(u'\r');
  // mid and value accept a list with too few fields, so a short event gives a shorter notice. The
  // subject is indexed directly and needs the size check.
  QString body = fields.mid(1, 3).join(QString());
  if (m_queue.Current().kind == 8 && fields.size() >= 5) body += u'\n' + fields[4].mid(3);
  // The notice gets the same time as the tip: 100 ticks of 100 ms, 10000 ms.
  SendDesktopNotification(QStringLiteral("您的帐户：") + fields.value(0), body,
                          NewMailQueue::kTicksShown * kTickMs);
}

void CNewMailTipDlg::LayOutEvent() {
  const MailEvent& event = m_queue.Current();
  const QStringList fields = event.text.split(u'\r');
  if (event.kind == 8 && fields.size() >= 6) {
    m_elements[kSubject].m_strText = fields[4].mid(3);
    CExControl& fourth = m_elements[kFourthLine];
    // The element is reused for each event, so the parts of the event before are removed before
    // the new label and value are added.
    fourth.ClearItems();
    fourth.m_strText.clear();
    fourth.AddItem(fields[5].left(3), kGrey, 0);
    fourth.AddItem(fields[5].mid(3), kText, 0);
  }
  // With a kind other than 8 or 9 both tests fail and just the close button stays.
  const bool one = event.kind == 8;
  for (int id : {kSubjectLabel, kSubject, kFourthLine})
    m_elements[id].SetVisible(one);
  m_elements[kViewAll].SetVisible(event.kind == 9);
}

void CNewMailTipDlg::DrawDialog(QPainter* dc) {
  if (m_background) dc->drawImage(rect(), *m_background);
  DrawControls(dc);
  const QStringList fields = m_queue.Current().text.split(u'\r');
  dc->setFont(TipFont(400));
  if (!m_queue.Current().text.isEmpty())
    DrawPart(dc, QRect(QPoint(20, 15), QPoint(259, 32)), 20,
             QStringLiteral("您的帐户：") + fields[0], RGB(65, 65, 65));
  if (fields.size() >= 4) {
    dc->setFont(TipFont(700));
    QRect summary(72, 44, 200, 17);
    // The text is centred vertically, so the taller rectangle lowers the line by 5 pixels: the
    // centre of 17 pixels from 44 is 52.5, that of 27 pixels is 57.5.
    if (m_queue.Current().kind == 9) summary.setHeight(27);
    int x = summary.left();
    // Each part starts where the one before ended, so the three read as one line although their
    // colours differ.
    x = DrawPart(dc, summary, x, fields[1], RGB(21, 19, 18));
    x = DrawPart(dc, summary, x, fields[2], RGB(220, 0, 0));
    DrawPart(dc, summary, x, fields[3], RGB(21, 19, 18));
  }
  if (!m_icon.isNull()) dc->drawImage(QRect(20, 40, 32, 32), m_icon, QRect(0, 0, 32, 32));
}

bool CNewMailTipDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
      // Only the window is hidden; the queue still counts the event's time, and its Hide step
      // later finds the window hidden already.
      hide();
      break;
    case kSubject:
    case kViewAll:
      if (m_queue.Current().kind == 8 || m_queue.Current().kind == 9) {
        if (m_openMail) m_openMail();
      }
      hide();
      break;
    default:
      break;
  }
  return true;
}

bool CNewMailTipDlg::PreTranslateMessage(const InputMessage& msg) {
  return RouteInputToControls(msg) != 0 || CExDialog::PreTranslateMessage(msg);
}

int CNewMailTipDlg::OnNcHitTest(const QPoint& screenPt) {
  const QPoint at = mapFromGlobal(screenPt);
  // The top 40 pixels drag the tip, except the right 40, which belong to the close button and have
  // to stay clickable.
  if (at.y() >= 0 && at.y() < 40 && at.x() >= 0 && at.x() < width() - 40) return HTCAPTION;
  return CExDialog::OnNcHitTest(screenPt);
}
