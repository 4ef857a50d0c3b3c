/*
 * Gathers conversation windows as child widgets under a painted tab strip and gives them back when
 * the container ends. AddChatWindow finds or makes a container, Adopt takes a window in, and
 * UpdateTitle shows one tab and hides the rest. m_tabs and m_flashing run in parallel by index, so
 * they must change together. Closing goes through the conversation window itself, whose entry then
 * leaves by Forget or DropDeletedTab. Tab positions are not stored: painting and mouse hits both
 * compute them from the current titles and width.
 */
#include "CombinedChatWnd.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

#include "ChatAttention.h"
#include "ChatDlg.h"
#include "ChatFrame.h"
#include "ChatViewHost.h"
#include "RichEditCtrlEx.h"
#include "RoundPicture.h"
#include "SharedFonts.h"
#include "WindowAttention.h"

namespace {

constexpr int kRegularFont = 2;  // the program's 12-pixel regular font
constexpr int kNarrowTitle = 76;
// A tab holds its icon and title (28 pixels beside the title) and, after a gap, its close mark
// 6 pixels from its right end: the mark never touches the title or leaves the tab.
constexpr int kCloseMarkInk = 8;
constexpr int kCloseMarkMargin = 6;
constexpr int kCloseRoom = 16;
constexpr int kTabPadding = 28 + kCloseRoom;
constexpr int kWideTab = 105 + kCloseRoom;
constexpr int kTabGap = 7;
constexpr int kFirstTabX = 5;
// The three buttons take 105 pixels, the first tab's offset 5 and four gaps between five tabs 28,
// together 138, so 22 pixels stay free when the tabs fill the available width.
constexpr int kStripReserve = 160;  // the caption buttons and margins
constexpr int kCaptionButton = 35;
constexpr int kCloseMark = 14;
// The caption buttons, from the right edge: close, maximise, minimise.
enum CaptionButton { kCloseButton = 1, kMaximiseButton = 2, kMinimiseButton = 3 };

// Holds plain pointers and owns nothing: the constructor adds a container, and Destroy or the
// destructor takes it out.
std::vector<CCombinedChatWnd*>& ContainerList() {
  static std::vector<CCombinedChatWnd*> containers;
  return containers;
}

QFont TabFont() {
  CreateSharedFonts();
  return SharedFont(kRegularFont);
}

}  // namespace

// Returned by reference, so a caller switches gathering by assigning to it. Only AddChatWindow
// reads it here; containers that exist stay as they are when it goes off.
bool& CCombinedChatWnd::GatherEnabled() {
  static bool enabled = false;
  return enabled;
}

const std::vector<CCombinedChatWnd*>& CCombinedChatWnd::Containers() {
  return ContainerList();
}

// A null argument would equal a tab pointer that Qt has cleared, which is why AddChatWindow rules
// out null before it asks.
CCombinedChatWnd* CCombinedChatWnd::ContainerOf(const CChatDlg* window) {
  for (CCombinedChatWnd* container : ContainerList()) {
    for (const QPointer<CChatDlg>& tab : container->m_tabs)
      if (tab == window) return container;
  }
  return nullptr;
}

// With 400 available and titles of 50, 100 and 200 pixels, the tabs start at 94, 121 and 121,
// which leaves 64 to share, 32 for each wide tab. The 100-pixel title needs only 144 of its 153
// and passes 9 on; the last tab gets 121 + 32 + 9 = 162. The sum is 400 again.
std::vector<int> CCombinedChatWnd::ComputeTabWidths(int available,
                                                    const std::vector<int>& textWidths) {
  std::vector<int> widths;
  std::vector<std::size_t> wide;
  for (std::size_t i = 0; i < textWidths.size(); ++i) {
    const bool isWide = textWidths[i] > kNarrowTitle;
    widths.push_back(isWide ? kWideTab : textWidths[i] + kTabPadding);
    if (isWide) wide.push_back(i);
  }
  const int total = std::accumulate(widths.begin(), widths.end(), 0);
  // Tabs are never shrunk: when the starting widths already fill the space they are returned as
  // they are.
  if (total >= available || wide.empty()) return widths;
  // Narrowest first, so that what a short title leaves over can still reach a longer one. The
  // order applies to the indexes only; the widths stay in tab order.
  std::stable_sort(wide.begin(), wide.end(),
                   [&](std::size_t a, std::size_t b) { return textWidths[a] < textWidths[b]; });
  const int share = (available - total) / static_cast<int>(wide.size());
  int carry = 0;
  for (const std::size_t i : wide) {
    widths[i] += share + carry;
    const int needed = textWidths[i] + kTabPadding;
    carry = widths[i] > needed ? widths[i] - needed : 0;
    // The smallest wide title, 77 pixels, needs 77 + 44 = 121, which is just kWideTab, so this cap
    // never takes a tab below its starting width.
    widths[i] = std::min(widths[i], needed);
  }
  return widths;
}

// Of three tabs with the last one visible, closing the first gives 1, the same window one place
// further left; closing the last itself also gives 1, its left neighbour. The count is the one
// before the removal.
int CCombinedChatWnd::TabAfterClose(int count, int visible, int closing) {
  if (closing != visible) return visible > closing ? visible - 1 : visible;
  // The tab to the right takes the closing one's place; the last tab gives way to its left.
  return closing < count - 1 ? closing : closing - 1;
}

CCombinedChatWnd::CCombinedChatWnd() {
  // Qt must not delete the container on close, because Destroy does that through deleteLater.
  setAttribute(Qt::WA_DeleteOnClose, false);
  ContainerList().push_back(this);
}

CCombinedChatWnd::~CCombinedChatWnd() {
  std::erase(ContainerList(), this);
}

// Null also comes back for a tab whose window has been deleted, so callers check the result even
// for an index in range.
CChatDlg* CCombinedChatWnd::TabWindow(int index) const {
  return index >= 0 && index < Count() ? m_tabs[static_cast<std::size_t>(index)].data() : nullptr;
}

bool CCombinedChatWnd::TabFlashing(int index) const {
  return index >= 0 && index < Count() && m_flashing[static_cast<std::size_t>(index)];
}

bool CCombinedChatWnd::AddChatWindow(CChatDlg* window, const std::vector<CChatDlg*>& openWindows) {
  if (!GatherEnabled() || !window || ContainerOf(window)) return false;
  for (CCombinedChatWnd* container : ContainerList()) {
    if (container->Count() < kMaxTabs) {
      container->Adopt(window);
      container->LayoutControls();
      container->UpdateTitle(window);
      container->RestoreAndRaise();
      return true;
    }
  }
  for (CChatDlg* partner : openWindows) {
    // A partner must have been created, must not be closing and must not sit in another container,
    // since a window can be the child of one container only.
    if (partner == window || !partner->Conversation().State().created || partner->IsClosing() ||
        ContainerOf(partner))
      continue;
    auto* container = new CCombinedChatWnd;
    // The container's client area below the strip covers the older window's place.
    const QRect place = partner->geometry();
    // The partner's geometry is read before Adopt makes it a child. A partner at y 100 with height
    // 500 gives a container at y 65 with height 535, so the conversation does not move on the
    // screen.
    container->setGeometry(place.x(), place.y() - kStripHeight, place.width(),
                           place.height() + kStripHeight);
    container->Create();
    // The older window goes in first and gets the left tab; the new one is the tab selected below.
    container->Adopt(partner);
    container->Adopt(window);
    container->LayoutControls();
    container->UpdateTitle(window);
    return true;
  }
  return false;
}

void CCombinedChatWnd::ShowTab(CChatDlg* window) {
  RestoreAndRaise();
  UpdateTitle(window);
}

void CCombinedChatWnd::RemoveTab(CChatDlg* window) {
  Forget(window);
}

// Only compares the address and never calls into the window, so it suits a window that is being
// destroyed, where Forget would still reparent and hide it.
void CCombinedChatWnd::DropDeletedTab(const CChatDlg* window) {
  for (std::size_t i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i] != window) continue;
    m_tabs.erase(m_tabs.begin() + static_cast<std::ptrdiff_t>(i));
    m_flashing.erase(m_flashing.begin() + static_cast<std::ptrdiff_t>(i));
    if (m_selected >= Count()) m_selected = Count() - 1;
    // While CloseAll runs, it calls Destroy itself at the end.
    if (Count() == 0 && !m_closingAll) Destroy();
    return;
  }
}

bool CCombinedChatWnd::OnInitDialog() {
  setWindowTitle(QStringLiteral("会话"));
  // The lower size limit while dragging comes from OnSizing, not from this minimum.
  setMinimumSize(1, 1);
  LayoutControls();
  return true;
}

void CCombinedChatWnd::Adopt(CChatDlg* window) {
  ChatConversation::Flags& flags = window->Conversation().State();
  // The flags are set before the window lays out its controls, so that the layout can follow the
  // docked state. Qt hides a widget when its parent changes, so a caller has to run UpdateTitle
  // afterwards to show a tab.
  flags.docked = true;
  flags.standalone = false;
  window->setParent(this, Qt::Widget);
  window->LayoutControls();
  m_tabs.emplace_back(window);
  m_flashing.push_back(false);
}

// Undoes Adopt for the window alone; the caller takes the entry out of m_tabs and m_flashing.
void CCombinedChatWnd::Release(CChatDlg* window, const QRect& rect) {
  ChatConversation::Flags& flags = window->Conversation().State();
  flags.docked = false;
  flags.standalone = true;
  window->setParent(nullptr, Qt::Dialog);
  window->setGeometry(rect);
  window->LayoutControls();
}

std::vector<int> CCombinedChatWnd::TabWidths() const {
  const QFontMetrics metrics(TabFont());
  std::vector<int> texts;
  for (const QPointer<CChatDlg>& tab : m_tabs)
    texts.push_back(tab ? metrics.horizontalAdvance(tab->Frame().Caption().title) : 0);
  return ComputeTabWidths(width() - kStripReserve, texts);
}

// An index out of range gives an empty rectangle, which contains no point. With widths of 94 and
// 144 the second tab starts at 5 + 94 + 7 = 106.
QRect CCombinedChatWnd::TabRect(int index) const {
  const std::vector<int> widths = TabWidths();
  if (index < 0 || index >= static_cast<int>(widths.size())) return {};
  int x = kFirstTabX;
  for (int i = 0; i < index; ++i)
    x += widths[static_cast<std::size_t>(i)] + kTabGap;
  return QRect(x, 0, widths[static_cast<std::size_t>(index)], kStripHeight);
}

QRect CCombinedChatWnd::TabCloseRect(int index) const {
  const QRect tab = TabRect(index);
  if (tab.isEmpty()) return {};
  // The mark's ink and three pixels around it, inside the tab's right end.
  const int inkLeft = tab.x() + tab.width() - kCloseMarkMargin - kCloseMarkInk;
  // For a tab at x 5 with width 94 the ink starts at 85 and the clickable square at 82, while the
  // title's room ends at 80.
  return QRect(inkLeft - (kCloseMark - kCloseMarkInk) / 2, (kStripHeight - kCloseMark) / 2 + 2,
               kCloseMark, kCloseMark);
}

void CCombinedChatWnd::LayoutControls() {
  // Hidden tabs are sized too, so switching tabs needs no new layout.
  for (const QPointer<CChatDlg>& tab : m_tabs) {
    if (tab) tab->setGeometry(0, kStripHeight, width(), std::max(0, height() - kStripHeight));
  }
  update();
}

void CCombinedChatWnd::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  LayoutControls();
}

// The dragged edge gives way and the opposite one stays put. QRect's right() is left + width - 1,
// hence the + 1: with right() at 999 the left edge stops at 291, which is 709 pixels wide.
QRect CCombinedChatWnd::OnSizing(Qt::Edges edges, const QRect& rect) {
  QRect sized = rect;
  if (sized.width() < kWidth) {
    if (edges & Qt::LeftEdge)
      sized.setLeft(sized.right() - kWidth + 1);
    else
      sized.setWidth(kWidth);
  }
  if (sized.height() < kHeight) {
    if (edges & Qt::TopEdge)
      sized.setTop(sized.bottom() - kHeight + 1);
    else
      sized.setHeight(kHeight);
  }
  return sized;
}

void CCombinedChatWnd::UpdateTitle(CChatDlg* window) {
  int index = -1;
  for (int i = 0; i < Count(); ++i) {
    CChatDlg* tab = TabWindow(i);
    if (tab == window) index = i;
    if (tab) tab->setVisible(tab == window);
  }
  if (index < 0) return;
  m_selected = index;
  m_flashing[static_cast<std::size_t>(index)] = false;
  setWindowIcon(window->windowIcon());
  // The caption carries the number of tabs, so this has to run again after a tab is added or
  // removed.
  setWindowTitle(QStringLiteral("%1等%2个会话").arg(window->Frame().Caption().title).arg(Count()));
  window->ViewHost().Attention().ReportMessagesRead();
  if (CRichEditCtrlEx* input = window->InputBox()) input->setFocus();
  update(0, 0, width(), kStripHeight);
}

void CCombinedChatWnd::SelectTabByIndex(int index) {
  if (CChatDlg* window = TabWindow(index)) UpdateTitle(window);
}

// The entry is not erased here; it leaves when the closing window calls back through RemoveTab or
// DropDeletedTab.
void CCombinedChatWnd::CloseTab(int index) {
  if (CChatDlg* window = TabWindow(index)) window->CloseChatWindow(true);
}

void CCombinedChatWnd::CloseTabOf(CChatDlg* window) {
  for (int i = 0; i < Count(); ++i)
    if (TabWindow(i) == window) return CloseTab(i);
}

void CCombinedChatWnd::Forget(CChatDlg* window) {
  int index = -1;
  for (int i = 0; i < Count(); ++i)
    if (TabWindow(i) == window) index = i;
  if (index < 0) return;
  // Both values are taken before the erase, since TabAfterClose works with the indexes from before
  // the removal.
  const int count = Count();
  const int visible = m_selected;
  m_tabs.erase(m_tabs.begin() + index);
  m_flashing.erase(m_flashing.begin() + index);
  // The closing window leaves as a hidden top-level window; it is deleted by its own close.
  window->setParent(nullptr, Qt::Dialog);
  window->hide();
  // CloseAll clears the lists and destroys the container itself, so nothing is reselected or
  // dissolved between its closes.
  if (m_closingAll) return;
  if (Count() == 0) return Destroy();
  if (Count() == 1) return Dissolve();
  LayoutControls();
  m_selected = -1;
  UpdateTitle(TabWindow(TabAfterClose(count, visible, index)));
}

void CCombinedChatWnd::Dissolve() {
  CChatDlg* survivor = TabWindow(0);
  const QRect place(geometry().x(), geometry().y() + kStripHeight, width(),
                    height() - kStripHeight);
  // Emptied first, so ContainerOf no longer finds the survivor when it is shown on its own.
  m_tabs.clear();
  m_flashing.clear();
  if (survivor) {
    // Must come before Destroy: a window that is still a child would be deleted along with the
    // container.
    Release(survivor, place);
    if (m_bMaximized) survivor->MaximizeToWorkArea();
    survivor->ShowAndActivate();
  }
  Destroy();
}

void CCombinedChatWnd::Destroy() {
  hide();
  // Leaves the list at once, so AddChatWindow cannot pick a container that is on its way out. The
  // deletion waits for the event loop, because the container's own methods may still be on the
  // call stack.
  std::erase(ContainerList(), this);
  deleteLater();
}

void CCombinedChatWnd::CloseAll() {
  m_closingAll = true;
  // Works on a copy because each close can erase from m_tabs through Forget. The copied QPointers
  // turn null if a window is deleted in the meantime.
  const std::vector<QPointer<CChatDlg>> tabs = m_tabs;
  for (const QPointer<CChatDlg>& tab : tabs)
    if (tab) tab->CloseChatWindow(true);
  m_tabs.clear();
  m_flashing.clear();
  Destroy();
}

void CCombinedChatWnd::FlashTab(CChatDlg* window, bool on) {
  if (!isActiveWindow()) {
    if (on) {
      WindowAttention::Current().Alert(this);
      m_flashFlag = true;
    } else if (m_flashFlag) {
      // Stop is called only after an Alert of this container, which m_flashFlag remembers.
      WindowAttention::Current().Stop(this);
      m_flashFlag = false;
    }
  }
  int index = 0;
  for (int i = 0; i < Count(); ++i)
    if (TabWindow(i) == window) index = i;
  // The selected tab never takes the flashing look; for the others UpdateTitle clears it on
  // selection.
  if (index == m_selected || index >= Count()) return;
  m_flashing[static_cast<std::size_t>(index)] = on;
  update(TabRect(index));
}

bool CCombinedChatWnd::OnControlClick(int /*id*/) {
  return true;
}

void CCombinedChatWnd::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton || at.y() >= kStripHeight) {
    CTenSileDialog::mousePressEvent(event);
    return;
  }
  const int fromRight = width() - at.x();
  if (fromRight <= kCaptionButton * kMinimiseButton) {
    // Counts 35-pixel bands from the right edge: distances 1 to 35 give close, 36 to 70 maximise
    // and 71 to 105 minimise. Without the - 1, distance 35 would already count as maximise.
    switch ((fromRight - 1) / kCaptionButton + 1) {
      case kCloseButton:
        CloseAll();
        break;
      case kMaximiseButton:
        if (m_bMaximized)
          RestorePlacement();
        else
          MaximizeKeepingPlacement();
        break;
      default:
        showMinimized();
        break;
    }
    return;
  }
  for (int i = 0; i < Count(); ++i) {
    // The close mark lies inside its tab, so it is tested first. The loop returns at once because
    // closing changes the tab list it runs over.
    if (TabCloseRect(i).contains(at)) return CloseTab(i);
    if (TabRect(i).contains(at)) return SelectTabByIndex(i);
  }
  CTenSileDialog::mousePressEvent(event);
}

void CCombinedChatWnd::DrawDialog(QPainter* dc) {
  const QColor strip(0x1E, 0x6F, 0xC8);
  dc->fillRect(QRect(0, 0, width(), kStripHeight), strip);
  dc->setFont(TabFont());
  for (int i = 0; i < Count(); ++i) {
    CChatDlg* tab = TabWindow(i);
    if (!tab) continue;
    const QRect rect = TabRect(i).adjusted(0, 5, 0, 0);
    const QColor face = i == m_selected                           ? QColor(Qt::white)
                        : m_flashing[static_cast<std::size_t>(i)] ? QColor(0xFF, 0xB3, 0x47)
                                                                  : QColor(0xD6, 0xE6, 0xF7);
    dc->setPen(Qt::NoPen);
    dc->setBrush(face);
    dc->drawRoundedRect(rect, 3, 3);
    const QIcon icon = tab->windowIcon();
    // The conversation's picture, round as everywhere else.
    const QRect picture(rect.x() + 6, 10, 16, 16);
    if (!icon.isNull())
      DrawRoundPicture(dc, picture,
                       icon.pixmap(picture.size(), dc->device()->devicePixelRatioF()).toImage());
    dc->setPen(Qt::black);
    // The title's room is the tab width less kTabPadding, the same padding ComputeTabWidths adds,
    // so a narrow tab fits its title exactly.
    const QRect text(rect.x() + 25, 10, rect.width() - kTabPadding, 16);
    // Measured as the tab widths were: a title its tab fits is drawn whole.
    const QFontMetrics metrics(TabFont());
    const QString& title = tab->Frame().Caption().title;
    dc->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                 metrics.horizontalAdvance(title) <= text.width()
                     ? title
                     : metrics.elidedText(title, Qt::ElideRight, text.width()));
    const QRect close = TabCloseRect(i);
    dc->setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
    const int inset = (kCloseMark - kCloseMarkInk) / 2;
    const QRect mark = close.adjusted(inset, inset, -inset - 1, -inset - 1);
    dc->drawLine(mark.topLeft(), mark.bottomRight());
    dc->drawLine(mark.topRight(), mark.bottomLeft());
  }
  // The caption buttons: minimise, maximise, close.
  dc->setPen(QPen(Qt::white, 1.5));
  const int y = kStripHeight / 2;
  // The centre of the minimise band, and one band further right for each next button, matching
  // mousePressEvent. At width 709 the centres are 621, 656 and 691.
  const int x = width() - kCaptionButton * kMinimiseButton + kCaptionButton / 2;
  dc->drawLine(x - 6, y + 4, x + 6, y + 4);
  const int mx = x + kCaptionButton;
  dc->setBrush(Qt::NoBrush);
  dc->drawRect(mx - 6, y - 6, 12, 12);
  const int cx = mx + kCaptionButton;
  dc->drawLine(cx - 6, y - 6, cx + 6, y + 6);
  dc->drawLine(cx + 6, y - 6, cx - 6, y + 6);
}
