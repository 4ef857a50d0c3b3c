/*
 * Runs the main window's search box through its states: hidden, open with the focus, and open with
 * text but no focus. A click in the strip shows the box and gives it the focus, whose callback
 * turns search mode on; text changes then run the search and fill or hide the drop list. Losing
 * the focus ends search mode only when the box is empty. Create must come before the handlers,
 * because most of them use the edit control unchecked. The drop list and the contact source are
 * fetched through Current() at each use and not kept.
 */
#include "MainSearchBox.h"

#include <QSignalBlocker>
#include <QWidget>

#include "AutomatchRichEdit.h"
#include "BCMenu.h"
#include "ChatWindows.h"
#include "ContactInfo.h"
#include "ExControl.h"
#include "MainCommandIds.h"
#include "MainInputFilter.h"
#include "MainPanelElements.h"
#include "MainWindowTabs.h"
#include "QuickSearchListCalls.h"
#include "SearchSourceCalls.h"
#include "SignInValues.h"

CMainSearchBox::CMainSearchBox(Host host) : m_host(std::move(host)) {}

// Defined here because the conversion to QWidget needs the full type of the edit, which the header
// only declares.
QWidget* CMainSearchBox::Widget() const {
  return m_pSearchEdit;
}

void CMainSearchBox::Create(const std::function<void(int, std::function<void()>)>& registerClick) {
  m_pSearchEdit = new CAutomatchRichEdit(&m_host.window);
  // The hint goes in before the callbacks are attached, so it can't count as typed text.
  m_pSearchEdit->ShowHint(QString::fromUtf16(kSearchHint));
  m_pSearchEdit->onSetFocus = [this] { OnSearchSetFocus(); };
  m_pSearchEdit->onKillFocus = [this] { OnSearchKillFocus(); };
  m_pSearchEdit->onChange = [this] { OnSearchChange(); };
  // Pasted entries name people the program knows, or stay text.
  m_pSearchEdit->isKnownContact = [](std::int32_t id) {
    ContactInfo info;
    return SearchSourceCalls::Current().FindContact(id, info);
  };
  m_pSearchEdit->hide();
  registerClick(MainElement::kSearchChat, [this] { StartChatFromSearch(); });
  registerClick(MainElement::kSearchClear, [this] { ClearSearchBox(); });
  registerClick(MainElement::kSearchSendMenu, [this] { ShowSearchSendMenu(); });
}

// Clears the callbacks that capture this object; isKnownContact captures nothing and can stay.
// Does nothing when Create never ran.
void CMainSearchBox::Detach() {
  if (!m_pSearchEdit) return;
  m_pSearchEdit->onSetFocus = nullptr;
  m_pSearchEdit->onKillFocus = nullptr;
  m_pSearchEdit->onChange = nullptr;
}

void CMainSearchBox::OnSearchSetFocus() {
  // Focus that arrives during start-up must not switch the box into search mode.
  if (!m_host.initialised()) return;
  // The keys the box passes on go to the drop list, whichever list is registered now.
  m_pSearchEdit->m_hCandidateWnd = QuickSearchListCalls::Current().ListHandle();
  // Outside search mode a text equal to the hint is the hint, and in search mode it is something
  // the user typed. Clearing comes before the mode is set, so a change reported by it is ignored
  // by OnSearchChange.
  if (!m_bSearchMode && m_pSearchEdit->Text() == QString::fromUtf16(kSearchHint))
    m_pSearchEdit->clear();
  m_bSearchMode = true;
  m_host.element(MainElement::kSearchChat).SetVisible(true);
  m_host.element(MainElement::kSearchSendMenu).SetVisible(true);
}

void CMainSearchBox::OnSearchKillFocus() {
  // Entered people or a half-typed word keep the box open and in search mode.
  if (!m_pSearchEdit->Text().isEmpty()) return;
  {
    // The hint is no query: putting it back searches nothing.
    const QSignalBlocker quiet(m_pSearchEdit);
    m_pSearchEdit->ShowHint(QString::fromUtf16(kSearchHint));
  }
  // Reset only now, which is why the signals are blocked above: OnSearchChange would still have
  // taken the hint for a query.
  m_bSearchMode = false;
  m_host.element(MainElement::kSearchChat).SetVisible(false);
  m_host.element(MainElement::kSearchSendMenu).SetVisible(false);
  m_pSearchEdit->hide();
  // The strip is redrawn because the window's face shows again where the box was.
  m_host.window.update(SearchStripRect(m_host.window.width()));
}

void CMainSearchBox::OnSearchChange() {
  if (!m_bSearchMode) return;
  const QString text = m_pSearchEdit->Text();
  if (m_pSearchEdit->hasFocus() || !text.isEmpty()) {
    m_host.element(MainElement::kSearchChat).SetVisible(true);
    m_host.element(MainElement::kSearchSendMenu).SetVisible(true);
  }
  m_host.element(MainElement::kSearchClear).SetVisible(!text.isEmpty());
  QuickSearchListCalls& list = QuickSearchListCalls::Current();
  const SearchSourceCalls& source = SearchSourceCalls::Current();
  int start = 0;
  int end = 0;
  // Only the segment being typed is searched, not the entries already in the box. When Search
  // returns false the list is put away, so no rows of an earlier word stay up.
  if (!m_search.Search(m_pSearchEdit->GetCurrentSegment(start, end).trimmed(), source)) {
    if (!list.IsHidden()) list.HideList();
    return;
  }
  list.FillResults(m_search.Rows(!AccountIsMailAddress.load(), source));
  const QRect box = m_pSearchEdit->geometry();
  const QPoint boxOnScreen = m_host.window.mapToGlobal(box.topLeft());
  // The list starts 29 pixels left of the box and 6 below it. A box of 150 by 20 at screen point
  // 100, 200 gives a list at 71, 226 that is 264 wide, reaching 85 pixels past the box's right
  // edge.
  list.ShowAt(
      QRect(boxOnScreen.x() - 29, boxOnScreen.y() + box.height() + 6, box.width() + 114, 124));
}

void CMainSearchBox::OpenChatForContact(std::int32_t id, bool open) {
  ContactInfo info;
  // An id the source no longer knows changes nothing, not even the drop list.
  if (!SearchSourceCalls::Current().FindContact(id, info)) return;
  m_pSearchEdit->InsertEntry(id, info.m_strName + QLatin1Char(';'));
  QuickSearchListCalls& list = QuickSearchListCalls::Current();
  if (!list.IsHidden()) list.HideList();
  m_search.ForgetQuery();
  // With open false the person is only entered in the box; the selection in the visitor panes
  // follows in both cases.
  if (open) m_host.chats.OpenChatWindow(id, false);
  SearchSourceCalls::Current().SelectInVisitorPanes(id);
}

void CMainSearchBox::StartChatFromSearch() {
  const std::vector<std::int32_t> ids = m_pSearchEdit->GetMatchedIds();
  // The ids come from the box's entries, and the last one wins; with none entered the click does
  // nothing.
  if (!ids.empty()) m_host.chats.OpenChatWindow(ids.back(), false);
}

void CMainSearchBox::ShowSearchSendMenu() {
  // The allowed actions are worked out at each opening, so they match the entries of that moment.
  // Forbidden ones stay in the menu, greyed.
  const SearchSendMenuState state =
      SearchSendMenuFor(m_pSearchEdit->GetMatchedIds(), SearchSourceCalls::Current());
  BCMenu menu;
  const auto flags = [](bool allowed) { return allowed ? 0u : MF_GRAYED; };
  menu.InsertODMenu(-1, QStringLiteral("收发即时消息"), flags(state.message),
                    MainCommand::kChatWithEntered, 15);
  menu.InsertODMenu(-1, QStringLiteral("发送文件"), flags(state.file),
                    MainCommand::kSendFileToEntered, 17);
  menu.InsertODMenu(-1, QStringLiteral("广播消息"), flags(!state.persons.empty()),
                    MainCommand::kBroadcastToEntered);
  const QRect button = m_host.element(MainElement::kSearchSendMenu).ClientRect();
  const QPoint topRight =
      m_host.window.mapToGlobal(QPoint(button.x() + button.width(), button.y()));
  TrackSkinPopupMenu(topRight.x(), topRight.y(), &m_host.window, &menu);
}

void CMainSearchBox::ClearSearchBox() {
  m_pSearchEdit->clear();
  // The emptied box takes the focus and so stays open; OnSearchKillFocus puts an empty box away.
  m_pSearchEdit->setFocus();
  m_host.element(MainElement::kSearchClear).SetVisible(false);
}

void CMainSearchBox::OnFaceClick(const QPoint& screenPt) {
  // Clicks can arrive before Create has made the box.
  if (!m_pSearchEdit) return;
  if (!SearchStripRect(m_host.window.width()).contains(m_host.window.mapFromGlobal(screenPt))) {
    QuickSearchListCalls::Current().HideList();
    m_search.ForgetQuery();
    // The search box hands the focus to the recent conversations when they show; a hidden
    // pane cannot take it, so then (as for any other click) the focus button gets it.
    MainWindowPane* recent = m_host.recentPane();
    if (m_pSearchEdit->hasFocus() && recent && recent->Widget()->isVisible()) {
      recent->TakeFocus();
    } else {
      m_host.restoreFocus();
    }
    return;
  }
  // A box that is already open is left as it is, even when it holds text without having the focus.
  if (m_pSearchEdit->hasFocus() || !m_pSearchEdit->isHidden()) return;
  m_pSearchEdit->show();
  // Shown first, since a hidden widget can't take the focus; getting it runs OnSearchSetFocus,
  // which removes the hint.
  m_pSearchEdit->setFocus();
  m_host.window.update(SearchStripRect(m_host.window.width()));
}
