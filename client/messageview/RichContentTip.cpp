/*
 * Shows one line about a new message, with the sender's avatar, over the view. CreateHidden sets
 * up the avatar control; then m_nSenderId must be set before SetTipText, which looks up the name
 * and picture by it. ShowAt starts two timers and HideStrip stops them. One timer hides the strip
 * when its flag is clear, the other compares the sender's avatar with the one loaded and replaces
 * it through LoadAvatar.
 */
#include "RichContentTip.h"

#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>

#include "AvatarCache.h"
#include "ContactDirectory.h"
#include "MessageText.h"
#include "PopupTimers.h"
#include "SharedFonts.h"
#include "SkinDraw.h"
#include "SkinFiles.h"
#include "UserFolders.h"

namespace {

// For this avatar index the picture file's time is checked as well as the index.
constexpr std::int32_t kOwnPicture = 10000;

// When the sender's own picture file last changed; invalid when there is none.
QDateTime AvatarFileTime(std::int32_t id) {
  const QString base = UserFolders::UserFolder() + QStringLiteral("/avatar/avatar_%1").arg(id);
  // The first file found decides; the "_big" one counts only when the plain one is missing.
  for (const QString& path : {base, base + QStringLiteral("_big")}) {
    const QFileInfo file(path);
    if (file.isFile()) return file.lastModified();
  }
  return {};
}

}  // namespace

CRichContentTip::CRichContentTip(QAbstractScrollArea* view)
    : CExDialog(view->parentWidget() ? view->parentWidget() : view), m_view(view) {
  setWindowFlags(Qt::Widget);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  m_bCaptionDrag = false;
  hide();
}

CRichContentTip::~CRichContentTip() {
  PopupTimers::Forget(*this);
}

void CRichContentTip::CreateHidden() {
  OnInitDialog();
}

bool CRichContentTip::OnInitDialog() {
  CExDialog::OnInitDialog();
  // Shown without taking the focus: the conversation's input keeps it.
  FocusButton()->setFocusPolicy(Qt::NoFocus);
  m_avatar.m_nID = kAvatarId;
  m_avatar.m_nKind = CExControl::kPicture;
  // 4 pixels above and below the 18-pixel avatar make up the strip's height of 26.
  m_avatar.MoveTo(QRect(4, 4, kAvatarSide, kAvatarSide));
  m_avatar.m_nFrameWidth = m_avatar.m_nFrameHeight = kAvatarSide;
  AddControl(kAvatarId, &m_avatar);
  ChooseColours();
  hide();
  resize(28, 28);
  SetRoundRegion(2, this, true);
  m_bInitialised = true;
  return true;
}

void CRichContentTip::ChooseColours() {
  const StripColours colours = StripColoursForSkinPath(CurrentSkinPath());
  m_clrFill = colours.fill;
  m_clrLine = colours.line;
}

void CRichContentTip::LoadSkin() {
  ChooseColours();
  update();
}

void CRichContentTip::LoadAvatar(std::int32_t avatarIndex, bool reload) {
  // Only a reload of the sender's own picture goes to Picture; a first load and all other indexes
  // use PictureOrBuiltIn.
  QImage picture = reload && avatarIndex == kOwnPicture
                       ? AvatarCache::Instance().Picture(m_nSenderId, true)
                       : AvatarCache::Instance().PictureOrBuiltIn(m_nSenderId, avatarIndex);
  if (!picture.isNull())
    picture =
        picture.scaled(kAvatarSide, kAvatarSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  m_avatar.SetGdiObject(picture);
  m_avatar.m_nFrameWidth = m_avatar.m_nFrameHeight = kAvatarSide;
  m_nAvatarIndex = avatarIndex;
  // This is the time of loading, not the file's own time; OnTimer reloads when the file is newer
  // than this.
  m_avatarTime = QDateTime::currentDateTime();
}

void CRichContentTip::SetTipText(const QString& text) {
  if (m_nSenderId == -1) return;
  const QString summary = MessageToPlainSummary(text);
  ContactInfo sender;
  ContactDirectory::Current().GetContactInfo(m_nSenderId, sender, true);
  LoadAvatar(sender.m_nAvatar, false);
  // Both values go into one arg call, so a "%2" inside the sender's name is not taken for a
  // placeholder.
  m_strText = QStringLiteral("%1:%2").arg(sender.m_strName, summary);
  update();
}

// Timers already running are left alone, so a further message while the strip shows does not
// restart their periods.
void CRichContentTip::ShowAt(int width, int y, int x, QWidget* after) {
  m_bShown = true;
  // The strip's timers run only while it shows.
  for (const auto& [id, periodMs] : {std::pair{kHideTimer, 100u}, std::pair{kAvatarTimer, 1000u}})
    if (!PopupTimers::IsRunning(*this, id)) PopupTimers::Start(*this, id, periodMs);
  setGeometry(x, y, width, kHeight);
  // stackUnder works only between widgets of the same parent; otherwise the strip goes on top.
  if (after && after->parentWidget() == parentWidget()) {
    stackUnder(after);
  } else {
    raise();
  }
  show();
  update();
}

void CRichContentTip::HideStrip() {
  hide();
  m_bShown = false;
  // Stopped here at once, so the hide timer has no work left after a normal hide.
  StopTimers();
}

void CRichContentTip::StopTimers() {
  PopupTimers::Stop(*this, kHideTimer);
  PopupTimers::Stop(*this, kAvatarTimer);
}

void CRichContentTip::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), ColorFromRef(m_clrFill));
  DrawControls(dc);
  dc->setFont(SharedFont(2));
  dc->setPen(ColorFromRef(g_skinColors.qcolor[10]));
  // The text starts at 26, after the avatar (4 + 18) and a gap of 4. The corners are inclusive: a
  // strip 300 wide has text from 26 to 296, which is 271 pixels.
  const QRect area(QPoint(26, 4), QPoint(width() - 3 - 1, height() - 3 - 1));
  const QString shown = dc->fontMetrics().elidedText(m_strText, Qt::ElideRight, area.width());
  dc->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void CRichContentTip::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  if (!m_bInitialised) return;
  SetRoundRegion(2, this, true);
  update();
}

bool CRichContentTip::OnControlClick(int id) {
  // A click on the avatar hides the strip without scrolling the view, unlike a click elsewhere on
  // it.
  if (id == kAvatarId) HideStrip();
  return true;
}

bool CRichContentTip::PreTranslateMessage(const InputMessage& msg) {
  // The controls see the input first; what they handle does not reach the cases below.
  if (RouteInputToControls(msg)) return true;
  switch (msg.message) {
    case WM_KEYDOWN:
      // Escape and Enter are swallowed so that they do not reach CExDialog.
      if (msg.key == Qt::Key_Escape || msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)
        return true;
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      setCursor(Qt::PointingHandCursor);
      // The press counts as handled and a move does not; neither is passed to CExDialog.
      return msg.message == WM_LBUTTONDOWN;
    case WM_LBUTTONUP:
      // m_view is a QPointer and becomes null if the view is destroyed before the strip.
      if (m_view) m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
      HideStrip();
      return true;
    default:
      break;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CRichContentTip::OnTimer(UINT_PTR id) {
  if (id == kHideTimer) {
    // Covers a strip whose flag was cleared without HideStrip; the timers then end themselves.
    if (!m_bShown) {
      hide();
      StopTimers();
    }
    return;
  }
  if (id == kAvatarTimer) {
    // The strip can be invisible with its flag still set, for example under a hidden parent; the
    // lookup is skipped until it shows again.
    if (!isVisible()) return;
    ContactInfo sender;
    ContactDirectory::Current().GetContactInfo(m_nSenderId, sender, false);
    bool reload = sender.m_nAvatar != m_nAvatarIndex;
    if (!reload && sender.m_nAvatar == kOwnPicture && m_nSenderId != -1) {
      const QDateTime changed = AvatarFileTime(m_nSenderId);
      // A picture loaded at 10:00:00 whose file changes at 10:00:05 is reloaded on the next tick.
      // LoadAvatar then sets the time to now, so later ticks leave it alone until the file changes
      // again.
      reload = changed.isValid() && (!m_avatarTime.isValid() || changed > m_avatarTime);
    }
    if (reload) {
      LoadAvatar(sender.m_nAvatar, true);
      m_avatar.Invalidate();
    }
    return;
  }
  CExDialog::OnTimer(id);
}
