/*
 * Switches the main window between its tabs and keeps the buttons, content panes and saved view in
 * step. DescribeTab turns a tab number and the sub-view state into a description, SwitchTab
 * applies it, and SelectTab wraps that with the check for the current tab, the pane timers and the
 * sub-view marks. The sub-view operations change m_state first and then run the same path.
 * m_nCurrentTab is -1 when no tab counts as current, which forces the next selection to run in
 * full.
 */
#include "MainWindowTabs.h"

#include <QWidget>

#include "ExControl.h"
#include "MainPanelElements.h"

namespace {

// The tab elements, cleared at every switch, and the elements a switch hides.
constexpr int kTabElementIds[] = {MainElement::kContactsTab, MainElement::kGroupsTab,
                                  MainElement::kRecentTab,   MainElement::kFeedTab,
                                  MainElement::kVisitorsTab, MainElement::kServiceTab,
                                  MainElement::kAppCenterTab};
// SwitchTab hides all of these and then shows the new tab's buttons. A button added to DescribeTab
// must be listed here too, or it stays visible after leaving its tab.
constexpr int kSwitchHides[] = {
    MainElement::kPaneCaption,   MainElement::kRefreshUserInfo, MainElement::kPublicGroups,
    MainElement::kContactGroups, MainElement::kCreateGroup,     MainElement::kGroupAdministration,
    MainElement::kOrganisation,  MainElement::kFriends,         MainElement::kNewConversation,
    MainElement::kFeedHome,      MainElement::kFeedRelated,     MainElement::kFeedPublish,
    MainElement::kViewMenu};
// The panes whose timer runs only while they are shown.
constexpr PaneSlot kTimedPanes[] = {PaneSlot::Organisation, PaneSlot::Friends, PaneSlot::Recent,
                                    PaneSlot::PublicGroups, PaneSlot::ContactGroups};
// The area the switch repaints under the tabs.
constexpr int kSwitchStripTop = 169;
// One past the last row: the switch subtracts 1, so rows 169 to 225 are repainted.
constexpr int kSwitchStripBottom = 226;
constexpr int kFeedPageSize = 50;

}  // namespace

// Depends on its arguments alone, so it can be asked again after a switch and gives the same
// answer while the state is unchanged. A sub-view value other than 1 counts as the first view.
TabView DescribeTab(int tab, const TabState& state) {
  switch (tab) {
    case MainWindowTabs::kContactsTab:
      return {MainElement::kContactsTab,
              state.organisationView == 1 ? PaneSlot::Friends : PaneSlot::Organisation,
              {MainElement::kOrganisation, MainElement::kFriends},
              state.organisationView == 1 ? 1 : 0};
    // The saved values run against the view numbers here: groupView 1 is saved as 2 and groupView
    // 0 as 3.
    case MainWindowTabs::kGroupsTab: {
      std::vector<int> buttons{MainElement::kPublicGroups, MainElement::kContactGroups,
                               MainElement::kCreateGroup};
      if (state.groupAdmin) buttons.push_back(MainElement::kGroupAdministration);
      return {MainElement::kGroupsTab,
              state.groupView == 1 ? PaneSlot::ContactGroups : PaneSlot::PublicGroups, buttons,
              state.groupView == 1 ? 2 : 3};
    }
    case MainWindowTabs::kRecentTab:
      return {MainElement::kRecentTab, PaneSlot::Recent, {MainElement::kNewConversation}, 4};
    case MainWindowTabs::kFeedTab:
      return {MainElement::kFeedTab,
              state.feedView == 1 ? PaneSlot::FeedRelated : PaneSlot::FeedHome,
              {MainElement::kFeedHome, MainElement::kFeedRelated, MainElement::kFeedPublish},
              state.feedView == 1 ? 6 : 5};
    case MainWindowTabs::kVisitorsTab:
      return {MainElement::kVisitorsTab, PaneSlot::Visitors, {}, 8};
    case MainWindowTabs::kServiceTab:
      return {MainElement::kServiceTab, PaneSlot::Staff, {}, 9};
    case MainWindowTabs::kNoPaneTab:
      return {0, std::nullopt, {}, std::nullopt};
    case MainWindowTabs::kAppCenterTab:
      return {MainElement::kAppCenterTab, PaneSlot::AppCenter, {MainElement::kPaneCaption}, 7};
    default:
      return {};
  }
}

MainWindowTabs::MainWindowTabs(Host& host) : m_host(host) {}

// A pane already in the slot is destroyed, so pointers obtained from Pane() for it must not be
// used afterwards.
void MainWindowTabs::SetPane(PaneSlot slot, std::unique_ptr<MainWindowPane> pane) {
  m_panes[static_cast<int>(slot)] = std::move(pane);
}

MainWindowPane* MainWindowTabs::Pane(PaneSlot slot) const {
  return m_panes[static_cast<int>(slot)].get();
}

void MainWindowTabs::HideAllPanes() {
  for (const std::unique_ptr<MainWindowPane>& pane : m_panes) {
    if (pane) pane->Widget()->hide();
  }
}

// Clears everything first and then shows what the new tab needs, so nothing of the previous tab
// has to be known. It does not test whether the tab is already current; SelectTab does.
void MainWindowTabs::SwitchTab(int tab) {
  const int w = m_host.ClientWidth();
  // A QRect made from two points includes both. With a width of 300 the columns 10 to 289 are
  // repainted, leaving 10 pixels at each side.
  m_host.InvalidateRect(QRect(QPoint(10, kSwitchStripTop), QPoint(w - 11, kSwitchStripBottom - 1)));
  for (int id : kTabElementIds)
    m_host.Element(id).SetCheck(false);
  for (int id : kSwitchHides)
    m_host.Element(id).SetVisible(false);
  const TabView view = DescribeTab(tab, m_state);
  if (tab == kAppCenterTab)
    m_host.Element(MainElement::kPaneCaption).SetText(QStringLiteral("应用中心"));
  if (view.element) m_host.Element(view.element).SetCheck(true);
  for (int id : view.buttons)
    m_host.Element(id).SetVisible(true);
  HideAllPanes();
  // The slot may still be empty; the tab then switches with no area shown.
  if (MainWindowPane* pane = view.pane ? Pane(*view.pane) : nullptr) {
    pane->Widget()->show();
    pane->TakeFocus();
    // Panes are checked against the skin folder as they are shown, so one that was hidden during a
    // skin change catches up here.
    pane->ReloadSkinIfBehind(m_host.SkinFolder());
  }
  if (tab == kFeedTab) {
    auto request = std::make_unique<FeedPageRequest>();
    request->kind = m_state.feedView == 1 ? 2 : 1;
    request->count = kFeedPageSize;
    // Opening the view counts as reading it: its unread count returns to 0 and the button text
    // below is set without a number.
    m_feedUnread[m_state.feedView == 1 ? 1 : 0] = 0;
    CExControl& button = m_host.Element(m_state.feedView == 1 ? 45 : 44);
    button.SetText(m_state.feedView == 1 ? QStringLiteral("与我相关") : QStringLiteral("首页"));
    button.Invalidate();
    // The dereference relies on DescribeTab giving the feed tab a saved value in both views, 5 or
    // 6.
    m_host.SaveTabValue(*view.savedValue);
    m_host.PostFeedPageRequest(std::move(request));
    m_nCurrentTab = kFeedTab;
    return;
  }
  // Tab 7 and unknown tabs have no value, so the last saved view stays in place.
  if (view.savedValue) m_host.SaveTabValue(*view.savedValue);
  m_nCurrentTab = tab;
}

void MainWindowTabs::SelectTab(int tab) {
  // With the feed tab hidden, the selection falls back to the organisation view of the contacts.
  // Forgetting the current tab first makes the nested call run even when the contacts are already
  // showing; it nests once only, as it asks for another tab.
  if (tab == kFeedTab && !m_host.Element(MainElement::kFeedTab).m_bVisible) {
    m_nCurrentTab = -1;
    m_state.organisationView = 0;
    SelectTab(kContactsTab);
    return;
  }
  if (m_nCurrentTab == tab) return;
  SwitchTab(tab);
  RunPaneTimers(DescribeTab(tab, m_state).pane);
  MarkSubViewButtons(tab);
}

void MainWindowTabs::RunPaneTimers(std::optional<PaneSlot> shown) {
  for (PaneSlot slot : kTimedPanes) {
    // An empty shown matches no slot, so a tab without a pane stops all these timers, as does one
    // whose pane is not in the list.
    if (MainWindowPane* pane = Pane(slot)) pane->SetPaneTimer(shown == slot);
  }
}

void MainWindowTabs::MarkSubViewButtons(int tab) {
  const auto mark = [this](int first, int second, int view) {
    m_host.Element(first).SetCheck(view != 1);
    m_host.Element(second).SetCheck(view == 1);
  };
  switch (tab) {
    case kContactsTab:
      mark(MainElement::kOrganisation, MainElement::kFriends, m_state.organisationView);
      break;
    case kGroupsTab:
      mark(MainElement::kPublicGroups, MainElement::kContactGroups, m_state.groupView);
      break;
    case kFeedTab:
      mark(MainElement::kFeedHome, MainElement::kFeedRelated, m_state.feedView);
      break;
    case kAppCenterTab:
      m_host.Element(MainElement::kAppCenterTab).SetCheck(true);
      break;
    default:
      break;
  }
}

void MainWindowTabs::SelectSubView(int tab, int& view, int value) {
  // A change of sub-view keeps the tab number, so SelectTab would return early without this. Going
  // from friends to organisation, for example, stays on tab 1.
  m_nCurrentTab = -1;
  view = value;
  SelectTab(tab);
}

void MainWindowTabs::SelectFeedView(int view) {
  // Tested before the state changes; otherwise SelectTab would fall back to the contacts and
  // feedView would already be altered.
  if (!m_host.Element(MainElement::kFeedTab).m_bVisible) return;
  SelectSubView(kFeedTab, m_state.feedView, view);
}

MainWindowPane* MainWindowTabs::VisiblePane() const {
  // With -1 as the current tab the table gives an empty view, so the result is null until a tab
  // has been selected.
  const std::optional<PaneSlot> slot = DescribeTab(m_nCurrentTab, m_state).pane;
  return slot ? Pane(*slot) : nullptr;
}

std::vector<std::uint32_t> MainWindowTabs::SelectedIdsOfVisiblePane() const {
  switch (m_nCurrentTab) {
    case kContactsTab:
    case kGroupsTab:
    case kVisitorsTab:
    case kServiceTab:
      if (const MainWindowPane* pane = VisiblePane()) return pane->SelectedIds();
      return {};
    // The recent, feed and application centre tabs give an empty list here even when their pane is
    // showing.
    default:
      return {};
  }
}
