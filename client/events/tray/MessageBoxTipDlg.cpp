/*
 * Keeps one hidden or shown pop-up in step with the host's pending notices. UpdateAndPlace asks
 * DecideTipUpdate whether to act, lays out the window through PlaceTip and starts the tick when
 * the pop-up was hidden; OnTick then feeds the title and the list's model until HideTip stops it.
 * Clicks arrive from the list's callback, the two link controls and the title's hot areas, and
 * each handler works through the host and hides the pop-up. Handlers that clear the notices copy
 * them first, because they still need the keys afterwards.
 */
#include "MessageBoxTipDlg.h"

#include <QPainter>

#include "AppGlobals.h"
#include "Colorref.h"
#include "MessageBoxTipHost.h"
#include "MsgBoxList.h"
#include "SkinFiles.h"
#include "SkinGeometry.h"
#include "TipRows.h"

namespace {

constexpr int kBackgroundWidth = 310;
constexpr int kBackgroundHeight = 130;
// The title's hot areas: the hand cursor, the hover underline and the click.
const QRect kHandArea(QPoint(10, 10), QPoint(129, 24));
// A QRect built from two points includes both corners, so this one is 104 pixels wide and 15 high.
// It starts at x 26, while the hand cursor already shows from x 10.
const QRect kHoverArea(QPoint(26, 10), QPoint(129, 24));
const QRect kClickArea(QPoint(10, 10), QPoint(129, 29));
const QRect kTitleRepaint(QPoint(26, 10), QPoint(129, 29));

}  // namespace

// The window flags and attributes keep the keyboard focus where it is when the pop-up appears. The
// list is a child widget, so Qt deletes it with the dialog.
CMessageBoxTipDlg::CMessageBoxTipDlg(MessageBoxTipHost& host, std::unique_ptr<RepeatingTick> tick)
    : CExDialog(nullptr), m_host(host), m_tick(std::move(tick)) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  m_list = new CMsgBoxList(this);
}

// The tick's callback captures this, so it is stopped before the members go.
CMessageBoxTipDlg::~CMessageBoxTipDlg() {
  if (m_tick) m_tick->Stop();
}

void CMessageBoxTipDlg::CreateHidden() {
  OnInitDialog();
}

// The control ids 1 and 2 index both m_elements and captions directly, which is why slot 0 stays
// unused and its caption is null. LoadSkin comes last because it hands the background to the list.
bool CMessageBoxTipDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setWindowTitle(QStringLiteral("消息盒子"));
  const char16_t* captions[] = {nullptr, u"取消闪烁", u"查看全部"};
  for (int id : {kStopFlashing, kViewAll}) {
    CExControl& link = m_elements[static_cast<std::size_t>(id)];
    link.m_nKind = CExControl::kLink;
    link.m_nID = id;
    link.m_strText = QString::fromUtf16(captions[id]);
    link.SetFont(12, 400, false, QStringLiteral("宋体"));
    link.m_bHandCursor = true;
    link.m_clrText = link.m_clrHover = kLinkColour;
    AddControl(id, &link);
  }
  m_list->m_backgroundColour = RGB(255, 255, 255);
  m_list->m_hoverColour = kHoverColour;
  // The list's callbacks capture this; the list is the dialog's child and does not outlive it.
  m_list->m_onlyOnPhone = [this](std::int32_t id) { return m_host.OnlyOnPhone(id); };
  m_list->m_shownOffline = [this](std::int32_t id) { return m_host.ShownOffline(id); };
  m_list->m_onRowClicked = [this] { OnRowClicked(); };
  m_headerIcon =
      ExtractIconFromPack(QStringLiteral("kiv_msgbox.ico"), g_strIconIndexPath, g_strIconDataPath)
          .pixmap(16, 16);
  LoadSkin();
  return false;
}

// Without the skin image m_form is null and the list gets an empty image, so both fall back to
// their plain background colour.
void CMessageBoxTipDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("newmailtip_form.png"), true);
  m_list->m_background = m_form ? *m_form : QImage();
  m_list->viewport()->update();
  update();
}

// The full notice count and the number of rows that fit are kept apart: m_noticeCount decides in
// DrawDialog whether the list needs its scrolling frame, while m_rowsShown is what the next call
// compares with.
void CMessageBoxTipDlg::UpdateAndPlace(bool onlyWhenChanged) {
  const int n = static_cast<int>(m_host.Notices().size());
  const TipUpdate decision = DecideTipUpdate(n, m_rowsShown, onlyWhenChanged);
  if (!decision.place) return;
  m_noticeCount = n;
  const ScreenAreas screen = m_host.TrayScreen();
  m_placement = PlaceTip(n, screen.screen, screen.workArea);
  m_rowsShown = m_placement.rows;
  setGeometry(m_placement.window);
  m_list->setGeometry(m_placement.list);
  m_elements[kStopFlashing].MoveTo(m_placement.stopFlashing);
  m_elements[kViewAll].MoveTo(m_placement.viewAll);
  // Only the change from hidden to shown starts the tick; a pop-up that is merely resized keeps
  // the running one.
  const bool wasHidden = m_hidden;
  m_hidden = false;
  if (wasHidden) {
    OnTick();  // the rows are there as it shows
    // The tick runs only while the pop-up shows: hidden, nobody sees its rows.
    m_tick->Start(kTickMs, [this] { OnTick(); });
  }
  show();
  if (decision.grew) update();
  raise();
}

// The hover marks are reset by hand because no mouse move reaches a hidden window; otherwise the
// title could reappear underlined with the pointer elsewhere.
void CMessageBoxTipDlg::HideTip() {
  hide();
  m_hidden = true;
  m_tick->Stop();
  m_titleHover = false;
  for (int id : {kStopFlashing, kViewAll}) {
    m_elements[static_cast<std::size_t>(id)].m_bHover = false;
    m_elements[static_cast<std::size_t>(id)].m_bPressed = false;
  }
}

bool CMessageBoxTipDlg::Contains(const QPoint& screenPoint) const {
  return !m_hidden && isVisible() && frameGeometry().contains(screenPoint);
}

// The title counts the whole queue, so 12 notices give "消息盒子(12)", and it is repainted only when
// its text changes.
void CMessageBoxTipDlg::OnTick() {
  const std::deque<PendingNotice>& notices = m_host.Notices();
  const QString title = QStringLiteral("消息盒子(%1)").arg(notices.size());
  if (title != m_title) {
    m_title = title;
    update(kTitleRepaint);
  }
  std::vector<PendingNotice> rows = TipRows(notices, m_host.Naming());
  std::vector<MsgBoxListRow> listed(std::make_move_iterator(rows.begin()),
                                    std::make_move_iterator(rows.end()));
  // The model reports the rows it changed, added or removed; the list repaints those.
  m_list->Model().SetRows(std::move(listed));
}

// Opens what the selected row stands for, then drops its key from the unread lists and hides the
// pop-up. A missing selection, or a row that holds no PendingNotice, only hides it.
void CMessageBoxTipDlg::OnRowClicked() {
  const int row = m_list->SelectedRow();
  const auto* record = row >= 0 && row < m_list->Model().Count()
                           ? std::get_if<PendingNotice>(&m_list->Model().Row(row))
                           : nullptr;
  if (!record) {
    HideTip();
    return;
  }
  // record points into the list's model, whose rows OnTick replaces, so the calls below work on a
  // copy.
  const PendingNotice notice = *record;
  const QString& key = notice.key;
  if (key == kFriendVerifyKey) {
    m_host.OpenFriendVerifyList();
  } else if (key == kGroupVerifyKey) {
    m_host.OpenGroupVerifyList();
  } else if (key == kBindingReminderKey) {
    m_host.OpenMessageBox(2);
  }
  if (m_host.ActivateOpenWindow(key) == OpenWindowKind::Broadcast)
    m_host.RemoveMessageBoxEntry(notice.kind, notice.senderId, notice.creatorId, notice.chatId,
                                 notice.time);
  m_host.RemoveUnreadSessionKey(key, true, true, true, false);
  m_host.HideFileTipOf(key);
  HideTip();
}

// The notices are copied before ClearNotices empties the queue. For a key with an open chat window
// only the contacts flag is passed; a broadcast window is destroyed as well, and a key without a
// window needs nothing more.
void CMessageBoxTipDlg::OnStopFlashing() {
  const std::vector<PendingNotice> copies(m_host.Notices().begin(), m_host.Notices().end());
  m_host.ClearNotices();
  HideTip();
  for (const PendingNotice& notice : copies) {
    switch (m_host.OpenWindowKindOf(notice.key)) {
      case OpenWindowKind::Chat:
        m_host.RemoveUnreadSessionKey(notice.key, true, false, false, false);
        break;
      case OpenWindowKind::Broadcast:
        // The host finds the window by its key among the listed windows, so it is destroyed before
        // the key is removed with the windows flag set.
        m_host.DestroyBroadcastWindow(notice.key);
        m_host.RemoveUnreadSessionKey(notice.key, true, false, false, true);
        break;
      case OpenWindowKind::None:
        break;
    }
  }
}

// Works in passes over one copy: group verification is requested first, then the queue and the
// unread marks are cleared, and only then do the remaining lists and windows open.
void CMessageBoxTipDlg::OnViewAll() {
  const std::vector<PendingNotice> copies(m_host.Notices().begin(), m_host.Notices().end());
  for (const PendingNotice& notice : copies)
    if (notice.key == kGroupVerifyKey) m_host.OpenGroupVerifyList();
  m_host.ClearNotices();
  HideTip();
  for (const PendingNotice& notice : copies)
    m_host.RemoveUnreadSessionKey(notice.key, true, false, false, false);
  m_host.ClearUnreadSessions();
  for (const PendingNotice& notice : copies) {
    if (notice.key == kFriendVerifyKey) {
      m_host.OpenFriendVerifyList();
    } else if (notice.key == kBindingReminderKey) {
      m_host.OpenMessageBox(2);
    } else if (m_host.ActivateOpenWindow(notice.key) == OpenWindowKind::Broadcast) {
      m_host.RemoveMessageBoxEntry(3, notice.senderId, 0, 0, notice.time);
    }
  }
}

// Besides opening the message box, this clears all pending notices just as the "取消闪烁" link does.
void CMessageBoxTipDlg::OnTitleClicked() {
  m_host.OpenMessageBox(0);
  HideTip();
  OnStopFlashing();
}

bool CMessageBoxTipDlg::OnControlClick(int id) {
  if (id == kStopFlashing) OnStopFlashing();
  if (id == kViewAll) OnViewAll();
  return true;
}

// The top left 150 by 40 pixels enclose all the title's hot areas. Reporting them as client area
// makes the title's moves and clicks arrive as ordinary client mouse messages; other points are
// left to the base class.
int CMessageBoxTipDlg::OnNcHitTest(const QPoint& screenPt) {
  const QPoint local = screenPt - mapToGlobal(QPoint(0, 0));
  if (QRect(0, 0, 150, 40).contains(local)) return HTCLIENT;
  return CExDialog::OnNcHitTest(screenPt);
}

// Only messages for the dialog itself are checked, not those for the list. A move still goes on to
// the base class after the cursor and underline are set, while a release on the title ends here.
bool CMessageBoxTipDlg::PreTranslateMessage(const InputMessage& msg) {
  if (msg.window == this) {
    const QPoint local = mapFromGlobal(msg.pt);
    if (msg.message == WM_MOUSEMOVE) {
      if (kHandArea.contains(local))
        setCursor(Qt::PointingHandCursor);
      else
        unsetCursor();
      SetTitleHover(kHoverArea.contains(local));
    } else if (msg.message == WM_LBUTTONUP && kClickArea.contains(local)) {
      OnTitleClicked();
      return true;
    }
  }
  return CExDialog::PreTranslateMessage(msg);
}

// Returns early when nothing changes, so moving within the title causes no repaints.
void CMessageBoxTipDlg::SetTitleHover(bool hover) {
  if (hover == m_titleHover) return;
  m_titleHover = hover;
  update(kTitleRepaint);
}

void CMessageBoxTipDlg::DrawDialog(QPainter* dc) {
  const int w = width();
  const int h = height();
  dc->fillRect(rect(), Qt::white);
  // A smaller image could not supply the source rows used below, so the window then stays white.
  if (m_form && m_form->width() >= kBackgroundWidth && m_form->height() >= kBackgroundHeight) {
    // Below 130 pixels the image is cut short: at height 100 its rows 0 to 98 are copied, and row
    // 129 still closes the bottom at y 99.
    if (h < kBackgroundHeight) {
      dc->drawImage(QRect(0, 0, w, h - 1), *m_form, QRect(0, 0, w, h - 1));
    } else {
      // From 130 pixels up, row 128 is stretched to fill the gap: at height 200 rows 0 to 127 are
      // copied, row 128 covers 71 lines and row 129 lands at y 199.
      dc->drawImage(QRect(0, 0, w, 128), *m_form, QRect(0, 0, w, 128));
      dc->drawImage(QRect(0, 128, w, h - 1 - 128), *m_form, QRect(0, 128, w, 1));
    }
    dc->drawImage(QRect(0, h - 1, w, 1), *m_form, QRect(0, 129, w, 1));
  }
  DrawControls(dc);
  if (m_noticeCount > TipPlacement::kMaxRows) {
    // A scrolling list stands in a light one-pixel frame in the skin's edge colour.
    const QRect outer = m_placement.list.adjusted(-1, -1, 1, 1);
    dc->setPen(ColorFromRef(g_skinColors.qcolor[8]));
    dc->setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so both are reduced by one.
    dc->drawRect(outer.adjusted(0, 0, -1, -1));
  }
  // The title follows the message-box icon, or takes its place at the rows' left edge when the
  // icon pack has none.
  const int titleLeft = m_headerIcon.isNull() ? 20 : 40;
  if (!m_headerIcon.isNull()) dc->drawPixmap(QRect(20, 13, 16, 16), m_headerIcon);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  font.setUnderline(m_titleHover);
  dc->setFont(font);
  dc->setPen(ColorFromRef(kTitleColour));
  // The right edge is fixed at x 199, leaving 160 pixels for the text beside the icon and 180
  // without it; longer text is elided.
  const QRect title(QPoint(titleLeft, 15), QPoint(199, 29));
  dc->drawText(title, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               dc->fontMetrics().elidedText(m_title, Qt::ElideRight, title.width()));
}
