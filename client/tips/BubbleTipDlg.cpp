/*
 * Runs a tray-corner bubble from its hidden set-up to its deletion, driven almost wholly by
 * timers. The setters must be called before Create, since OnInitDialog wraps the notice or builds
 * the page from their values and then arms the timers for the mode. Those ticks lead to
 * ShowInCorner, which places the window or hands the text to desktop notifications, and for a
 * system message to the log. The closing paths meet in CloseBubble, which stops the timers and
 * defers the deletion.
 */
#include "BubbleTipDlg.h"

#include <QDesktopServices>
#include <QPainter>
#include <QTextDocument>

#include "AnimateWindow.h"
#include "BubblePage.h"
#include "Colorref.h"
#include "ContactModelCalls.h"
#include "DialogForm.h"
#include "NoticeIcon.h"
#include "NoticeLines.h"
#include "NoticeLogStatements.h"
#include "PopupCorner.h"
#include "ReadMarks.h"
#include "SettingsCalls.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "WndTimerHost.h"

namespace {

constexpr int kSystemStampKind = 9;
constexpr int kOaStampKind = 10;
constexpr int kFileSettingsPage = 6;
constexpr int kAnimationMs = 1000;

QFont NoticeFont() {
  return MakeSkinFont(12, 400, false, QStringLiteral("宋体"));
}

}  // namespace

// With link opening turned off the view never navigates by itself; it still emits anchorClicked,
// and the handler passes on http and https links alone.
InertPageView::InertPageView(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& link) {
    if (link.scheme() == u"http" || link.scheme() == u"https") QDesktopServices::openUrl(link);
  });
}

QVariant InertPageView::loadResource(int type, const QUrl&) {
  // A picture is one clear pixel, so that the page shows no broken-picture mark; nothing is
  // ever read or fetched.
  if (type == QTextDocument::ImageResource) {
    QImage clear(1, 1, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    return clear;
  }
  return {};
}

QSize CBubbleTipDlg::SizeOf(int mode) {
  switch (mode) {
    case kFolderSize:
      return {360, 160};
    case kNotice:
      return {200, 130};
    default:
      return {340, 200};
  }
}

// m_ownTimers is declared before m_timers in the class, so the fallback host already exists when
// the reference is bound to it. Keep that order.
CBubbleTipDlg::CBubbleTipDlg(QWidget* parent, int mode, TimerHost* timers)
    : CExDialog(parent),
      m_mode(mode),
      m_ownTimers(timers ? nullptr : std::make_unique<WndTimerHost>(*this)),
      m_timers(timers ? *timers : *m_ownTimers) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  m_bCaptionDrag = false;
}

// A host passed in by the caller can outlive the bubble, so the ids are released here as well as
// in CloseBubble. The loop relies on the Timer values being consecutive, 1 to 6.
CBubbleTipDlg::~CBubbleTipDlg() {
  for (UINT_PTR id = kSlideTimer; id <= kShowTimer; ++id)
    m_timers.KillTimer(id);
}

void CBubbleTipDlg::SetMessage(const QString& text, const QString& title) {
  m_text = text;
  m_title = title;
}

void CBubbleTipDlg::SetSystemMessage(const QString& title, const QString& subject,
                                     std::int64_t time, const QString& content) {
  m_title = title;
  m_subject = subject;
  m_time = time;
  m_content = content;
}

void CBubbleTipDlg::SetOaSender(const QString& oaName, const QString& mail, const QString& name) {
  m_oaName = oaName;
  m_mail = mail;
  m_senderName = name;
}

void CBubbleTipDlg::Create() {
  OnInitDialog();
}

// The size is fixed first because CreateElements computes the button places from width() and
// height(). LoadSkin runs while m_pageWritten is still false, so it leaves the page to the switch
// below, which creates the view first.
bool CBubbleTipDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(SizeOf(m_mode));
  CreateElements();
  LoadSkin();
  const int w = width();
  switch (m_mode) {
    case kNotice: {
      const QFontMetrics metrics(NoticeFont());
      WrapTextToWidth(m_text, m_lines, w - 10,
                      [&metrics](const QString& c) { return metrics.horizontalAdvance(c); });
      // A notice that fits on one line leaves m_lines empty, which sends DrawDialog to its centred
      // single-line branch.
      if (m_lines.size() < 2) m_lines.clear();
      m_timers.SetTimer(kSlideTimer, 500);
      m_timers.SetTimer(kHoverTimer, 500);
      break;
    }
    case kFolderSize:
      for (int id = kDetails; id <= kChangeSettings; ++id)
        m_elements[id].SetVisible(true);
      m_elements[kDetails].SetFocusMark();
      m_timers.SetTimer(kShowTimer, 100);
      break;
    default:
      m_view = new InertPageView(this);
      m_view->setGeometry(1, 42, w - 3, height() - 44);
      m_view->hide();
      BuildPage(false);
      ReportRead();
      // A store-only message never arms the fade timer, so it is never shown; its store tick logs
      // it and closes the bubble. In the other case the fade tick arms the store timer itself,
      // once the bubble is placed.
      if (m_mode == kSystemMessage && m_storeOnly) {
        m_timers.SetTimer(kStoreTimer, 600);
      } else {
        m_timers.SetTimer(kFadeTimer, 500);
        if (m_displaySeconds > 0) m_timers.SetTimer(kLifeTimer, UINT(m_displaySeconds) * 1000);
      }
      break;
  }
  m_pageWritten = true;
  return true;
}

void CBubbleTipDlg::CreateElements() {
  const int w = width();
  const int h = height();
  struct Plan {
    int kind;
    const char* text;
    QRect rect;
  };
  // Indexed by element id. Ids start at 1, so the first entry is an empty filler; a new element
  // needs its row at the matching position.
  const Plan plans[] = {
      {},
      {CExControl::kPushButton, "查看详情", QRect(w - 178, h - 42, 74, 27)},
      {CExControl::kPushButton, "取消", QRect(w - 94, h - 42, 74, 27)},
      {CExControl::kPushButton, "更改设置", QRect(w - 262, h - 42, 74, 27)},
      {CExControl::kPushButton, "", QRect(w - 40, 0, 40, 40)},
  };
  for (int id = kDetails; id <= kClose; ++id) {
    CExControl& element = m_elements[id];
    element.m_nKind = plans[id].kind;
    element.m_nID = id;
    element.m_strText = QString::fromUtf8(plans[id].text);
    AddControl(id, &element);
    element.MoveTo(plans[id].rect);
    if (id != kClose) element.SetVisible(false);
  }
  // Added in the order the buttons stand from left to right: at a width of 360 their left edges
  // are 98, 182 and 266.
  for (int id : {kChangeSettings, kDetails, kCancel}) {
    m_elements[id].m_nFocusStyle = 2;
    AddTabStopControl(&m_elements[id]);
  }
  BuildTabOrder();
}

void CBubbleTipDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_2.png"));
  for (int id = kDetails; id <= kChangeSettings; ++id)
    SetPushButtonImage(m_elements[id], buttons);
  m_elements[kClose].MoveTo(QRect(width() - 40, 0, 40, 40));
  // The page contains the skin folder's path, so a skin change has to build it again. The notice
  // and folder modes have no view, hence the second test.
  if (m_pageWritten && m_view) BuildPage(m_mode == kSystemMessage);
  update();
}

// The markup is kept in m_page besides being given to the view, so that logging and desktop
// notifications can read it without depending on what the view has drawn.
void CBubbleTipDlg::BuildPage(bool boldTime) {
  BubblePageContent content;
  content.oa = m_mode == kOaMessage;
  content.subject = m_subject;
  content.time = m_time;
  content.content = m_content;
  content.oaName = m_oaName;
  content.senderName = m_senderName;
  m_page = BuildBubblePage(content, g_strSkinFolder, boldTime);
  m_view->setHtml(m_page);
}

// The stamp's id is fetched before the stamp is removed, as it is needed for the report. An id of
// 0 means there is nothing to report, and the method ends without sending.
void CBubbleTipDlg::ReportRead() {
  const int kind = m_mode == kSystemMessage ? kSystemStampKind : kOaStampKind;
  ContactModelCalls& model = ContactModelCalls::Current();
  const std::int64_t sid = model.FindMessageStamp(kind, 0, 0);
  model.RemoveMessageStamp(kind, 0, 0);
  if (sid == 0) return;
  const MessageBoxReference item{static_cast<std::uint32_t>(kind), 1, 0, 0, sid};
  SendMessagesRead(std::span(&item, 1));
}

// Returns true only when the bubble itself was put in the corner. An animation of 0, or one that
// AnimateWindow does not carry out, ends in a plain show(), so the bubble appears either way.
bool CBubbleTipDlg::ShowInCorner(std::uint32_t animation) {
  if (!PopupsCanBePlaced()) {
    const QString body = m_mode == kNotice || m_mode == kFolderSize ? m_text : PageText(m_page);
    SendDesktopNotification(m_title, body, m_mode == kNotice ? 5000 : m_displaySeconds * 1000);
    // A system message is still logged by its store timer, which closes it.
    if (m_mode != kSystemMessage) CloseBubble();
    return false;
  }
  setGeometry(CornerPlace(PopupWorkArea(), SizeOf(m_mode), 0));
  if (animation == 0 || !AnimateWindow(this, kAnimationMs, animation, m_timeline)) show();
  raise();
  return true;
}

void CBubbleTipDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kSlideTimer:
      m_timers.KillTimer(kSlideTimer);
      ShowInCorner(AW_SLIDE | AW_VER_NEGATIVE);
      break;
    case kHoverTimer:
      // The third tick comes 1500 ms after the start, when the slide that began at 500 ms and
      // lasts 1000 ms is due to end; the notice is then painted once more.
      if (m_ticks == 2) update();
      // Ten ticks are counted and the eleventh, at about 5.5 seconds, may close the notice, which
      // is some five seconds after it began to slide in. If the pointer is over it, the following
      // ticks test again every 500 ms, so it closes soon after the pointer leaves.
      if (m_ticks < 10) {
        ++m_ticks;
        break;
      }
      if (!m_hovered) CloseBubble();
      break;
    case kFadeTimer:
      m_timers.KillTimer(kFadeTimer);
      m_view->show();
      ShowInCorner(AW_BLEND);
      // Where windows cannot be placed, an OA message has already been closed by ShowInCorner when
      // this timer is armed. Its tick then does nothing in that mode, and the destructor kills the
      // timer if it is still pending.
      m_timers.SetTimer(kStoreTimer, 100);
      break;
    case kLifeTimer:
      m_timers.KillTimer(kLifeTimer);
      CloseBubble();
      break;
    case kStoreTimer: {
      m_timers.KillTimer(kStoreTimer);
      if (m_mode != kSystemMessage) break;
      // The logged texts are read from the page itself, whether or not the view drew it yet.
      const BubbleLogTexts texts =
          LogTextsOfPage(PageText(m_page), BubbleTimeText(m_time), m_subject);
      SaveSystemMessage(texts.subject, texts.plainText, m_content, m_time);
      // A bubble that is on screen stays open after logging; one that was never shown has no
      // further use and closes here.
      if (m_storeOnly || !PopupsCanBePlaced()) CloseBubble();
      break;
    }
    case kShowTimer:
      m_timers.KillTimer(kShowTimer);
      ShowInCorner(0);
      break;
    default:
      CExDialog::OnTimer(id);
      break;
  }
}

bool CBubbleTipDlg::SaveSystemMessage(const QString& subject, const QString& plainText,
                                      const QString& content, std::int64_t time) {
  return InsertSystemLog(subject, plainText, content, time);
}

bool CBubbleTipDlg::SaveOaMessage(const QString& oaName, const QString& mail, const QString& name,
                                  const QString& subject, const QString& content,
                                  const QString& link, std::int64_t time) {
  return InsertOaMessage({oaName, mail, name, subject, content, link, time});
}

bool CBubbleTipDlg::OnControlClick(int id) {
  switch (id) {
    case kDetails:
      if (m_mode == kFolderSize && m_openDetails) m_openDetails();
      CloseBubble();
      break;
    case kChangeSettings:
      if (m_mode == kFolderSize) SettingsCalls::Current().OpenSystemSetupPage(kFileSettingsPage);
      CloseBubble();
      break;
    case kCancel:
    case kClose:
      CloseBubble();
      break;
    default:
      break;
  }
  return true;
}

// Several events can ask for the close, such as a life tick and a click. m_closing lets the first
// one through and makes later calls return at once, so the timers are stopped and the deletion is
// requested a single time.
void CBubbleTipDlg::CloseBubble() {
  if (m_closing) return;
  m_closing = true;
  for (UINT_PTR id = kSlideTimer; id <= kShowTimer; ++id)
    m_timers.KillTimer(id);
  hide();
  // Deleted after the event that closed it.
  deleteLater();
}

void CBubbleTipDlg::DrawDialog(QPainter* dc) {
  DrawSkinStrip(dc, m_form, 490, 310, 55, 160, 10, 50);
  if (m_mode == kFolderSize) DrawNoticeIcon(dc);
  DrawControls(dc);
  const int w = width();
  dc->setFont(NoticeFont());
  dc->setPen(ColorFromRef(g_skinColors.qcolor[5]));
  // The title starts at 20 and is w - 60 wide, so it ends at w - 40, where the close button
  // begins; longer titles are elided.
  const QRect title(20, 15, w - 60, 15);
  dc->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               dc->fontMetrics().elidedText(m_title, Qt::ElideRight, title.width()));
  dc->setPen(ColorFromRef(g_skinColors.qcolor[10]));
  if (m_mode == kFolderSize) {
    const QRect text(88, 71, w - 89, 24);
    dc->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 dc->fontMetrics().elidedText(m_text, Qt::ElideRight, text.width()));
  } else if (m_mode == kNotice && m_lines.isEmpty()) {
    const QRect text(5, 72, w - 10, 15);
    dc->drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                 dc->fontMetrics().elidedText(m_text, Qt::ElideRight, text.width()));
  } else if (m_mode == kNotice) {
    int y = NoticeLinesTop(int(m_lines.size()));
    for (const QString& line : m_lines) {
      // A QRect made from two points includes both corners. At a width of 200 the box is 192
      // pixels wide, enough for lines that were wrapped to 190.
      const QRect box(QPoint(7, y), QPoint(w - 2, y + 16));
      dc->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   dc->fontMetrics().elidedText(line, Qt::ElideRight, box.width()));
      y += 16;
    }
  }
}

bool CBubbleTipDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  // Space is swallowed once the controls have had their chance at it, so it does not reach the
  // base dialog.
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Space) return true;
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    CloseBubble();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CBubbleTipDlg::OnCancel() {
  CloseBubble();
}

// The flag is only recorded here; the hover timer reads it when it decides whether the notice may
// close.
void CBubbleTipDlg::enterEvent(QEnterEvent* event) {
  m_hovered = true;
  CExDialog::enterEvent(event);
}

void CBubbleTipDlg::leaveEvent(QEvent* event) {
  m_hovered = false;
  CExDialog::leaveEvent(event);
}
