/*
 * Turns raw input facts into decisions: what a key does, whether a point hits a given area, and
 * which pane a tab offers for dragging or the wheel. Nothing here converts coordinates, so a point
 * and its rectangles must come in the same system. The wheel's pane is taken from DescribeTab, so
 * it follows the tab descriptions rather than a table of its own.
 */
#include "MainInputFilter.h"

#include "InputMessage.h"

MainKeyAction ClassifyMainWindowKey(UINT message, int key, bool focusInSearchBox) {
  if (message != WM_KEYDOWN) return MainKeyAction::Pass;
  if (key == Qt::Key_F1) return MainKeyAction::OpenHelp;
  if (key == Qt::Key_Space && !focusInSearchBox) return MainKeyAction::Swallow;
  return MainKeyAction::Pass;
}

QRect SearchStripRect(int clientWidth) {
  // The two-point QRect includes both corners: a client width of 300 gives x 1 to 298 and y 129 to
  // 157.
  return QRect(QPoint(1, 129), QPoint(clientWidth - 2, 157));
}

bool KeepsCaptionDoubleClick(const QPoint& pt, const QRect& client, const QRect& skinButton,
                             const QRect& loginLink, bool signedInElsewhere) {
  constexpr int kCaptionHeight = 30;
  constexpr int kGapBeforeSkinButton = 10;
  const QRect strip(client.left(), client.top(), client.width(), kCaptionHeight);
  // With the skin button's left edge at 200, x 189 is still caption and x 190 is not.
  if (!strip.contains(pt) || pt.x() >= skinButton.left() - kGapBeforeSkinButton) return false;
  return !(signedInElsewhere && loginLink.contains(pt));
}

bool InWeatherArea(const QRect& window, const QPoint& pt) {
  // QRect::right() would be one pixel less than this sum. A window at x 100, 300 wide, gives 400
  // and so x 342 to 390.
  const int right = window.x() + window.width();
  return pt.x() >= right - 58 && pt.x() <= right - 10 && pt.y() >= window.top() + 35 &&
         pt.y() <= window.top() + 83;
}

std::vector<PaneSlot> DragPanesOfTab(int tab) {
  switch (tab) {
    case MainWindowTabs::kContactsTab:
      return {PaneSlot::Organisation, PaneSlot::Friends};
    case MainWindowTabs::kGroupsTab:
      return {PaneSlot::PublicGroups, PaneSlot::ContactGroups};
    case MainWindowTabs::kVisitorsTab:
      return {PaneSlot::Visitors};
    case MainWindowTabs::kServiceTab:
      return {PaneSlot::Staff};
    default:
      return {};
  }
}

WheelTarget WheelTargetOfTab(int tab, int organisationView, int groupView) {
  using Kind = WheelTarget::Kind;
  // The feed's pages are windows of their own; the application centre takes no wheel.
  if (tab == MainWindowTabs::kFeedTab) return {Kind::WindowUnderCursor};
  if (tab == MainWindowTabs::kAppCenterTab) return {};
  TabState state;
  state.organisationView = organisationView;
  state.groupView = groupView;
  const std::optional<PaneSlot> pane = DescribeTab(tab, state).pane;
  return pane ? WheelTarget{Kind::PaneList, *pane} : WheelTarget{};
}

QRect WheelArea(const QRect& organisationPane, int tab) {
  constexpr int kFeedButtonsHeight = 24;
  return tab == MainWindowTabs::kFeedTab ? organisationPane.adjusted(0, kFeedButtonsHeight, 0, 0)
                                         : organisationPane;
}
