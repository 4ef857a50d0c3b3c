// The right panel's tab strip: which tabs show for the pages the panel holds, the chosen
// tab's page, the tabs' places above the panel, their close marks, the history button with
// its menu and the history pane, and the mouse wheel that scrolls the list under the cursor.

#include "ChatRightTabs.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>

#include "BCMenu.h"
#include "ChatConversation.h"
#include "ChatElementIds.h"
#include "ChatFilePage.h"
#include "ChatHistoryTab.h"
#include "ChatKind.h"
#include "ChatPromptDialogs.h"
#include "ChatQuickReplyPage.h"
#include "ChatRemoteAssist.h"
#include "ChatTabStrip.h"
#include "ChatVoiceCall.h"
#include "ExControl.h"
#include "FileControl.h"
#include "TransferTree.h"
#include "Wnd.h"

namespace {

using namespace ChatElement;
namespace Tabs = ChatTabStrip;

constexpr int kArrowPart = 15;  // the history button's menu part at its right end

}  // namespace

// rightLen and rememberedRight are kept as references, so OpenHistory writes the window's own
// widths and both variables must outlive this object. The same holds for the conversation and the
// pages.
ChatRightTabs::ChatRightTabs(CWnd& window, ChatConversation& chat, ChatHistoryTab& historyTab,
                             ChatFilePage& filePage, ChatVoiceCall& voiceCall,
                             ChatRemoteAssist& remoteAssist, ChatQuickReplyPage& quickReplies,
                             int& rightLen, int& rememberedRight, WindowCalls calls)
    : m_window(window),
      m_chat(chat),
      m_historyTab(historyTab),
      m_filePage(filePage),
      m_voiceCall(voiceCall),
      m_remoteAssist(remoteAssist),
      m_quickReplies(quickReplies),
      m_rightLen(rightLen),
      m_rememberedRight(rememberedRight),
      m_calls(std::move(calls)) {}

// Does nothing until the window has its message view. The tab elements are checked before the
// strip is laid out, because LayoutStrip shows a close mark by its element's m_bSelected.
void ChatRightTabs::Update() {
  if (!m_calls.messageView()) return;
  CheckChosenTab();
  ShowPages();
  LayoutStrip();
}

// Runs the same three steps as Update and, in group windows, also repaints a band five pixels
// high. In a window 800 by 600 with a right panel of 200, that band covers x 595 to 794 and y 338
// to 342.
void ChatRightTabs::Select() {
  if (!m_calls.messageView()) return;
  CheckChosenTab();
  ShowPages();
  LayoutStrip();
  // Group windows: the strip across the panel at half its height follows the page.
  if (ChatSizes::IsGroupKind(m_chat.Kind()))
    m_window.update(QRect(QPoint(m_window.width() - m_rightLen - 5, m_window.height() / 2 + 38),
                          QPoint(m_window.width() - 6, m_window.height() / 2 + 42)));
}

void ChatRightTabs::CheckChosenTab() {
  // CheckedTab turns the chosen tab into the one that is to look checked; the loop then sets or
  // clears every tab element the window has, so no earlier check stays behind.
  const int checked = Tabs::CheckedTab(m_tab);
  for (int tab = Tabs::kFirst; tab <= Tabs::kQuickReplies; ++tab) {
    if (CExControl* element = m_calls.element(Tabs::TabElement(tab)))
      element->SetCheck(tab == checked);
  }
}

void ChatRightTabs::ShowPages() {
  // A collapsed panel makes each of the conditions below false, while m_tab keeps its value for
  // the next time the panel is expanded.
  const bool shown = m_chat.State().rightPanelShown;
  // The pages other parts of the program bring take the panel's page area.
  for (QWidget* page : {m_voiceCall.Page(), m_remoteAssist.Page()})
    if (page) page->setGeometry(m_calls.placed().sidePane);
  // The remote-assistance page gets its place above but its visibility here, since in one-to-one
  // windows it stands in for the user card on the first tab.
  ShowFirstTabPage(shown && m_tab == Tabs::kFirst);
  m_filePage.Layout(m_calls.placed().fileList, m_calls.placed().transferTree);
  m_historyTab.ShowOnPage(shown && m_tab == Tabs::kHistory);
  if (QWidget* voice = m_voiceCall.Page()) voice->setVisible(shown && m_tab == Tabs::kVoice);
  m_quickReplies.Show(shown && m_tab == Tabs::kQuickReplies, m_calls.placed().sidePane);
}

void ChatRightTabs::ShowFirstTabPage(bool show) {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    if (QWidget* members = m_calls.memberList()) members->setVisible(show);
    return;
  }
  CExControl* tab = m_calls.element(kTabParticipants);
  QWidget* card = m_calls.userCard();
  QWidget* assist = m_remoteAssist.Page();
  // While the assistance page exists the card is hidden whether or not the first tab is chosen, so
  // the two never share the area. The caption is set on every call, so the run after that page has
  // gone brings the usual caption back.
  if (assist && m_chat.Kind() == ChatKind::OneToOne) {
    assist->setVisible(show);
    if (card) card->hide();
    if (tab) tab->SetText(QStringLiteral("远程协助"));
    return;
  }
  if (tab) {
    tab->SetText(m_chat.Kind() == ChatKind::Visitor ? QStringLiteral("用户资料")
                                                    : QStringLiteral("参与人"));
  }
  // A layout that gave the card no room keeps it hidden even when the first tab is chosen.
  if (card) card->setVisible(show && !m_calls.placed().userCard.isEmpty());
}

void ChatRightTabs::LayoutStrip() {
  // Without a usable last layout the strip stays as it is.
  if (m_calls.placed().empty) return;
  // The facts are gathered afresh on each run, so a page that came or went since then changes the
  // strip only when Update, Select or LayoutStrip runs again.
  Tabs::Facts facts;
  facts.kind = m_chat.Kind();
  facts.panelShown = m_chat.State().rightPanelShown;
  facts.fileTab = m_filePage.Marked();
  facts.historyPane = m_historyTab.Shown();
  facts.voicePanel = m_voiceCall.Page() != nullptr;
  const Tabs::Shown shown = Tabs::ShownTabs(facts);
  const std::vector<Tabs::Placed> placed =
      Tabs::Place(m_chat.Kind(), shown, m_window.width(), m_rightLen);
  for (int tab = Tabs::kFirst; tab <= Tabs::kQuickReplies; ++tab) {
    CExControl* element = m_calls.element(Tabs::TabElement(tab));
    CExControl* mark = m_calls.element(Tabs::CloseMarkElement(tab));
    // Place returns entries for the tabs that stand in the strip, so they are looked up by tab
    // number and not by index. A tab without an entry is hidden together with its close mark.
    const auto at = std::find_if(placed.begin(), placed.end(),
                                 [&](const Tabs::Placed& p) { return p.tab == tab; });
    if (at == placed.end()) {
      element->SetVisible(false);
      if (mark) mark->SetVisible(false);
      continue;
    }
    element->MoveTo(at->rect);
    element->SetVisible(true);
    if (mark) {
      mark->MoveTo(at->closeMark);
      // The close mark shows on the selected tab alone, though it is moved along with every placed
      // tab.
      mark->SetVisible(element->m_bSelected);
    }
  }
  // Repaints the whole strip, including places that tabs have just left: with a window 800 wide
  // and a right panel of 200, x 590 to 800 and y 90 to 125.
  m_window.update(
      QRect(QPoint(m_window.width() - m_rightLen - 10, 90), QPoint(m_window.width(), 125)));
}

void ChatRightTabs::OnTabClick(int tab) {
  // The quick replies tab runs Update even when it is already chosen; a repeated click on another
  // tab ends at the comparison below.
  if (tab == Tabs::kQuickReplies) {
    m_tab = tab;
    Update();
    return;
  }
  if (m_tab == tab) return;
  m_tab = tab;
  Select();
}

void ChatRightTabs::OnHistoryButton() {
  CExControl* button = m_calls.element(kHistory);
  if (!button) return;
  const QRect rect = button->ClientRect();
  const QPoint cursor = m_window.mapFromGlobal(QCursor::pos());
  // For a button with its left edge at 100 and a width of 60, the arrow part begins at x 145. A
  // cursor outside the button counts as the main part and toggles the pane.
  if (!rect.contains(cursor) || cursor.x() < rect.left() + rect.width() - kArrowPart) {
    OpenHistory(1);
    return;
  }
  BCMenu menu(&m_window);
  menu.AppendODMenu(QStringLiteral("消息记录"), 0, 40017);
  menu.MenuIconMap[40017] = 6;
  menu.AppendODMenu(QStringLiteral("消息管理器"), 0, 40018);
  // QRect's bottom is its last pixel row, so the added 1 gives the first row below the button; the
  // menu opens two pixels further down.
  const QPoint at = m_window.mapToGlobal(rect.bottomLeft() + QPoint(0, 1));
  // The chosen command comes back to the window as WM_COMMAND.
  TrackSkinPopupMenu(at.x(), at.y() + 2, &m_window, &menu);
}

void ChatRightTabs::OpenHistory(int mode) {
  if (mode == 2) {
    m_historyTab.OpenManager();
    return;
  }
  // The toggle comes first and Shown then tells which way it went. When Toggle returns false, no
  // width, tab or check has been touched.
  if (!m_historyTab.Toggle(&m_window)) return;
  ChatConversation::Flags& state = m_chat.State();
  const int pane = ChatSizes::kHistoryPaneWidth;
  const bool open = m_historyTab.Shown();
  if (open) {
    // A collapsed panel's width is already in m_rememberedRight, so only a shown panel's width is
    // saved. With the pane 185 wide, a panel of 200 becomes 385 and goes back to 200 on closing,
    // before FitRightPanel adjusts either.
    if (state.rightPanelShown) m_rememberedRight = m_rightLen;
    m_rightLen = m_rememberedRight + pane;
    state.rightPanelShown = true;
    m_tab = Tabs::kHistory;
  } else {
    if (state.rightPanelShown) m_rightLen = m_rememberedRight;
    // Closing the pane moves the choice only if the history tab was chosen; a user on another tab
    // stays there.
    if (m_tab == Tabs::kHistory) m_tab = Tabs::kFirst;
  }
  m_calls.element(kExpandBar)->m_nFrameOffset = state.rightPanelShown ? 24 : 0;
  m_calls.element(kHistory)->SetCheck(open);
  // The window grows by the pane up to the screen's width and shrinks by it again; a
  // maximised window keeps its size.
  if (!m_window.isMaximized()) {
    const QScreen* shown = m_window.screen();
    const int limit = shown ? shown->availableGeometry().width() + 12 : m_window.width() + pane;
    // The inner max keeps a window already wider than the limit from being shrunk by opening the
    // pane. With 1920 available the limit is 1932: a window of 1000 grows to 1185, one of 1800 to
    // 1932, and one of 2000 stays.
    const int wanted = open ? std::min(m_window.width() + pane, std::max(m_window.width(), limit))
                            : m_window.width() - pane;
    if (wanted != m_window.width()) m_window.resize(wanted, m_window.height());
  }
  // Runs after the resize because it fits the panel to the window's new width. Both results are
  // stored before relayout, as they are the window's own variables.
  const ChatLayout::Fit fit = ChatLayout::FitRightPanel(
      m_window.width(), m_rightLen, m_rememberedRight, state.rightPanelShown, open);
  m_rightLen = fit.rightLen;
  m_rememberedRight = fit.rememberedRight;
  m_calls.relayout();
  if (QWidget* input = m_calls.input()) input->setFocus();
  if (open) m_historyTab.LoadNewest();
}

void ChatRightTabs::HistoryMessageStored() {
  m_historyTab.MessageStored();
}

void ChatRightTabs::CloseFilesTab() {
  m_filePage.Close();
}

void ChatRightTabs::CloseHistoryTab() {
  // OpenHistory(1) toggles, so without this test closing a pane that is not shown would open it.
  if (m_historyTab.Shown()) OpenHistory(1);
}

void ChatRightTabs::CloseVoiceTab() {
  if (!m_voiceCall.Page()) return;
  const VoicePageHooks::Question question = m_voiceCall.Question();
  const QString text = VoicePageHooks::QuestionText(question, VoicePageHooks::Closing::Tab);
  // An empty text means there is nothing to ask and the page closes at once. Otherwise any answer
  // but 1 leaves the call and its page untouched.
  if (!text.isEmpty()) {
    ChatPromptDialogs prompts(&m_window);
    if (prompts.Ask(text, QStringLiteral("提示"), 2) != 1) return;
  }
  m_voiceCall.EndOnClose();
  m_voiceCall.ClosePage();
}

bool ChatRightTabs::RouteWheel(const QWheelEvent& event) {
  if (!m_calls.messageView() || !m_window.isActiveWindow()) return false;
  const QPoint global = event.globalPosition().toPoint();
  // Compares in global coordinates, so widgets with different parents can be tested alike; a null
  // or hidden widget never matches.
  auto under = [&](QWidget* widget) {
    return widget && widget->isVisible() &&
           QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(global);
  };
  QWidget* target = nullptr;
  QWidget* paneView = m_historyTab.ScrolledView();
  // The first match wins, so the history pane's view goes before the message view and the others.
  // The file list and transfer tree count only while they hold items.
  if (under(paneView)) {
    target = paneView;
  } else if (QWidget* view = m_calls.messageView(); under(view)) {
    target = view;
  } else if (QWidget* input = m_calls.input(); under(input)) {
    target = input;
  } else if (QWidget* members = m_calls.memberList(); under(members)) {
    target = members;
  } else if (m_filePage.FileList() && m_filePage.FileList()->GetCount() > 0 &&
             under(m_filePage.FileList())) {
    target = m_filePage.FileList();
  } else if (m_filePage.TransferTree() && m_filePage.TransferTree()->GetCount() > 0 &&
             under(m_filePage.TransferTree())) {
    target = m_filePage.TransferTree();
  }
  if (!target) return false;
  // A scrolled list takes the wheel on its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
  // The position is mapped into the final target, hence after the switch to the viewport; the
  // remaining values are copied. sendEvent delivers before it returns, so the event can live on
  // the stack.
  QWheelEvent forwarded(target->mapFromGlobal(event.globalPosition()), event.globalPosition(),
                        event.pixelDelta(), event.angleDelta(), event.buttons(), event.modifiers(),
                        event.phase(), event.inverted(), event.source());
  QApplication::sendEvent(target, &forwarded);
  return true;
}
