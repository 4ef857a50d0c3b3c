// The right panel's tab strip: which tabs show for the pages the panel holds, the chosen
// tab's page, the tabs' places above the panel, their close marks, the history button with
// its menu and the history pane, and the mouse wheel that scrolls the list under the cursor.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

#include "BCMenu.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFilePage.h"
#include "ChatHistoryTab.h"
#include "ChatPromptDialogs.h"
#include "ChatQuickReplyPage.h"
#include "ChatRemoteAssist.h"
#include "ChatTabStrip.h"
#include "ChatVoiceCall.h"
#include "FileControl.h"
#include "RichEditCtrlEx.h"
#include "TransferTree.h"
#include "UserInfoDlg.h"
#include "contactviews/trees/UserList.h"

namespace {

using namespace ChatElement;
namespace Tabs = ChatTabStrip;

constexpr int kArrowPart = 15;  // the history button's menu part at its right end

}  // namespace

// Safe to call before the history view exists, as it then does nothing. The checks are set before
// the strip is laid out because LayoutTabStrip reads each tab's selected state to decide whether
// its close mark shows.
void CChatDlg::UpdateRightTabs() {
  if (!m_history) return;
  CheckChosenTab();
  ShowRightPages();
  LayoutTabStrip();
}

// Does the same refresh and, for groups, also repaints a thin band. In a window 800 wide and 600
// high with a right part of 200, the band covers x 595 to 794 and y 338 to 342.
void CChatDlg::SelectRightTab() {
  if (!m_history) return;
  CheckChosenTab();
  ShowRightPages();
  LayoutTabStrip();
  // Group windows: the strip across the panel at half its height follows the page.
  if (ChatSizes::IsGroupKind(m_chat.Kind()))
    update(QRect(QPoint(width() - m_rightLen - 5, height() / 2 + 38),
                 QPoint(width() - 6, height() / 2 + 42)));
}

// Every tab is visited, not just the new one, so the previously chosen tab loses its check. Tabs
// without an element are skipped.
void CChatDlg::CheckChosenTab() {
  const int checked = Tabs::CheckedTab(m_rightTab);
  for (int tab = Tabs::kFirst; tab <= Tabs::kQuickReplies; ++tab) {
    if (CExControl* element = Element(Tabs::TabElement(tab))) element->SetCheck(tab == checked);
  }
}

// A page shows only when the panel is shown and its own tab is chosen, so hiding the panel hides
// these pages without changing m_rightTab. The file page is given only its rectangles here, no
// visibility.
void CChatDlg::ShowRightPages() {
  const bool shown = m_chat.State().rightPanelShown;
  // The pages other parts of the program bring take the panel's page area.
  for (QWidget* page : {m_voiceCall->Page(), m_remoteAssist->Page()})
    if (page) page->setGeometry(m_placed.sidePane);
  ShowFirstTabPage(shown && m_rightTab == Tabs::kFirst);
  m_filePage->Layout(m_placed.fileList, m_placed.transferTree);
  m_historyTab->ShowOnPage(shown && m_rightTab == Tabs::kHistory);
  if (QWidget* voice = m_voiceCall->Page()) voice->setVisible(shown && m_rightTab == Tabs::kVoice);
  m_quickReplies->Show(shown && m_rightTab == Tabs::kQuickReplies, m_placed.sidePane);
}

// The first tab stands for different pages: the member list in groups, the assistance page in a
// one-to-one window that has one, and otherwise the user card. The caption is written on each call
// outside groups, so it returns to the normal text once the assistance page is gone.
void CChatDlg::ShowFirstTabPage(bool show) {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    if (m_memberList) m_memberList->setVisible(show);
    return;
  }
  CExControl* tab = Element(kTabParticipants);
  QWidget* assist = m_remoteAssist->Page();
  if (assist && m_chat.Kind() == ChatKind::OneToOne) {
    assist->setVisible(show);
    if (m_userCard) m_userCard->hide();
    if (tab) tab->SetText(QStringLiteral("远程协助"));
    return;
  }
  if (tab) {
    tab->SetText(m_chat.Kind() == ChatKind::Visitor ? QStringLiteral("用户资料")
                                                    : QStringLiteral("参与人"));
  }
  // An empty rectangle means the layout left no place for the card, so it stays hidden even when
  // its tab is chosen.
  if (m_userCard) m_userCard->setVisible(show && !m_placed.userCard.isEmpty());
}

// Collects the facts about the panel, lets ChatTabStrip turn them into the shown tabs and their
// places, and applies the result to the elements. It needs m_placed to be filled and returns early
// while that is empty.
void CChatDlg::LayoutTabStrip() {
  if (m_placed.empty) return;
  Tabs::Facts facts;
  facts.kind = m_chat.Kind();
  facts.panelShown = m_chat.State().rightPanelShown;
  facts.fileTab = m_filePage->Marked();
  facts.historyPane = m_historyTab->Shown();
  facts.voicePanel = m_voiceCall->Page() != nullptr;
  const Tabs::Shown shown = Tabs::ShownTabs(facts);
  const std::vector<Tabs::Placed> placed = Tabs::Place(m_chat.Kind(), shown, width(), m_rightLen);
  for (int tab = Tabs::kFirst; tab <= Tabs::kQuickReplies; ++tab) {
    CExControl* element = Element(Tabs::TabElement(tab));
    CExControl* mark = Element(Tabs::CloseMarkElement(tab));
    const auto at = std::find_if(placed.begin(), placed.end(),
                                 [&](const Tabs::Placed& p) { return p.tab == tab; });
    // A tab without a place is not shown at present; its close mark has to go with it.
    if (at == placed.end()) {
      element->SetVisible(false);
      if (mark) mark->SetVisible(false);
      continue;
    }
    element->MoveTo(at->rect);
    element->SetVisible(true);
    if (mark) {
      mark->MoveTo(at->closeMark);
      // Only the selected tab carries a visible close mark.
      mark->SetVisible(element->m_bSelected);
    }
  }
  update(QRect(QPoint(width() - m_rightLen - 10, 90), QPoint(width(), 125)));
}

// A click on the quick replies tab refreshes the panel even when that tab is already chosen; for
// the other tabs a repeated click does nothing.
void CChatDlg::OnRightTabClick(int tab) {
  if (tab == Tabs::kQuickReplies) {
    m_rightTab = tab;
    UpdateRightTabs();
    return;
  }
  if (m_rightTab == tab) return;
  m_rightTab = tab;
  SelectRightTab();
}

void CChatDlg::OnHistoryButton() {
  CExControl* button = Element(kHistory);
  if (!button) return;
  const QRect rect = button->ClientRect();
  const QPoint cursor = mapFromGlobal(QCursor::pos());
  // The last 15 pixels open the menu. For a button starting at x 100 and 60 wide, that is x 145 to
  // 159. A cursor further left, or outside the button altogether, toggles the history pane
  // instead.
  if (!rect.contains(cursor) || cursor.x() < rect.left() + rect.width() - kArrowPart) {
    OpenHistory(1);
    return;
  }
  BCMenu menu(this);
  menu.AppendODMenu(QStringLiteral("消息记录"), 0, 40017);
  menu.MenuIconMap[40017] = 6;
  menu.AppendODMenu(QStringLiteral("消息管理器"), 0, 40018);
  const QPoint at = mapToGlobal(rect.bottomLeft() + QPoint(0, 1));
  // The chosen command comes back to the window as WM_COMMAND.
  TrackSkinPopupMenu(at.x(), at.y() + 2, this, &menu);
}

// Mode 2 opens the manager and leaves this window alone; any other mode toggles the pane. After a
// toggle the panel's width and tab are set first, then the window's size, then the fit and the
// layout, since each step uses the values of the one before.
void CChatDlg::OpenHistory(int mode) {
  if (mode == 2) {
    m_historyTab->OpenManager();
    return;
  }
  if (!m_historyTab->Toggle(this)) return;
  ChatConversation::Flags& state = m_chat.State();
  const int pane = ChatSizes::kHistoryPaneWidth;
  const bool open = m_historyTab->Shown();
  if (open) {
    // The width without the pane is kept for closing: a right part of 200 grows by the pane's
    // width and goes back to 200. If the panel was hidden, m_rightLen is not saved and the width
    // remembered earlier is used.
    if (state.rightPanelShown) m_rememberedRight = m_rightLen;
    m_rightLen = m_rememberedRight + pane;
    state.rightPanelShown = true;
    m_rightTab = Tabs::kHistory;
  } else {
    if (state.rightPanelShown) m_rightLen = m_rememberedRight;
    // The history tab can't stay chosen without its pane; another chosen tab is kept.
    if (m_rightTab == Tabs::kHistory) m_rightTab = Tabs::kFirst;
  }
  Element(kExpandBar)->m_nFrameOffset = state.rightPanelShown ? 24 : 0;
  Element(kHistory)->SetCheck(open);
  // The window grows by the pane up to the screen's width and shrinks by it again; a
  // maximised window keeps its size.
  if (!isMaximized()) {
    const QScreen* shown = screen();
    const int limit = shown ? shown->availableGeometry().width() + 12 : width() + pane;
    // The inner max keeps a window already wider than the limit from shrinking when the pane
    // opens. With 1920 available the limit is 1932, so a window of 2000 stays at 2000. Without a
    // screen the limit equals the full growth.
    const int wanted = open ? std::min(width() + pane, std::max(width(), limit)) : width() - pane;
    if (wanted != width()) resize(wanted, height());
  }
  // Uses width() after the resize, because the window may have grown by less than the pane or,
  // when maximised, not at all. Both returned widths must be stored before LayoutControls.
  const ChatLayout::Fit fit = ChatLayout::FitRightPanel(width(), m_rightLen, m_rememberedRight,
                                                        state.rightPanelShown, open);
  m_rightLen = fit.rightLen;
  m_rememberedRight = fit.rememberedRight;
  LayoutControls();
  if (m_input) m_input->setFocus();
  if (open) m_historyTab->LoadNewest();
}

void CChatDlg::HistoryMessageStored() {
  m_historyTab->MessageStored();
}

void CChatDlg::CloseFilesTab() {
  m_filePage->Close();
}

void CChatDlg::CloseHistoryTab() {
  // OpenHistory(1) is a toggle, so without this test closing a pane that isn't shown would open
  // it.
  if (m_historyTab->Shown()) OpenHistory(1);
}

LRESULT CChatDlg::OnHistoryPaneClosed(WPARAM, LPARAM) {
  // The pane has hidden itself: the window lets it go as the tab's close mark does, so the
  // panel narrows again, the first page is chosen and the pane's timer stops.
  CloseHistoryTab();
  return 0;
}

void CChatDlg::CloseVoiceTab() {
  if (!m_voiceCall->Page()) return;
  const VoicePageHooks::Question question = m_voiceCall->Question();
  const QString text = VoicePageHooks::QuestionText(question, VoicePageHooks::Closing::Tab);
  // An empty text means there is nothing to ask, and the tab closes at once. Otherwise any answer
  // but 1 leaves the call and the page as they are.
  if (!text.isEmpty()) {
    ChatPromptDialogs prompts(this);
    if (prompts.Ask(text, QStringLiteral("提示"), 2) != 1) return;
  }
  m_voiceCall->EndOnClose();
  m_voiceCall->ClosePage();
}

// Returns true only when the event was passed on; false means the window is inactive or no
// suitable view lies under the cursor. The views are tested in a fixed order and the first hit
// wins. The file list and transfer tree count only when they hold items.
bool CChatDlg::RouteWheel(const QWheelEvent& event) {
  if (!m_history || !isActiveWindow()) return false;
  const QPoint global = event.globalPosition().toPoint();
  auto under = [&](QWidget* widget) {
    return widget && widget->isVisible() &&
           QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(global);
  };
  QWidget* target = nullptr;
  QWidget* paneView = m_historyTab->ScrolledView();
  if (under(paneView)) {
    target = paneView;
  } else if (under(m_history)) {
    target = m_history;
  } else if (under(m_input)) {
    target = m_input;
  } else if (under(m_memberList)) {
    target = m_memberList;
  } else if (m_filePage->FileList() && m_filePage->FileList()->GetCount() > 0 &&
             under(m_filePage->FileList())) {
    target = m_filePage->FileList();
  } else if (m_filePage->TransferTree() && m_filePage->TransferTree()->GetCount() > 0 &&
             under(m_filePage->TransferTree())) {
    target = m_filePage->TransferTree();
  }
  if (!target) return false;
  // A scrolled list takes the wheel on its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
  // The position is mapped after the switch to the viewport, so it is relative to the widget that
  // really receives the event. The other values are copied unchanged.
  QWheelEvent forwarded(target->mapFromGlobal(event.globalPosition()), event.globalPosition(),
                        event.pixelDelta(), event.angleDelta(), event.buttons(), event.modifiers(),
                        event.phase(), event.inverted(), event.source());
  QApplication::sendEvent(target, &forwarded);
  return true;
}
