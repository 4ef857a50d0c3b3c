/*
 * Builds the panes below the tab row, hands them to MainWindowTabs, which keeps them by slot, and
 * then works on them through that object. Clicks reach the tab selection through the actions given
 * out by RegisterClicks; the selection answers through a small host that gives it the window's
 * elements, width, repaint and settings. Layout, repaint and wheel handling look the panes up by
 * slot or by current tab and allow for slots that are empty. The panes have to be created before
 * these can have an effect.
 */
#include "MainWindowPanes.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>

#include <map>
#include <utility>

#include "AppCenterDlg.h"
#include "ContactPaneCalls.h"
#include "DemoRecording.h"
#include "DesktopProbe.h"
#include "ExControl.h"
#include "FeedCalls.h"
#include "MainInputFilter.h"
#include "MainPanelElements.h"
#include "MainWindowGlobals.h"
#include "MainWindowLayout.h"
#include "MainWindowMessages.h"
#include "MainWindowPane.h"
#include "MainWindowParts.h"
#include "PaneListType.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "SkinFiles.h"
#include "TenSileDialog.h"
#include "UserFolders.h"

namespace {

// setup.ini of the signed-in user.
QString UserSetupPath() {
  // Built anew at each call, so it follows the user folder of the moment instead of keeping an
  // earlier user's path.
  return UserFolders::UserFolder() + QStringLiteral("/setup.ini");
}

// What the tabs act on in the main window.
class WindowTabsHost final : public MainWindowTabs::Host {
 public:
  explicit WindowTabsHost(MainWindowParts& window) : m_window(window) {}
  CExControl& Element(int id) override { return m_window.Element(id); }
  int ClientWidth() const override { return m_window.Dialog().width(); }
  void InvalidateRect(const QRect& rect) override { m_window.Dialog().update(rect); }
  // Writes the value that RestoreSelectedTab reads back from the same section and key; the numbers
  // must keep their meaning on both sides.
  void SaveTabValue(int value) override {
    ProfileIni::WriteString(UserSetupPath(), QStringLiteral("mainseltab"), QStringLiteral("value"),
                            QString::number(value));
  }
  void PostFeedPageRequest(std::unique_ptr<FeedPageRequest> request) override {
    // Posted rather than sent, so the tab code returns before the query is handled. The request's
    // ownership moves into the payload, and the caller must not use it afterwards.
    PostMessage(m_window.Dialog().GetSafeHwnd(), kMsgFeedListQuery, 0,
                PostedPayload(std::move(request)));
  }
  QString SkinFolder() const override { return g_strSkinFolder; }

 private:
  MainWindowParts& m_window;
};

}  // namespace

// The members are built in the order of their declaration: the tabs keep working through the host
// and the demo is given the tabs, so each needs the one before it. Destruction runs the other way
// round. Changing the declaration order in the class would break this.
CMainWindowPanes::CMainWindowPanes(MainWindowParts& window, std::function<void()> endDemo)
    : m_window(window),
      m_tabsHost(std::make_unique<WindowTabsHost>(window)),
      m_tabs(std::make_unique<MainWindowTabs>(*m_tabsHost)),
      m_demo(std::make_unique<CDemoRecording>(window.Dialog(), *m_tabs, std::move(endDemo))) {}

// Defined here because the header only declares CDemoRecording, and unique_ptr needs the complete
// type to delete it.
CMainWindowPanes::~CMainWindowPanes() = default;

void CMainWindowPanes::RestoreSelectedTab(const std::function<void(int)>& click) {
  // Without a stored value, 8 is used, which selects the visitors' tab through the map below.
  const int value =
      ProfileIni::GetInt(UserSetupPath(), QStringLiteral("mainseltab"), QStringLiteral("value"), 8);
  // A tab with a sub-view is clicked twice: the first click selects the tab, the second (with
  // no current tab) shows the chosen sub-view.
  const auto clickTabWithView = [this, &click](int element, void (MainWindowTabs::*setView)(int),
                                               int view) {
    // For the value 1 this clicks the contacts tab, forgets the current tab, sets organisation
    // view 1 and clicks the contacts tab again. The view is set between the clicks so that the
    // second one finds it.
    click(element);
    m_tabs->ForgetCurrentTab();
    (m_tabs.get()->*setView)(view);
    click(element);
  };
  switch (value) {
    case 0:
    case 1:
      clickTabWithView(MainElement::kContactsTab, &MainWindowTabs::SetOrganisationView, value);
      break;
    case 2:
      clickTabWithView(MainElement::kGroupsTab, &MainWindowTabs::SetGroupView, 1);
      break;
    case 3:
      // The public groups are reached by their own element, clicked after the tab it belongs to.
      click(MainElement::kGroupsTab);
      click(MainElement::kPublicGroups);
      break;
    default: {
      static const std::map<int, int> kElementOfTab = {
          {4, MainElement::kRecentTab},   {5, MainElement::kFeedHome},
          {6, MainElement::kFeedRelated}, {7, MainElement::kAppCenterTab},
          {8, MainElement::kVisitorsTab}, {9, MainElement::kServiceTab},
          {10, MainElement::kStaffPane}};
      // A value outside 0 to 10 finds no entry and causes no click, so the selection stays as it
      // was.
      if (const auto it = kElementOfTab.find(value); it != kElementOfTab.end()) click(it->second);
    }
  }
}

void CMainWindowPanes::RepaintCurrentPane() {
  switch (m_tabs->CurrentTab()) {
    case MainWindowTabs::kContactsTab:
    case MainWindowTabs::kGroupsTab:
    case MainWindowTabs::kRecentTab:
    case MainWindowTabs::kVisitorsTab:
    case MainWindowTabs::kServiceTab:
      break;
    // The other tabs return before a pane is looked up, so their content is not repainted from
    // here.
    default:
      return;
  }
  MainWindowPane* pane = m_tabs->VisiblePane();
  if (!pane) return;
  QWidget* list = pane->ListWindow();
  // A scroll area draws its content on its viewport; an update of the outer widget alone would not
  // redraw the rows.
  if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(list)) list = scrolled->viewport();
  list->update();
}

void CMainWindowPanes::CreateAppCentre() {
  auto appCenter = std::make_unique<CAppCenterDlg>(&m_window.Dialog());
  appCenter->Create();
  appCenter->hide();
  // The slot takes ownership of the pane, so it is created and hidden before it is moved in.
  m_tabs->SetPane(PaneSlot::AppCenter, std::move(appCenter));
}

void CMainWindowPanes::CreatePanes() {
  // Read once for the whole loop and given only to the organisation and friends panes; the others
  // keep the default of ContactPaneSetup.
  const int orgDisplayMode =
      ProfileIni::GetInt(UserSetupPath(), QStringLiteral("showtype"), QStringLiteral("type"), 1);
  struct PaneOfList {
    PaneSlot slot;
    int listType;
    bool shown;
  };
  static constexpr PaneOfList kPanes[] = {
      {PaneSlot::Organisation, PaneList::kOrganisation, false},
      {PaneSlot::Friends, PaneList::kFriends, false},
      {PaneSlot::Recent, PaneList::kRecent, true},
      {PaneSlot::ContactGroups, PaneList::kContactGroups, false},
      {PaneSlot::PublicGroups, PaneList::kPublicGroups, false},
      {PaneSlot::Visitors, PaneList::kVisitors, true},
      {PaneSlot::Staff, PaneList::kAllColleagues, true},
  };
  for (const PaneOfList& entry : kPanes) {
    ContactPaneSetup setup;
    setup.listType = entry.listType;
    if (entry.listType == PaneList::kOrganisation || entry.listType == PaneList::kFriends)
      setup.orgDisplayMode = orgDisplayMode;
    // The recent list keeps small avatars whatever the global setting says.
    setup.largeAvatars = entry.listType != PaneList::kRecent && g_bLargeAvatars;
    // The two lists of the whole organisation are built when they are first looked at.
    setup.fillWhenShown =
        entry.listType == PaneList::kOrganisation || entry.listType == PaneList::kAllColleagues;
    std::unique_ptr<MainWindowPane> pane =
        ContactPaneCalls::Current().CreatePane(setup, &m_window.Dialog());
    // A pane that could not be made leaves its slot unfilled and the loop goes on; the users of
    // the slots test for null.
    if (!pane) continue;
    pane->Widget()->setVisible(entry.shown);
    // Only the panes shown at once get their timer and the focus here. The focus is asked for in
    // table order, so the staff pane comes last.
    if (entry.shown) {
      pane->SetPaneTimer(true);
      pane->TakeFocus();
    }
    m_tabs->SetPane(entry.slot, std::move(pane));
  }
  // The number is the view asked of the feed, the slot is where it is kept: 0 for the home view, 1
  // for the related one.
  for (const auto& [view, slot] : {std::pair{0, PaneSlot::FeedHome}, {1, PaneSlot::FeedRelated}}) {
    std::unique_ptr<MainWindowPane> feedView =
        FeedCalls::Current().CreateFeedView(view, &m_window.Dialog());
    if (!feedView) continue;
    feedView->Widget()->hide();
    m_tabs->SetPane(slot, std::move(feedView));
  }
}

void CMainWindowPanes::RegisterClicks(const std::function<void(int, std::function<void()>)>& add) {
  // Pairs of element id and tab number: a click on element 40, for example, calls SelectTab(8).
  // The actions hold this object's pointer, so the click map must not run them after it is gone.
  static constexpr std::pair<int, int> kTabOfElement[] = {{4, 1},  {5, 2},  {6, 3},  {7, 4},
                                                          {47, 5}, {48, 6}, {49, 7}, {40, 8}};
  for (const auto& [element, tab] : kTabOfElement)
    add(element, [this, tab = tab] { m_tabs->SelectTab(tab); });
  add(MainElement::kOrganisation, [this] { m_tabs->SelectOrganisation(); });
  add(MainElement::kFriends, [this] { m_tabs->SelectFriends(); });
  add(MainElement::kPublicGroups, [this] { m_tabs->SelectPublicGroups(); });
  add(MainElement::kContactGroups, [this] { m_tabs->SelectContactGroups(); });
  add(MainElement::kFeedHome, [this] { m_tabs->SelectFeedHome(); });
  add(MainElement::kFeedRelated, [this] { m_tabs->SelectFeedRelated(); });
}

void CMainWindowPanes::PlaceContentAreas(const MainLayout& layout) {
  // Hidden panes are placed as well, so a pane already has its proper size when its tab is
  // selected.
  for (int slot = 0; slot < kPaneSlotCount; ++slot) {
    MainWindowPane* pane = m_tabs->Pane(static_cast<PaneSlot>(slot));
    if (!pane) continue;
    switch (static_cast<PaneSlot>(slot)) {
      case PaneSlot::Staff:
        pane->Widget()->setGeometry(layout.staffPane);
        break;
      case PaneSlot::AppCenter:
        pane->Widget()->setGeometry(layout.appCenter);
        break;
      default:
        pane->Widget()->setGeometry(layout.contactPane);
        break;
    }
  }
}

bool CMainWindowPanes::RouteWheel(QWheelEvent* event, DesktopProbe& probe) {
  // Sending the copy below can lead back into this method. The copy is then left to its normal
  // delivery instead of being forwarded again without end.
  if (m_bForwardingWheel) return false;
  MainWindowPane* organisation = m_tabs->Pane(PaneSlot::Organisation);
  if (!organisation) return false;
  // The organisation pane serves as the measure of the content area on whichever tab is current,
  // since it is given the common contact pane rectangle. Without it no wheel is routed.
  const QWidget* area = organisation->Widget();
  const int tab = m_tabs->CurrentTab();
  const QPoint global = event->globalPosition().toPoint();
  if (!WheelArea(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()), tab).contains(global))
    return false;
  // The wheel belongs to the window with the keyboard focus: a window that is not in front
  // has none, so no list of it scrolls.
  if (probe.ForegroundWindow() != m_window.Dialog().GetSafeHwnd()) return true;
  QWidget* target = nullptr;
  const WheelTarget where = WheelTargetOfTab(tab, m_tabs->OrganisationView(), m_tabs->GroupView());
  switch (where.kind) {
    case WheelTarget::Kind::PaneList:
      if (MainWindowPane* pane = m_tabs->Pane(where.pane)) target = pane->ListWindow();
      break;
    case WheelTarget::Kind::WindowUnderCursor:
      target = QApplication::widgetAt(global);
      // The main window itself is no list; dropping it here lets the event take its ordinary way.
      if (target == &m_window.Dialog()) target = nullptr;
      break;
    case WheelTarget::Kind::None:
      break;
  }
  // False means not taken: the original event goes on as if this method had not been asked.
  if (!target) return false;
  // The local position is worked out again for the target, while the global position, deltas,
  // buttons and phase are kept. With the target's corner at (500, 300) and the cursor at (520,
  // 340), the copy carries the local point (20, 40).
  QWheelEvent forwarded(target->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                        event->pixelDelta(), event->angleDelta(), event->buttons(),
                        event->modifiers(), event->phase(), event->inverted(), event->source());
  m_bForwardingWheel = true;
  QApplication::sendEvent(target, &forwarded);
  m_bForwardingWheel = false;
  return true;
}
