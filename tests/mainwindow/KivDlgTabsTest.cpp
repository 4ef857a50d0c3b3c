// The tabs of the main window: the tab table, which element a point of the tab row hits, and in
// the window each tab showing its content area, keeping the choice in setup.ini (and writing
// nothing when the selected tab is clicked again), the feed tab's page request, the sub-views,
// the selection and the repaint of the visible pane; a screenshot of the window with each tab
// selected.

#include <QCoreApplication>
#include <QScopeGuard>

#include "CallRecorder.h"
#include "ChatWindows.h"
#include "ConnectionMessages.h"
#include "ContactModelCalls.h"
#include "DemoRecording.h"
#include "FakeMainWindowPanes.h"
#include "MainPanelFixture.h"
#include "MainWindowLayout.h"
#include "MainWindowTabs.h"
#include "PendingNotices.h"
#include "ProfileIni.h"

namespace {

TEST(MainWindowTabsTableTest, EachTabNamesItsElementPaneButtonsAndSavedValue) {
  struct Case {
    int tab;
    TabState state;
    int element;
    std::optional<PaneSlot> pane;
    std::vector<int> buttons;
    std::optional<int> saved;
  };
  TabState friends;
  friends.organisationView = 1;
  TabState contactGroupsAdmin;
  contactGroupsAdmin.groupView = 1;
  contactGroupsAdmin.groupAdmin = true;
  TabState related;
  related.feedView = 1;
  const Case cases[] = {
      {1, {}, 4, PaneSlot::Organisation, {42, 43}, 0},
      {1, friends, 4, PaneSlot::Friends, {42, 43}, 1},
      {2, {}, 5, PaneSlot::PublicGroups, {30, 31, 32}, 3},
      {2, contactGroupsAdmin, 5, PaneSlot::ContactGroups, {30, 31, 32, 33}, 2},
      {3, {}, 6, PaneSlot::Recent, {41}, 4},
      {4, {}, 7, PaneSlot::FeedHome, {44, 45, 46}, 5},
      {4, related, 7, PaneSlot::FeedRelated, {44, 45, 46}, 6},
      {5, {}, 47, PaneSlot::Visitors, {}, 8},
      {6, {}, 48, PaneSlot::Staff, {}, 9},
      {7, {}, 0, std::nullopt, {}, std::nullopt},
      {8, {}, 40, PaneSlot::AppCenter, {24}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    const TabView view = DescribeTab(c.tab, c.state);
    EXPECT_EQ(view.element, c.element);
    EXPECT_EQ(view.pane, c.pane);
    EXPECT_EQ(view.buttons, c.buttons);
    EXPECT_EQ(view.savedValue, c.saved);
  }
}

TEST(MainWindowTabsTableTest, APointOfTheTabRowHitsOneTabOrTheArrow) {
  struct Case {
    int width;
    bool feed;
    bool arrow;
    QPoint point;
    int element;
  };
  const Case cases[] = {
      // Width 300 with the feed tab: tabs at 1 (74 wide), 75 (75), 150 (75), 225 (74) and the
      // arrow at 59 (16 wide) over the first tab.
      {300, true, true, {1, 160}, 47},
      {300, true, true, {58, 170}, 47},
      {300, true, true, {59, 170}, 51},
      {300, true, true, {74, 195}, 51},
      {300, true, false, {60, 170}, 47},
      {300, true, true, {75, 170}, 48},
      {300, true, true, {149, 170}, 48},
      {300, true, true, {150, 170}, 6},
      {300, true, true, {224, 170}, 6},
      {300, true, true, {225, 170}, 7},
      {300, true, true, {298, 170}, 7},
      {300, true, true, {299, 170}, 0},
      {300, true, true, {100, 159}, 0},
      {300, true, true, {100, 196}, 0},
      {300, true, true, {0, 170}, 0},
      // Without the feed tab the three tabs share the row.
      {309, false, false, {300, 170}, 6},
      {309, false, false, {102, 170}, 47},
      {309, false, false, {103, 170}, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        QStringLiteral("%1 %2,%3").arg(c.width).arg(c.point.x()).arg(c.point.y()).toStdString());
    EXPECT_EQ(TabRowElementAt(c.width, c.feed, c.arrow, c.point), c.element);
  }
}

class KivDlgTabsTest : public MainPanelFixture {
 protected:
  QString SavedTab() const {
    return ProfileIni::GetString(SetupPath(), QStringLiteral("mainseltab"), QStringLiteral("value"),
                                 QStringLiteral("none"), 64);
  }
  void ForgetSavedTab() {
    ProfileIni::WriteString(SetupPath(), QStringLiteral("mainseltab"), QStringLiteral("value"),
                            QStringLiteral("none"));
  }
  // The list types of the fake panes that show.
  std::vector<int> VisiblePanes() {
    std::vector<int> shown;
    for (const auto& [type, pane] : m_panes.panes) {
      if (pane->isVisible()) shown.push_back(type);
    }
    return shown;
  }
  bool AppCenterVisible() {
    MainWindowPane* page = m_window.Panes().Tabs().Pane(PaneSlot::AppCenter);
    return page && page->Widget()->isVisible();
  }
  FakeMainWindowPanes m_panes;
};

TEST_F(KivDlgTabsTest, TheOpeningRestoresTheVisitorTabWhenNoneIsSaved) {
  Open();
  EXPECT_EQ(m_window.Panes().Tabs().CurrentTab(), MainWindowTabs::kVisitorsTab);
  EXPECT_EQ(VisiblePanes(), std::vector<int>{6});
  EXPECT_TRUE(m_window.Element(47).m_bSelected);
  EXPECT_TRUE(m_window.Element(51).m_bVisible);  // the view-menu arrow follows tab 47
  EXPECT_EQ(SavedTab(), "8");
}

TEST_F(KivDlgTabsTest, TheListsOfTheWholeOrganisationFillWhenFirstShown) {
  Open();
  ASSERT_EQ(m_panes.setups.size(), 7u);
  for (const auto& [type, setup] : m_panes.setups)
    EXPECT_EQ(setup.fillWhenShown, type == 0 || type == 7) << type;
}

TEST_F(KivDlgTabsTest, EachTabShowsItsAreaAndKeepsTheChoice) {
  Open();
  struct Case {
    int element;
    int tab;
    std::optional<int> pane;  // none: the application centre
    const char* saved;
  };
  const Case cases[] = {
      {48, 6, 7, "9"},
      {6, 3, 4, "4"},
      {40, 8, std::nullopt, "7"},
      {47, 5, 6, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    ClickElement(c.element);
    EXPECT_EQ(m_window.Panes().Tabs().CurrentTab(), c.tab);
    EXPECT_TRUE(m_window.Element(c.element).m_bSelected);
    EXPECT_EQ(VisiblePanes(), c.pane ? std::vector<int>{*c.pane} : std::vector<int>{});
    EXPECT_EQ(AppCenterVisible(), !c.pane.has_value());
    EXPECT_EQ(SavedTab(), c.saved);
    for (int other : {47, 48, 6, 40}) {
      if (other != c.element) {
        EXPECT_FALSE(m_window.Element(other).m_bSelected) << other;
      }
    }
  }
  // Only the pane shown runs its timer.
  ClickElement(6);
  EXPECT_TRUE(m_panes.Pane(4).IsPaneTimerRunning());
  EXPECT_FALSE(m_panes.Pane(0).IsPaneTimerRunning());
  EXPECT_FALSE(m_panes.Pane(5).IsPaneTimerRunning());
  EXPECT_TRUE(m_window.Element(41).m_bVisible);  // "新会话" under the recent tab
}

// Each notice that becomes pending, also behind a notice of another kind, wakes the flashing of
// the pane shown and of no other.
TEST_F(KivDlgTabsTest, APendingNoticeWakesTheFlashingOfTheShownPane) {
  Open();
  ClickElement(6);
  ASSERT_EQ(VisiblePanes(), std::vector<int>{4});
  PendingNotices& pending = m_window.Pending();
  pending.AddPendingNotice(3, 0, 0, 1, QStringLiteral("好友验证消息"), 0, 0, QString());
  ChatWindows& windows = m_window.OpenChatWindows();
  pending.QueueSingleChatNotice(7, 100, windows.Register(0, static_cast<HWND>(5)), 1);
  EXPECT_EQ(m_panes.Pane(4).flashWakes, 2);
  EXPECT_EQ(m_panes.Pane(0).flashWakes, 0);
  EXPECT_EQ(m_panes.Pane(5).flashWakes, 0);
}

// Without the window watch recording, the colleague PELQUARDO_DEMO_CHAT names gets a
// conversation once the organisation has arrived, however often the lists show again; without
// the name nothing opens.
TEST_F(KivDlgTabsTest, TheNamedColleaguesConversationOpensOnceWhenNotRecording) {
  Open();
  m_window.Panes().Demo().ContactListsShown();
  EXPECT_TRUE(m_panes.Pane(0).openedColleagues.isEmpty());
  qputenv("PELQUARDO_DEMO_CHAT", "bob");
  const auto unset = qScopeGuard([] { qunsetenv("PELQUARDO_DEMO_CHAT"); });
  m_window.Panes().Demo().ContactListsShown();
  m_window.Panes().Demo().ContactListsShown();
  EXPECT_EQ(m_panes.Pane(0).openedColleagues, QStringList{"bob"});
}

TEST_F(KivDlgTabsTest, ClickingTheSelectedTabChangesAndWritesNothing) {
  Open();
  ClickElement(48);
  ForgetSavedTab();
  ClickElement(48);
  EXPECT_EQ(SavedTab(), "none");
  EXPECT_EQ(VisiblePanes(), std::vector<int>{7});
  EXPECT_TRUE(m_window.Element(48).m_bSelected);
}

TEST_F(KivDlgTabsTest, SubViewsPickTheirPaneAndSavedValue) {
  Open();
  m_window.Panes().Tabs().SelectTab(MainWindowTabs::kContactsTab);
  EXPECT_EQ(VisiblePanes(), std::vector<int>{0});
  EXPECT_EQ(SavedTab(), "0");
  EXPECT_TRUE(m_window.Element(42).m_bSelected);
  ClickElement(43);
  EXPECT_EQ(VisiblePanes(), std::vector<int>{5});
  EXPECT_EQ(SavedTab(), "1");
  EXPECT_FALSE(m_window.Element(42).m_bSelected);
  EXPECT_TRUE(m_window.Element(43).m_bSelected);

  m_window.Panes().Tabs().SelectTab(MainWindowTabs::kGroupsTab);
  ClickElement(31);
  EXPECT_EQ(VisiblePanes(), std::vector<int>{2});
  EXPECT_EQ(SavedTab(), "2");
  ClickElement(30);
  EXPECT_EQ(VisiblePanes(), std::vector<int>{3});
  EXPECT_EQ(SavedTab(), "3");
  EXPECT_TRUE(m_window.Element(30).m_bSelected);
  EXPECT_TRUE(m_window.Element(32).m_bVisible);
}

TEST_F(KivDlgTabsTest, TheFeedTabWithoutAFeedLandsOnTheOrganisation) {
  Open();
  ASSERT_FALSE(m_window.Element(7).m_bVisible);
  m_window.Panes().Tabs().SelectTab(MainWindowTabs::kFeedTab);
  EXPECT_EQ(m_window.Panes().Tabs().CurrentTab(), MainWindowTabs::kContactsTab);
  EXPECT_EQ(m_window.Panes().Tabs().OrganisationView(), 0);
  EXPECT_EQ(VisiblePanes(), std::vector<int>{0});
  EXPECT_EQ(SavedTab(), "0");
  // Its sub-views do nothing then.
  m_window.Panes().Tabs().SelectFeedRelated();
  EXPECT_EQ(m_window.Panes().Tabs().CurrentTab(), MainWindowTabs::kContactsTab);
}

// The contact model's answer to a changed organisation configuration: the colleague circle
// switched.
class CircleSwitch : public ContactModelCalls {
 public:
  CircleSwitch() { Register(this); }
  ~CircleSwitch() override { Register(nullptr); }
  OrgConfigChange ApplyOrgConfig(const OrgConfigRecord& /*record*/) override {
    return {.circleChanged = true};
  }
};

TEST_F(KivDlgTabsTest, TheServersColleagueCircleSwitchShowsAndHidesItsTab) {
  Open();
  ASSERT_FALSE(m_window.Element(7).m_bVisible);
  CircleSwitch model;
  const auto send = [&](WPARAM notice, std::uint32_t circle) {
    auto record = std::make_unique<OrgConfigRecord>();
    record->isCircle = circle;
    ASSERT_TRUE(
        PostMessage(m_window.GetSafeHwnd(), kMsgOrgConfigNotice, notice, std::move(record)));
    ASSERT_TRUE(DrainPostedMessages());
  };
  // The account's first configuration.
  send(kNoticeOrgConfigFirst, 1);
  EXPECT_TRUE(m_window.Element(7).m_bVisible);
  const TabRowPlaces withFeed = LayoutTabRowPlaces(m_window.width(), true);
  for (const auto& [element, place] : withFeed.elements)
    EXPECT_EQ(m_window.Element(element).ClientRect(), place) << element;
  m_window.Panes().Tabs().SelectTab(MainWindowTabs::kFeedTab);
  ASSERT_EQ(m_window.Panes().Tabs().CurrentTab(), MainWindowTabs::kFeedTab);

  // Switched off while it is the selected tab: no tab stays selected, the row has three.
  send(kNoticeOrgConfig, 0);
  EXPECT_FALSE(m_window.Element(7).m_bVisible);
  EXPECT_EQ(m_window.Panes().Tabs().CurrentTab(), -1);
  for (const auto& [element, place] : LayoutTabRowPlaces(m_window.width(), false).elements)
    EXPECT_EQ(m_window.Element(element).ClientRect(), place) << element;
}

TEST_F(KivDlgTabsTest, TheFeedTabAsksForItsPageOnce) {
  Open();
  m_window.ShowFeedTab(true);
  m_window.Panes().Tabs().SetFeedUnread(0, 4);
  m_window.Element(44).SetText(QStringLiteral("首页(4)"));
  ClickElement(7);
  ClickElement(7);
  EXPECT_EQ(CallRecorder::Lines().count(
                "the activity feed will ask for feed page kind 1 from 0, 50 items"),
            1)
      << CallRecorder::Lines().join('\n').toStdString();
  EXPECT_EQ(SavedTab(), "5");
  EXPECT_EQ(m_window.Panes().Tabs().FeedUnread(0), 0);
  EXPECT_EQ(m_window.Element(44).GetText(), "首页");
  EXPECT_TRUE(m_window.Element(44).m_bVisible);
  EXPECT_TRUE(VisiblePanes().empty());
  CallRecorder::Clear();
  ClickElement(45);
  EXPECT_TRUE(CallRecorder::Lines().contains(
      "the activity feed will ask for feed page kind 2 from 0, 50 items"));
  EXPECT_EQ(SavedTab(), "6");
  EXPECT_TRUE(m_window.Element(45).m_bSelected);
}

TEST_F(KivDlgTabsTest, TabSevenHidesEveryAreaAndSavesNothing) {
  Open();
  ClickElement(6);
  ForgetSavedTab();
  m_window.Panes().Tabs().SelectTab(MainWindowTabs::kNoPaneTab);
  EXPECT_EQ(m_window.Panes().Tabs().CurrentTab(), MainWindowTabs::kNoPaneTab);
  EXPECT_TRUE(VisiblePanes().empty());
  EXPECT_FALSE(AppCenterVisible());
  EXPECT_EQ(SavedTab(), "none");
}

TEST_F(KivDlgTabsTest, TheSelectionComesFromThePaneOfTheCurrentTab) {
  Open();
  m_panes.Pane(6).selected = {7, 9};
  m_panes.Pane(4).selected = {11};
  EXPECT_EQ(m_window.Panes().Tabs().SelectedIdsOfVisiblePane(), (std::vector<std::uint32_t>{7, 9}));
  ClickElement(6);  // the recent conversations give none
  EXPECT_TRUE(m_window.Panes().Tabs().SelectedIdsOfVisiblePane().empty());
}

// Changed avatars or marks repaint the list of the pane the current tab shows, and nothing
// when the tab shows no contact pane.
TEST_F(KivDlgTabsTest, TheCurrentPaneAloneIsRepainted) {
  Open();
  struct Case {
    int element;
    std::optional<int> pane;  // none: the application centre
  };
  const Case cases[] = {{48, 7}, {6, 4}, {40, std::nullopt}, {47, 6}};
  const auto flushPaints = [] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    ClickElement(c.element);
    flushPaints();
    for (auto& [type, pane] : m_panes.panes)
      pane->list->paints = 0;
    flushPaints();
    ASSERT_EQ(m_panes.Pane(c.pane.value_or(6)).list->paints, 0);
    m_window.Panes().RepaintCurrentPane();
    flushPaints();
    for (const auto& [type, pane] : m_panes.panes)
      EXPECT_EQ(pane->list->paints, type == c.pane ? 1 : 0) << type;
  }
}

TEST_F(KivDlgTabsTest, TheAreasFillTheSpaceBelowTheTabs) {
  Open(QSize(400, 700));
  EXPECT_EQ(m_panes.Pane(4).geometry(), QRect(2, 231, 396, 422));
  EXPECT_EQ(m_panes.Pane(7).geometry(), QRect(2, 196, 396, 457));
  EXPECT_EQ(m_window.Panes().Tabs().Pane(PaneSlot::AppCenter)->Widget()->geometry(),
            QRect(1, 196, 398, 457));
  for (const auto& [id, rect] : LayoutTabRowPlaces(400, false).elements)
    EXPECT_EQ(m_window.Element(id).ClientRect(), rect) << id;
}

}  // namespace
